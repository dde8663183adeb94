// Affirmations: which are in use, in their order, and the one that greets the person today.
import { parseDay } from '../../data/model/dates';
import type { DayKey, Note } from '../../data/records';

export const AFFIRMATION_MAX = 200;
const DAY_MS = 86_400_000;

/** Not archived, not blank, by position. */
export function affirmationsInUse(notes: readonly Note[]): Note[] {
  return notes
    .filter((n) => n.kind === 'affirmation' && !n.archived && n.title.trim() !== '')
    .sort((a, b) => a.position - b.position);
}

/**
 * The affirmation of `today`: each day moves one further along the list (counted from local
 * midnight, so it holds all day), `offset` more when the person asked for another.
 */
export function affirmationOfTheDay(
  notes: readonly Note[],
  today: DayKey,
  offset = 0,
): Note | undefined {
  const inUse = affirmationsInUse(notes);
  const n = inUse.length;
  if (n === 0) return undefined;
  const day = Math.floor(parseDay(today).getTime() / DAY_MS);
  return inUse[(((day + offset) % n) + n) % n];
}
