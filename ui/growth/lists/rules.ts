// The rules of lists: their order, their items' order and counts, the date groups of a
// dated list's open items, the relative text of a target day and a new list's name.
import { addDays, addMonths, daysBetween } from '../../data/model/dates';
import type { Note } from '../../data/records';

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Lists of one section (archived or not): pinned first, then position, then creation. */
export function orderLists(lists: readonly Note[]): Note[] {
  return [...lists].sort(
    (a, b) =>
      Number(b.pinned) - Number(a.pinned) ||
      a.position - b.position ||
      byText(a.createdAt, b.createdAt),
  );
}

/** A list's items, not archived: open ones by position, then done ones, newest first. */
export function orderItems(items: readonly Note[]): { open: Note[]; done: Note[] } {
  const live = items.filter((i) => !i.archived);
  const open = live
    .filter((i) => !i.achievedOn)
    .sort((a, b) => a.position - b.position || byText(a.createdAt, b.createdAt));
  const done = live
    .filter((i) => !!i.achievedOn)
    .sort(
      (a, b) => byText(b.achievedOn ?? '', a.achievedOn ?? '') || byText(b.updatedAt, a.updatedAt),
    );
  return { open, done };
}

export function listCount(items: readonly Note[]): { done: number; total: number } {
  const live = items.filter((i) => !i.archived);
  return { done: live.filter((i) => !!i.achievedOn).length, total: live.length };
}

export const DATE_GROUPS = [
  'Overdue',
  'Within 6 months',
  'Within a year',
  'In 1 to 3 years',
  'Later',
  'No date yet',
] as const;
export type DateGroup = (typeof DATE_GROUPS)[number];

/** Open items of a dated list in their groups, in order, empty groups left out. */
export function dateGroups(
  open: readonly Note[],
  today: string,
): { group: DateGroup; items: Note[] }[] {
  const ends: [DateGroup, string][] = [
    ['Overdue', addDays(today, -1)],
    ['Within 6 months', addMonths(today, 6)],
    ['Within a year', addMonths(today, 12)],
    ['In 1 to 3 years', addMonths(today, 36)],
  ];
  const groups = new Map<DateGroup, Note[]>(DATE_GROUPS.map((g) => [g, []]));
  const sorted = [...open].sort((a, b) => {
    if (!a.targetDate || !b.targetDate) return Number(!a.targetDate) - Number(!b.targetDate);
    return byText(a.targetDate, b.targetDate);
  });
  for (const item of sorted) {
    const day = item.targetDate;
    const group = !day ? 'No date yet' : (ends.find(([, end]) => day <= end)?.[0] ?? 'Later');
    groups.get(group)!.push(item);
  }
  return DATE_GROUPS.flatMap((group) => {
    const items = groups.get(group)!;
    return items.length > 0 ? [{ group, items }] : [];
  });
}

/** 1, 3, 6, 12, 36 and 60 months from today. */
export const QUICK_TARGETS: readonly { label: string; months: number }[] = [
  { label: '1 month', months: 1 },
  { label: '3 months', months: 3 },
  { label: '6 months', months: 6 },
  { label: '1 year', months: 12 },
  { label: '3 years', months: 36 },
  { label: '5 years', months: 60 },
];

function span(days: number): string {
  if (days < 60) return `${days} days`;
  if (days < 730) return `${Math.round(days / 30.4)} months`;
  return `${Math.round(days / 365)} years`;
}

/** "Today", "Tomorrow", "1 day late", "{span} late" or "in {span}". */
export function relativeTarget(target: string, today: string): string {
  const d = daysBetween(today, target);
  if (d === 0) return 'Today';
  if (d === 1) return 'Tomorrow';
  if (d === -1) return '1 day late';
  return d < -1 ? `${span(-d)} late` : `in ${span(d)}`;
}

/** The kind's name, or "{name} {k}" with the smallest k from 2 that no list has (any case). */
export function proposedListName(kindName: string, titles: readonly string[]): string {
  const taken = new Set(titles.map((t) => t.trim().toLowerCase()));
  if (!taken.has(kindName.toLowerCase())) return kindName;
  for (let k = 2; ; k++) {
    const name = `${kindName} ${k}`;
    if (!taken.has(name.toLowerCase())) return name;
  }
}
