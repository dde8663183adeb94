// Reading a pasted list for the Brain dump: one task per line, list marks and check
// boxes dropped, at most 100 lines.
import type { DayKey } from '../../data/records';
import { parseQuickAdd, type QuickAddResult } from '../../data/model/quick-add/parse';

export const BRAIN_DUMP_LIMIT = 100;

/** One line without its list mark ("-", "*", "•", "–", "1." or "1)") and check box. */
export function cleanLine(line: string): string {
  return line
    .replace(/^\s*/, '')
    .replace(/^(?:[-*•–]|\d+[.)])/, '')
    .replace(/^\s*/, '')
    .replace(/^\[(?:[ xX])?\]\s*/, '')
    .trim();
}

export interface BrainDumpPlan {
  tasks: QuickAddResult[];
  /** Lines beyond the first 100 that are left out. */
  leftOut: number;
}

/** Every non-empty line parsed with the same today; undated lines due today when asked. */
export function planBrainDump(text: string, today: DayKey, undatedToday: boolean): BrainDumpPlan {
  const lines = text
    .split(/\r?\n/)
    .map(cleanLine)
    .filter((l) => l !== '');
  const tasks = lines.slice(0, BRAIN_DUMP_LIMIT).map((line) => {
    const parsed = parseQuickAdd(line, today);
    return undatedToday && parsed.dueDate === null ? { ...parsed, dueDate: today } : parsed;
  });
  return { tasks, leftOut: Math.max(0, lines.length - BRAIN_DUMP_LIMIT) };
}
