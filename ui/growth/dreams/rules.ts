// The rules of dreams: life areas and their colours, the board's order, the target
// day's words and the come-true count.
import { parseDay, relativeDayText } from '../../data/model/dates';
import type { Note } from '../../data/records';

export const DREAM_TITLE_MAX = 200;

export const LIFE_AREAS: readonly { name: string; hue: number }[] = [
  { name: 'Health', hue: 150 },
  { name: 'Love', hue: 340 },
  { name: 'Family', hue: 20 },
  { name: 'Career', hue: 220 },
  { name: 'Wealth', hue: 45 },
  { name: 'Home', hue: 30 },
  { name: 'Travel', hue: 190 },
  { name: 'Growth', hue: 270 },
  { name: 'Fun', hue: 300 },
  { name: 'Giving', hue: 0 },
];

const NO_AREA_HUE = 200;

export function areaHue(area: string | null | undefined): number {
  return LIFE_AREAS.find((a) => a.name === area)?.hue ?? NO_AREA_HUE;
}

/** The background of a card without a picture: light to dark in the area's hue. */
export function dreamGradient(area: string | null | undefined): string {
  const hue = areaHue(area);
  return (
    `radial-gradient(circle at 25% 20%, oklch(0.72 0.14 ${hue}), ` +
    `oklch(0.32 0.08 ${(hue + 40) % 360}) 75%)`
  );
}

export const isDream = (n: Note) => n.kind === 'dream';

/** The board: dreams not archived, open ones before those that came true, pinned first, by position. */
export function boardDreams(notes: readonly Note[]): Note[] {
  return notes
    .filter((n) => isDream(n) && !n.archived)
    .sort(
      (a, b) =>
        Number(!!a.achievedOn) - Number(!!b.achievedOn) ||
        Number(b.pinned) - Number(a.pinned) ||
        a.position - b.position,
    );
}

export function archivedDreams(notes: readonly Note[]): Note[] {
  return notes.filter((n) => isDream(n) && n.archived).sort((a, b) => a.position - b.position);
}

/** "{k} of {n} dreams came true" over the board, or nothing while none has. */
export function cameTrueText(board: readonly Note[]): string | undefined {
  const k = board.filter((d) => !!d.achievedOn).length;
  return k > 0 ? `${k} of ${board.length} dreams came true` : undefined;
}

/** The words beside a target day; none once the dream came true or without a day. */
export function targetWords(dream: Note, today: string): string | undefined {
  if (!dream.targetDate || dream.achievedOn) return undefined;
  return relativeDayText(dream.targetDate, today) || undefined;
}

/** "Came true on 3 March 2026", the day in the system's words. */
export function cameTrueOn(day: string): string {
  const words = parseDay(day).toLocaleDateString(undefined, {
    day: 'numeric',
    month: 'long',
    year: 'numeric',
  });
  return `Came true on ${words}`;
}
