// Everything the first view does not need: each page but My day, the big dialogs and sheets,
// and the full-window layers. Each is its own chunk (with its libraries: the notes' block
// editor, the Markdown sanitiser, the calendar, the chart…), fetched the first time it is
// shown or in idle time after the first paint, so the start-up script stays small. The command
// palette stays in the start-up script: letters typed right after Ctrl K belong in its field,
// and there would be no field while a chunk loads.
import { lazyModule, type LazyModule } from '../components/lazy/lazy-module';
import { monthCalendar } from '../components/pickers/month-calendar';

export const pages = {
  search: lazyModule('the search results', () => import('../tasks/SearchView.svelte')),
  settings: lazyModule('Settings', () => import('./SettingsView.svelte')),
  inbox: lazyModule('the Inbox', () => import('../tasks/projects/InboxView.svelte')),
  plan: lazyModule('the plan', () => import('../tasks/plan/PlanView.svelte')),
  projects: lazyModule('the projects', () => import('../tasks/projects/ProjectsView.svelte')),
  project: lazyModule('the project', () => import('../tasks/projects/ProjectPage.svelte')),
  goals: lazyModule('the daily goals', () => import('../growth/goals/GoalsView.svelte')),
  filters: lazyModule('the filters', () => import('../tasks/filters/FiltersView.svelte')),
  matrix: lazyModule('the priority matrix', () => import('../tasks/matrix/MatrixView.svelte')),
  review: lazyModule('the weekly review', () => import('../tasks/review/ReviewView.svelte')),
  notes: lazyModule('the notes', () => import('../growth/notes/NotesView.svelte')),
  lists: lazyModule('the lists', () => import('../growth/lists/ListsView.svelte')),
  dreams: lazyModule('the dreams', () => import('../growth/dreams/DreamsView.svelte')),
  stats: lazyModule('the statistics', () => import('../tasks/stats/StatsView.svelte')),
};

/** The sign-in screens, in place of the app while they show. */
export const signIn = lazyModule('the sign-in form', () => import('./auth/SignIn.svelte'));

export const overlays = {
  taskDetail: lazyModule('the task', () => import('../tasks/detail/TaskDetail.svelte')),
  newTask: lazyModule('the new task form', () => import('../tasks/detail/NewTaskSheet.svelte')),
  newProject: lazyModule(
    'the new project form',
    () => import('../tasks/projects/NewProjectDialog.svelte'),
  ),
  projectSettings: lazyModule(
    'the project settings',
    () => import('../tasks/projects/ProjectSettingsDialog.svelte'),
  ),
  shortcuts: lazyModule(
    'the keyboard shortcuts',
    () => import('../tasks/nav/ShortcutsSheet.svelte'),
  ),
  focus: lazyModule('the focus timer', () => import('../growth/focus/FocusTimer.svelte')),
  visualize: lazyModule(
    'the visualisation',
    () => import('../growth/practice/VisualizeSession.svelte'),
  ),
  whatsNew: lazyModule('the release notes', () => import('./WhatsNewDialog.svelte')),
};

/** The page module of a view, or undefined for My day (in the start-up script). */
export function pageOf(view: string, searching: boolean): LazyModule<unknown> | undefined {
  if (searching) return pages.search;
  return Object.hasOwn(pages, view) ? pages[view as keyof typeof pages] : undefined;
}

/**
 * The order idle time fetches them in: what a person opens soonest after the start first (a
 * task's panel, the new task form, then the pages), the heaviest libraries last.
 */
export const prefetchOrder: readonly LazyModule<unknown>[] = [
  overlays.taskDetail,
  overlays.newTask,
  monthCalendar,
  pages.inbox,
  pages.plan,
  pages.project,
  pages.search,
  overlays.shortcuts,
  overlays.focus,
  pages.projects,
  pages.filters,
  pages.matrix,
  pages.review,
  pages.goals,
  pages.lists,
  pages.dreams,
  pages.settings,
  overlays.newProject,
  overlays.projectSettings,
  overlays.visualize,
  overlays.whatsNew,
  pages.stats,
  pages.notes,
  signIn,
];

/** What idle time fetches: every part but the pages of views that are switched off. */
export function prefetchList(allowed: (view: string) => boolean): LazyModule<unknown>[] {
  const off = new Set<LazyModule<unknown>>(
    Object.entries(pages)
      .filter(([view]) => !allowed(view))
      .map(([, module]) => module),
  );
  return prefetchOrder.filter((module) => !off.has(module));
}
