// The command palette's matching and groups, free of the DOM: given the query and
// what is loaded, which entries show under which heading.
import type { Project, Task } from '../../data/records';
import type { NavView } from './nav-items';

/** Every word of the trimmed query, lower-cased, occurs in the text; an empty query matches all. */
export function matches(query: string, text: string): boolean {
  const words = query.trim().toLowerCase().split(/\s+/).filter(Boolean);
  const haystack = text.toLowerCase();
  return words.every((word) => haystack.includes(word));
}

export type PaletteCommand =
  | { kind: 'action'; id: string }
  | { kind: 'view'; view: string }
  | { kind: 'project'; id: string }
  | { kind: 'task'; id: string }
  | { kind: 'search'; query: string };

export interface PaletteEntry {
  /** Unique among all entries (the list's item value). */
  value: string;
  label: string;
  hint?: string;
  command: PaletteCommand;
  project?: Project;
  task?: Task;
}

export interface PaletteGroup {
  heading: 'Actions' | 'Go to' | 'Projects' | 'Tasks';
  entries: PaletteEntry[];
}

/** The state the actions' labels and presence depend on. */
export interface ActionState {
  theme: 'light' | 'dark';
  sidebarCollapsed: boolean;
  density: 'comfortable' | 'compact';
  brainDump: boolean;
  /** The site's "matrix" feature; a site that says nothing leaves it on. */
  matrix?: boolean;
  /** The open task's title while the focus timer is offered for it. */
  focusTitle?: string | undefined;
  /** The visualisation can open: the Dreams page or the daily practice is on. */
  visualize?: boolean;
  /** The build follows a release feed. */
  releases?: boolean;
}

/** The palette's actions that exist in this build, in their order. */
export function paletteActions(state: ActionState): { id: string; label: string; hint?: string }[] {
  const actions: { id: string; label: string; hint?: string; shown?: boolean }[] = [
    { id: 'new-task', label: 'New task', hint: 'Q' },
    { id: 'new-task-details', label: 'New task with details…' },
    { id: 'new-project', label: 'New project' },
    {
      id: 'theme',
      label: state.theme === 'dark' ? 'Switch to light theme' : 'Switch to dark theme',
    },
    {
      id: 'sidebar',
      label: state.sidebarCollapsed ? 'Expand sidebar' : 'Collapse sidebar',
      hint: 'Ctrl B',
    },
    {
      id: 'density',
      label: state.density === 'compact' ? 'Comfortable density' : 'Compact density',
    },
    { id: 'select', label: 'Select tasks', hint: 'X' },
    { id: 'brain-dump', label: 'Brain dump: add many tasks at once', shown: state.brainDump },
    { id: 'matrix', label: 'Priority matrix', hint: 'M', shown: state.matrix !== false },
    { id: 'review', label: 'Weekly review', hint: '8' },
    {
      id: 'focus',
      label: `Focus on “${state.focusTitle ?? ''}”`,
      shown: state.focusTitle !== undefined,
    },
    { id: 'visualize', label: 'Visualize your dreams', shown: state.visualize === true },
    { id: 'month', label: 'Month calendar' },
    { id: 'new-filter', label: 'New filter' },
    { id: 'whats-new', label: 'What’s new in Vantle', shown: state.releases === true },
    { id: 'shortcuts', label: 'Keyboard shortcuts', hint: '?' },
  ];
  return actions
    .filter((a) => a.shown !== false)
    .map(({ id, label, hint }) => (hint ? { id, label, hint } : { id, label }));
}

export interface PaletteInput {
  query: string;
  actions: { id: string; label: string; hint?: string }[];
  views: NavView[];
  projects: readonly Project[];
  tasks: readonly Task[];
}

/** The groups in order, without empty ones. */
export function paletteGroups(input: PaletteInput): PaletteGroup[] {
  const query = input.query.trim();
  const some = query !== '';
  const actions = input.actions
    .filter((a) => matches(query, `${a.label} ${a.hint ?? ''}`))
    .slice(0, some ? 10 : 6)
    .map<PaletteEntry>((a) => ({
      value: `action:${a.id}`,
      label: a.label,
      ...(a.hint ? { hint: a.hint } : {}),
      command: { kind: 'action', id: a.id },
    }));
  const views = input.views
    .filter((v) => matches(query, `go ${v.label}`))
    .map<PaletteEntry>((v) => ({
      value: `view:${v.id}`,
      label: v.label,
      hint: v.key,
      command: { kind: 'view', view: v.id },
    }));
  const favouritesFirst = [
    ...input.projects.filter((p) => p.isFavorite),
    ...input.projects.filter((p) => !p.isFavorite),
  ];
  const projects = favouritesFirst
    .filter((p) => matches(query, `${p.name} ${p.key ?? ''}`))
    .slice(0, some ? 12 : 6)
    .map<PaletteEntry>((p) => {
      const hint = p.key || (p.isFavorite ? '★' : '');
      return {
        value: `project:${p.id}`,
        label: p.name,
        ...(hint ? { hint } : {}),
        command: { kind: 'project', id: p.id },
        project: p,
      };
    });
  const tasks: PaletteEntry[] = [];
  if (some) {
    for (const t of input.tasks) {
      const text = [t.title, t.issueKey ?? '', ...(t.labels ?? []).map((l) => `@${l}`)].join(' ');
      if (!matches(query, text)) continue;
      const hint = t.issueKey || t.dueDate || '';
      tasks.push({
        value: `task:${t.id}`,
        label: t.title,
        ...(hint ? { hint } : {}),
        command: { kind: 'task', id: t.id },
        task: t,
      });
      if (tasks.length === 6) break;
    }
    tasks.push({
      value: 'search',
      label: `Search all tasks for “${query}”`,
      hint: 'Enter',
      command: { kind: 'search', query },
    });
  }
  const groups: PaletteGroup[] = [
    { heading: 'Actions', entries: actions },
    { heading: 'Go to', entries: views },
    { heading: 'Projects', entries: projects },
    { heading: 'Tasks', entries: tasks },
  ];
  return groups.filter((g) => g.entries.length > 0);
}
