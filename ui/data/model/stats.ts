// The statistics record of the Stats view, counted on local calendar days. The server
// answers the same record from its own rows; this is the count for back ends without
// one, and the fallback when the server cannot answer.
import type { DayKey, Project, Task } from '../records';
import { addDays, localDayReader, todayKey } from './dates';

export interface DayCount {
  date: DayKey;
  count: number;
}

export interface ProjectStats {
  projectId: string;
  name: string;
  color: string;
  /** Open top-level tasks. */
  open: number;
  /** Tasks completed in the window. */
  done: number;
}

export interface StatsRecord {
  completedByDay: DayCount[];
  createdByDay: DayCount[];
  streak: number;
  bestStreak: number;
  completedTotal: number;
  open: number;
  overdue: number;
  onTimeRate: number;
  byProject: ProjectStats[];
}

type StatsTask = Pick<
  Task,
  'id' | 'projectId' | 'parentId' | 'dueDate' | 'completedAt' | 'createdAt'
>;
type StatsProject = Pick<Project, 'id' | 'name' | 'color'>;

/**
 * The record over the `days` days ending `today`. Instants are read in the local zone,
 * so a completion late in the evening counts on the evening's day, not UTC's.
 */
export function computeStats(
  tasks: readonly StatsTask[],
  projects: readonly StatsProject[],
  days: number,
  today: DayKey = todayKey(),
): StatsRecord {
  const from = addDays(today, -(days - 1));
  // One pass over the tasks: each instant is read to a day key once, and the window's
  // days are compared and counted as keys.
  const dayOf = localDayReader();
  const completed = new Map<DayKey, number>();
  const created = new Map<DayKey, number>();
  const doneIn = new Map<string, number>();
  const openIn = new Map<string, number>();
  let completedTotal = 0;
  let open = 0;
  let overdue = 0;
  let dated = 0;
  let onTime = 0;

  for (const t of tasks) {
    const createdOn = dayOf(t.createdAt);
    if (createdOn) created.set(createdOn, (created.get(createdOn) ?? 0) + 1);
    if (t.completedAt) {
      completedTotal++;
      // An unreadable stamp is still a completion, on no day.
      const doneOn = dayOf(t.completedAt);
      if (!doneOn) continue;
      completed.set(doneOn, (completed.get(doneOn) ?? 0) + 1);
      if (doneOn >= from && doneOn <= today) {
        doneIn.set(t.projectId, (doneIn.get(t.projectId) ?? 0) + 1);
        if (t.dueDate) {
          dated++;
          if (doneOn <= t.dueDate) onTime++;
        }
      }
      continue;
    }
    if (t.dueDate && t.dueDate < today) overdue++;
    if (!t.parentId) {
      open++;
      openIn.set(t.projectId, (openIn.get(t.projectId) ?? 0) + 1);
    }
  }

  const windowDays = Array.from({ length: days }, (_, i) => addDays(from, i));
  const window = (counts: Map<DayKey, number>): DayCount[] =>
    windowDays.map((date) => ({ date, count: counts.get(date) ?? 0 }));

  const byProject = projects
    .map((p) => ({
      projectId: p.id,
      name: p.name,
      color: p.color,
      open: openIn.get(p.id) ?? 0,
      done: doneIn.get(p.id) ?? 0,
    }))
    .filter((p) => p.open > 0 || p.done > 0)
    .sort((a, b) => b.open - a.open || b.done - a.done);

  return {
    completedByDay: window(completed),
    createdByDay: window(created),
    ...streaks([...completed.keys()], today),
    completedTotal,
    open,
    overdue,
    onTimeRate: dated === 0 ? 0 : onTime / dated,
    byProject,
  };
}

/** The current run (alive only when its last day is today or yesterday) and the longest run. */
export function streaks(
  completionDays: readonly DayKey[],
  today: DayKey,
): { streak: number; bestStreak: number } {
  const sorted = [...new Set(completionDays)].sort();
  let bestStreak = 0;
  let run = 0;
  for (let i = 0; i < sorted.length; i++) {
    run = i > 0 && addDays(sorted[i - 1]!, 1) === sorted[i] ? run + 1 : 1;
    bestStreak = Math.max(bestStreak, run);
  }
  // A completion stamped after today (another device's clock) does not end the run.
  const past = new Set(sorted.filter((d) => d <= today));
  let day = past.has(today) ? today : addDays(today, -1);
  let streak = 0;
  while (past.has(day)) {
    streak++;
    day = addDays(day, -1);
  }
  return { streak, bestStreak };
}
