// The habit list of the Stats view: one entry per series of a repeating task, with the
// same occurrence states and figures as the task panel's habit record.
import { localDayReader } from '../../data/model/dates';
import type { DayKey, Task } from '../../data/records';
import {
  habitStats,
  occurrenceState,
  seriesOrder,
  type HabitState,
  type HabitStats,
} from '../detail/habit';

export interface HabitSeries {
  key: string;
  /** The first open occurrence, else the last one. */
  current: Task;
  stats: HabitStats & { due: number };
  /** Every occurrence's state, oldest first. */
  history: HabitState[];
}

export function habitSeries(tasks: readonly Task[], today: DayKey): HabitSeries[] {
  // The series keys first, then only their members: a task belongs to the series its
  // `seriesId` names and to the one it starts (its id is the key).
  const keys = new Set<string>();
  for (const t of tasks) {
    if (!t.parentId && (t.recurrence || t.seriesId)) keys.add(t.seriesId ?? t.id);
  }
  const members = new Map<string, Task[]>();
  const put = (key: string, t: Task) => {
    const list = members.get(key);
    if (list) list.push(t);
    else members.set(key, [t]);
  };
  for (const t of tasks) {
    if (t.parentId) continue;
    if (keys.has(t.id)) put(t.id, t);
    if (t.seriesId && t.seriesId !== t.id && keys.has(t.seriesId)) put(t.seriesId, t);
  }
  const dayOf = localDayReader();
  const out: HabitSeries[] = [];
  for (const key of keys) {
    // Every key has its own task among the members.
    const series = members.get(key)!.sort(seriesOrder);
    const current = series.find((t) => !t.completedAt) ?? series[series.length - 1]!;
    // A series whose rule was taken off its current task is no longer a habit.
    if (!current.recurrence) continue;
    const history = series.map((t) => occurrenceState(t, today, dayOf));
    const due = history.filter((s) => s !== 'open').length;
    if (due === 0) continue;
    out.push({ key, current, stats: { ...habitStats(history), due }, history });
  }
  return out.sort((a, b) => b.stats.streak - a.stats.streak || b.stats.done - a.stats.done);
}
