// What the quick-add readers share: the line's tokens and the fields read so far.
import type { DayKey } from '../../../records';
import type { Freq } from '../../repeat';

export interface Tokens {
  /** The words as typed, for the parts kept verbatim (title, labels, project). */
  raw: readonly string[];
  /** The same words in lower case, which the rules match against. */
  lower: readonly string[];
  today: DayKey;
}

/** The parts of a repeat rule read so far; no rule while `freq` is null. */
export interface RepeatParts {
  freq: Freq | null;
  interval: number;
  byDay: number[];
  until: DayKey | null;
  count: number | null;
}

export interface ParseState {
  priority: number;
  project: string | null;
  labels: string[];
  due: DayKey | null;
  repeat: RepeatParts;
  time: string | null;
  type: string | null;
}

export const emptyState = (): ParseState => ({
  priority: 4,
  project: null,
  labels: [],
  due: null,
  repeat: { freq: null, interval: 1, byDay: [], until: null, count: null },
  time: null,
  type: null,
});

/**
 * Reads the token at `i` (and those after it that its form needs) into the state, and
 * gives how many tokens it took: 0 when the token is not of its family.
 */
export type Reader = (tokens: Tokens, i: number, state: ParseState) => number;

/** A whole number 1-999 written in digits, or undefined. */
export function smallCount(token: string | undefined): number | undefined {
  if (!token || !/^\d{1,3}$/.test(token)) return undefined;
  const n = Number(token);
  return n >= 1 ? n : undefined;
}
