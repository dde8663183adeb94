// The view table: every view the router knows of, in the sidebar's default order,
// with its labels and default key. Views this build cannot show yet stay out of
// navigation (views.ts decides which ones exist and which are switched on).
import type { Settings } from '../../data/settings';

export interface NavView {
  id: string;
  /** Sidebar label, also the palette's "Go to" entry. */
  label: string;
  /** Header title (breadcrumb). */
  title: string;
  /** The default shortcut key shown in tooltips. */
  key: string;
  /** Whether the person can hide it; My day cannot be hidden. */
  hideable: boolean;
  /** Shown in the sidebar's view list (projects and settings are reached elsewhere). */
  listed: boolean;
}

const view = (id: string, label: string, key: string, hideable = true, listed = true): NavView => ({
  id,
  label,
  title: label,
  key,
  hideable,
  listed,
});

export const NAV_VIEWS: readonly NavView[] = [
  view('home', 'My day', '1', false),
  view('inbox', 'Inbox', '2'),
  view('plan', 'Plan', '3'),
  view('gantt', 'Gantt chart', 'G'),
  view('calendar', 'Calendar', 'C'),
  view('issues', 'All issues', 'I'),
  view('matrix', 'Priority matrix', 'M'),
  view('goals', 'Daily goals', '7'),
  view('review', 'Weekly review', '8'),
  view('notes', 'Notes', '9'),
  view('dreams', 'Dreams', '0'),
  view('lists', 'Lists', 'L'),
  view('boards', 'Boards', '4'),
  view('stats', 'Stats', '5'),
  view('filters', 'Filters & labels', '6'),
  view('projects', 'Projects', 'P', false, false),
  view('settings', 'Settings', ',', false, false),
];

export function navView(id: string): NavView | undefined {
  return NAV_VIEWS.find((v) => v.id === id);
}

/** The header title of a view ("Project" and "Workspace" for the two record views). */
export function viewTitle(id: string): string {
  if (id === 'project') return 'Project';
  if (id === 'workspace') return 'Workspace';
  return navView(id)?.title ?? 'My day';
}

/** Whether the person or the site has hidden a view; `available` says the view exists and is on. */
export function viewHidden(
  id: string,
  settings: Settings,
  available: (id: string) => boolean,
): boolean {
  const entry = navView(id);
  if (!entry || !available(id)) return true;
  return entry.hideable && (settings.hiddenNav ?? []).includes(id);
}

/** Sorts views by `navOrder`; ids it leaves out follow in the default order. */
function byNavOrder(settings: Settings, views: readonly NavView[]): NavView[] {
  const order = (settings.navOrder ?? []).filter((id, i, all) => all.indexOf(id) === i);
  const rank = (id: string) => {
    const i = order.indexOf(id);
    return i === -1 ? order.length + NAV_VIEWS.findIndex((v) => v.id === id) : i;
  };
  return views.slice().sort((a, b) => rank(a.id) - rank(b.id));
}

/**
 * The views to navigate to, in `navOrder` (ids it leaves out follow in the default
 * order), without hidden ones. `listedOnly` keeps just the sidebar's view list.
 */
export function orderedViews(
  settings: Settings,
  available: (id: string) => boolean,
  listedOnly: boolean,
): NavView[] {
  return byNavOrder(
    settings,
    NAV_VIEWS.filter((v) => (!listedOnly || v.listed) && !viewHidden(v.id, settings, available)),
  );
}

/** The sidebar's views as the settings list them: in order, the ones the person hid included. */
export function sidebarViews(settings: Settings, available: (id: string) => boolean): NavView[] {
  return byNavOrder(
    settings,
    NAV_VIEWS.filter((v) => v.listed && available(v.id)),
  );
}

/**
 * The `navOrder` after moving a view one place up (-1) or down (1) among the listed ones,
 * or undefined at either end. The whole table is written, so views this build or the site
 * does not show keep their places.
 */
export function movedNavOrder(
  settings: Settings,
  available: (id: string) => boolean,
  id: string,
  step: -1 | 1,
): string[] | undefined {
  const shown = sidebarViews(settings, available);
  const from = shown.findIndex((v) => v.id === id);
  const neighbour = shown[from + step];
  if (from === -1 || !neighbour) return undefined;
  const order = byNavOrder(
    settings,
    NAV_VIEWS.filter((v) => v.listed),
  ).map((v) => v.id);
  const a = order.indexOf(id);
  const b = order.indexOf(neighbour.id);
  [order[a], order[b]] = [order[b]!, order[a]!];
  return order;
}

/** The `hiddenNav` after showing or hiding a view; My day always stays. */
export function withViewShown(settings: Settings, id: string, show: boolean): string[] {
  const hidden = (settings.hiddenNav ?? []).filter((v) => v !== id);
  return show || !navView(id)?.hideable ? hidden : [...hidden, id];
}

/** The views "Open on" offers, where they exist in this build and are switched on. */
const START_VIEWS = ['home', 'inbox', 'plan', 'boards', 'stats'];

export function startChoices(
  available: (id: string) => boolean,
): { value: string; label: string }[] {
  return START_VIEWS.filter(available).map((id) => ({
    value: id,
    label: navView(id)!.label,
  }));
}

/** The "Open on" choice to mark: the stored one while it is offered, else My day. */
export function startChoice(settings: Settings, choices: readonly { value: string }[]): string {
  const stored = settings.startView;
  return choices.some((c) => c.value === stored) ? stored! : 'home';
}

/** How wide the main area is for a view. */
export function mainWidth(
  id: string,
  options: { teamProject: boolean; planMode: string },
): 'narrow' | 'medium' | 'wide' {
  if (['boards', 'gantt', 'calendar', 'issues', 'matrix'].includes(id)) return 'wide';
  if (id === 'project' && options.teamProject) return 'wide';
  if (['projects', 'filters', 'stats', 'goals', 'review', 'notes', 'dreams', 'lists'].includes(id))
    return 'medium';
  if (id === 'plan' && options.planMode === 'month') return 'medium';
  return 'narrow';
}
