// Which tasks a task list limited to recent completions holds: every open task, every
// task completed at or after the given instant, and every sub-task of a task it holds
// (a listed task's sub-task list stays whole). The native core answers `list_tasks` with
// `completedSince` by this same rule; the other back ends filter with it.
import type { Task } from '../records';
import { addDays, instantMs, parseDay, todayKey } from './dates';

export interface ListTasksOptions {
  /** An instant (ISO 8601): older completed tasks are left out. Absent: every task. */
  completedSince?: string | undefined;
}

type Listed = Pick<Task, 'id' | 'parentId' | 'completedAt'>;

/**
 * The tasks the options keep, in their order. A completion stamp that is no instant
 * counts as recent (nothing is hidden for want of a date); a `completedSince` that is
 * no instant throws a RangeError.
 */
export function tasksCompletedSince<T extends Listed>(
  tasks: readonly T[],
  options: ListTasksOptions = {},
): T[] {
  const since = options.completedSince;
  if (since === undefined) return [...tasks];
  const from = instantMs(since);
  if (Number.isNaN(from)) throw new RangeError(`completedSince is not an instant: "${since}"`);
  const recent = (t: T) => {
    if (!t.completedAt) return true;
    const at = instantMs(t.completedAt);
    return Number.isNaN(at) || at >= from;
  };
  const keptParents = new Set<string>();
  for (const t of tasks) if (!t.parentId && recent(t)) keptParents.add(t.id);
  return tasks.filter((t) => recent(t) || (!!t.parentId && keptParents.has(t.parentId)));
}

/** The start of the last `days` local days, today's included: local midnight, as an instant. */
export function recentSince(days: number, now: Date = new Date()): string {
  return parseDay(addDays(todayKey(now), 1 - days)).toISOString();
}
