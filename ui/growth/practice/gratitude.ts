// The gratitude journal: a day's entry and its lines, the streak of days written, the
// journal of earlier days, and what a change of the lines editor stores.
import { addDays } from '../../data/model/dates';
import type { DayKey, Note } from '../../data/records';

export const GRATITUDE_LINE_MAX = 300;
export const JOURNAL_MAX = 60;

export const GRATITUDE_PROMPTS: readonly string[] = [
  'Someone who made today better…',
  'Something small that felt good…',
  'Something you already have that you once wished for…',
  'A moment you want to remember…',
  'Something about yourself…',
];

/** Line k (from 1) uses the prompts in turn. */
export const promptOf = (k: number) => GRATITUDE_PROMPTS[(k - 1) % GRATITUDE_PROMPTS.length]!;

/** The first gratitude note of a day that is not archived. */
export function gratitudeEntry(notes: readonly Note[], day: DayKey): Note | undefined {
  return notes.find((n) => n.kind === 'gratitude' && n.day === day && !n.archived);
}

/** A text's lines, trimmed, blank ones dropped. */
export function gratitudeLines(body: string | undefined): string[] {
  return (body ?? '')
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

function writtenDays(notes: readonly Note[]): Set<DayKey> {
  const days = new Set<DayKey>();
  for (const n of notes) {
    if (n.kind === 'gratitude' && !n.archived && n.day && gratitudeLines(n.body).length > 0) {
      days.add(n.day);
    }
  }
  return days;
}

/**
 * Days in a row with at least one line: today counts when written, and the count goes on
 * back from yesterday, so a today not written yet does not break yesterday's streak.
 */
export function gratitudeStreak(notes: readonly Note[], today: DayKey): number {
  const days = writtenDays(notes);
  let count = days.has(today) ? 1 : 0;
  for (let day = addDays(today, -1); days.has(day); day = addDays(day, -1)) count++;
  return count;
}

/** Entries before today that have lines, newest first, at most 60. */
export function gratitudeJournal(
  notes: readonly Note[],
  today: DayKey,
): { day: DayKey; lines: string[] }[] {
  const seen = new Set<DayKey>();
  const entries: { day: DayKey; lines: string[] }[] = [];
  for (const n of notes) {
    if (n.kind !== 'gratitude' || n.archived || !n.day || n.day >= today || seen.has(n.day)) {
      continue;
    }
    seen.add(n.day);
    const lines = gratitudeLines(n.body);
    if (lines.length > 0) entries.push({ day: n.day, lines });
  }
  return entries.sort((a, b) => (a.day < b.day ? 1 : -1)).slice(0, JOURNAL_MAX);
}

/** Whether no entry exists before today: the journal then opens with a word of why. */
export function journalEmptyBefore(notes: readonly Note[], today: DayKey): boolean {
  return !notes.some((n) => n.kind === 'gratitude' && !n.archived && !!n.day && n.day < today);
}

/** The lines the editor stores, or undefined when they match what is stored already. */
export function linesToSave(
  typed: readonly string[],
  stored: readonly string[],
): string[] | undefined {
  const lines = typed.map((l) => l.trim()).filter((l) => l !== '');
  const same = lines.length === stored.length && lines.every((l, i) => l === stored[i]);
  return same ? undefined : lines;
}

/** How many inputs the editor shows: the configured number, more when more are written. */
export const lineCount = (configured: number, existing: number) => Math.max(configured, existing);
