// The countdown entries My day shows: dated dreams and list items still ahead.
import { daysBetween, parseDay } from '../../data/model/dates';
import type { Note } from '../../data/records';
import { listKind } from '../lists/list-kinds';

export interface Countdown {
  id: string;
  title: string;
  source: string;
  emoji: string;
  date: string;
  days: number;
  kind: 'dream' | 'item';
  listId?: string;
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * The nearest dated things still to come, by day then title. List items count only
 * while their list exists and is not archived; `pages` says which pages are on.
 */
export function countdownEntries(
  notes: readonly Note[],
  today: string,
  pages: { dreams: boolean; lists: boolean },
  max = 5,
): Countdown[] {
  const lists = new Map(notes.filter((n) => n.kind === 'list').map((n) => [n.id, n]));
  const entries: Countdown[] = [];
  for (const note of notes) {
    if (note.archived || note.achievedOn || !note.targetDate || note.targetDate < today) continue;
    const base = {
      id: note.id,
      title: note.title,
      date: note.targetDate,
      days: daysBetween(today, note.targetDate),
    };
    if (note.kind === 'dream' && pages.dreams) {
      entries.push({ ...base, source: 'Dream', emoji: '✨', kind: 'dream' });
    } else if (note.kind === 'item' && pages.lists) {
      const list = note.parentId ? lists.get(note.parentId) : undefined;
      if (!list || list.archived) continue;
      const emoji = listKind(list.area).emoji;
      entries.push({ ...base, source: list.title, emoji, kind: 'item', listId: list.id });
    }
  }
  return entries.sort((a, b) => byText(a.date, b.date) || byText(a.title, b.title)).slice(0, max);
}

/** The pill of an entry: "Today", "Tomorrow", then days, months and years. */
export function countdownPill(days: number): string {
  if (days <= 0) return 'Today';
  if (days === 1) return 'Tomorrow';
  if (days < 60) return `${days} days`;
  if (days < 730) return `${Math.round(days / 30.4)} months`;
  return `${Math.round(days / 365)} years`;
}

/** The pill stands out for the coming week. */
export const countdownSoon = (days: number) => days <= 7;

/** "{source} · {date}": short weekday, day and month, and the year when far away. */
export function countdownLine(entry: Countdown): string {
  const date = parseDay(entry.date).toLocaleDateString(undefined, {
    weekday: 'short',
    day: 'numeric',
    month: 'short',
    ...(entry.days > 300 ? { year: 'numeric' } : {}),
  });
  return `${entry.source} · ${date}`;
}
