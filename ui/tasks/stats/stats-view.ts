// The words and scales of the Stats view, kept apart from the markup so they can be
// checked against hand-worked figures.
import type { DayKey } from '../../data/records';
import { parseDay } from '../../data/model/dates';
import type { DayCount } from '../../data/model/stats';

export const RANGES = [14, 30, 90] as const;
export type Range = (typeof RANGES)[number];

export const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** The top of the chart's scale: 4 for small counts, then even numbers, then fives. */
export function chartTop(largest: number): number {
  if (largest <= 4) return 4;
  if (largest <= 10) return Math.ceil(largest / 2) * 2;
  return Math.ceil(largest / 5) * 5;
}

/** The labelled grid lines of a scale: its top, its half and zero. */
export const gridLines = (top: number): number[] => [top, top / 2, 0];

/** A bar's height as a share of the scale; a day with any completion stays visible. */
export function barShare(count: number, top: number): number {
  if (count <= 0) return 0;
  return Math.max(count / top, 0.03);
}

/** Whether the bar at `index` of `total` carries a date label, counted back from the last day. */
export function labelled(index: number, total: number): boolean {
  const every = total <= 14 ? 2 : total <= 45 ? 7 : 14;
  return (total - 1 - index) % every === 0;
}

const sum = (days: readonly DayCount[]) => days.reduce((n, d) => n + d.count, 0);

export interface WeekTrend {
  week: number;
  diff: number;
  text: string;
}

/** The last seven days against the seven before. */
export function weekTrend(completedByDay: readonly DayCount[]): WeekTrend {
  const week = sum(completedByDay.slice(-7));
  const before = sum(completedByDay.slice(-14, -7));
  const diff = week - before;
  const text =
    diff === 0 ? 'Same as last week' : diff > 0 ? `+${diff} vs last week` : `${diff} vs last week`;
  return { week, diff, text };
}

export const totalOf = sum;

export const shortDate = (day: DayKey) =>
  parseDay(day).toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
export const longDate = (day: DayKey) =>
  parseDay(day).toLocaleDateString(undefined, {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
    year: 'numeric',
  });
export const tableDate = (day: DayKey) =>
  parseDay(day).toLocaleDateString(undefined, { weekday: 'short', day: 'numeric', month: 'short' });
