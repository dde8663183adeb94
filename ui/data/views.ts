// View ids and the site features and user switches that can turn a view off.
import { growthPagesOn, type Settings } from './settings';
import { featureOn, type ClientStore, type SiteFeatures } from './store';

/** Views this build can show. Navigation adds the rest as they land. */
export const KNOWN_VIEWS: readonly string[] = [
  'home',
  'inbox',
  'plan',
  'projects',
  'project',
  'settings',
  'goals',
  'filters',
  'matrix',
  'review',
  'notes',
  'lists',
  'dreams',
  'stats',
];

export function isKnownView(view: string | null | undefined): view is string {
  return !!view && KNOWN_VIEWS.includes(view);
}

/**
 * The view a stored "Open on" choice names, where this build can open it by itself (a
 * project page needs its project); otherwise undefined and the app stays on My day.
 */
export function startViewOf(settings: Settings): string | undefined {
  const view = settings.startView;
  return isKnownView(view) && view !== 'project' ? view : undefined;
}

/** The site feature behind a view, where one exists. */
const VIEW_FEATURE: Readonly<Record<string, string>> = {
  goals: 'goals',
  review: 'review',
  stats: 'stats',
  filters: 'filters',
  matrix: 'matrix',
  gantt: 'gantt',
  calendar: 'workcalendar',
  boards: 'teams',
  workspace: 'teams',
  notes: 'notes',
  dreams: 'dreams',
  lists: 'lists',
};

/** Whether a view may be shown; a view that may not falls back to "home". */
export function viewAllowed(
  view: string,
  features: SiteFeatures | undefined,
  settings: Settings,
  store: ClientStore,
): boolean {
  const feature = VIEW_FEATURE[view];
  if (feature && !featureOn(features, feature)) return false;
  if (view === 'boards' || view === 'workspace') return !!store.teams;
  if (view === 'goals') return !!store.goals;
  if (view === 'notes' || view === 'lists' || view === 'dreams') {
    return !!store.notes && growthPagesOn(settings)[view];
  }
  return true;
}

/** A query value of a page address, or null. */
export function queryValue(href: string, name: string): string | null {
  try {
    return new URL(href).searchParams.get(name);
  } catch {
    return null;
  }
}
