// Saved and quick filters and the label summary of the "Filters & labels" view, free of
// the DOM.
import type { Task } from '../../data/records';
import type { SavedFilter } from '../../data/settings';

export const NEW_FILTER_COLOR = '#8b5cf6';
export const LABEL_GREY = '#64748b';
export const NAME_LIMIT = 60;

export interface FilterEntry {
  id: string;
  name: string;
  query: string;
  color: string;
}

export const QUICK_FILTERS: readonly FilterEntry[] = [
  { id: 'preset-urgent', name: 'Urgent', query: 'p1 & open', color: '#ef4444' },
  { id: 'preset-overdue', name: 'Overdue', query: 'overdue', color: '#f97316' },
  { id: 'preset-week', name: 'Next 7 days', query: '7 days & open', color: '#3b82f6' },
  { id: 'preset-nodate', name: 'No date', query: 'no date & open', color: '#64748b' },
];

export interface LabelCount {
  name: string;
  open: number;
  total: number;
}

/**
 * One entry per label, merged without regard to case under the form met first, with
 * the open and total counts of the tasks carrying it; by open count, then name.
 */
export function labelSummary(tasks: readonly Task[]): LabelCount[] {
  const byKey = new Map<string, LabelCount>();
  for (const task of tasks) {
    // A task carrying "Work" and "work" counts once for the label.
    const keys = new Set<string>();
    for (const label of task.labels) {
      const key = label.toLowerCase();
      if (keys.has(key)) continue;
      keys.add(key);
      let entry = byKey.get(key);
      if (!entry) {
        entry = { name: label, open: 0, total: 0 };
        byKey.set(key, entry);
      }
      entry.total += 1;
      if (!task.completedAt) entry.open += 1;
    }
  }
  return [...byKey.values()].sort((a, b) => b.open - a.open || a.name.localeCompare(b.name));
}

/** The saved filters of the settings that have the fields the view needs. */
export function savedFilters(list: unknown): FilterEntry[] {
  if (!Array.isArray(list)) return [];
  return list
    .filter(
      (f): f is SavedFilter =>
        !!f && typeof f === 'object' && typeof f.id === 'string' && typeof f.query === 'string',
    )
    .map((f) => ({
      id: f.id,
      name: typeof f.name === 'string' ? f.name : '',
      query: f.query,
      color: typeof f.color === 'string' ? f.color : NEW_FILTER_COLOR,
    }));
}

/**
 * The list after saving a filter: name and query trimmed (the name to its limit), the
 * filter with the same id replaced in place, or appended. Other fields of a stored
 * filter are kept.
 */
export function withFilter(list: readonly SavedFilter[], filter: FilterEntry): SavedFilter[] {
  const saved = {
    ...filter,
    name: filter.name.trim().slice(0, NAME_LIMIT),
    query: filter.query.trim(),
  };
  const at = list.findIndex((f) => f.id === filter.id);
  if (at === -1) return [...list, saved];
  return list.map((f, i) => (i === at ? { ...f, ...saved } : f));
}

/** What the view shows: a saved or quick filter by id, or a label by name. */
export type Shown = { kind: 'filter'; id: string } | { kind: 'label'; name: string };

/** The entry shown: the one chosen, while it still exists; else the first saved filter, else "Urgent". */
export function shownEntry(
  chosen: Shown | undefined,
  saved: readonly FilterEntry[],
  labels: readonly LabelCount[],
): { shown: Shown; title: string; query: string; saved?: FilterEntry } {
  if (chosen?.kind === 'label') {
    const label = labels.find((l) => l.name.toLowerCase() === chosen.name.toLowerCase());
    if (label) return { shown: chosen, title: `#${label.name}`, query: `#${label.name}` };
  }
  const pick = (entry: FilterEntry, isSaved: boolean) => ({
    shown: { kind: 'filter', id: entry.id } as Shown,
    title: entry.name,
    query: entry.query,
    ...(isSaved ? { saved: entry } : {}),
  });
  if (chosen?.kind === 'filter') {
    const own = saved.find((f) => f.id === chosen.id);
    if (own) return pick(own, true);
    const quick = QUICK_FILTERS.find((f) => f.id === chosen.id);
    if (quick) return pick(quick, false);
  }
  return saved[0] ? pick(saved[0], true) : pick(QUICK_FILTERS[0]!, false);
}

/** "{n} matching task" / "{n} matching tasks". */
export function matchingText(n: number): string {
  return `${n} matching task${n === 1 ? '' : 's'}`;
}
