// The habit record of a repeating task: every occurrence of its series with a state,
// and the streak, best run, done count and on-time rate drawn from those states.
import type { DayKey, Task } from '../../data/records';
import { todayKey, type LocalDayReader } from '../../data/model/dates';

export type HabitState = 'kept' | 'late' | 'missed' | 'open';

export interface HabitStats {
  streak: number;
  best: number;
  done: number;
  /** kept ÷ (all but open), 0 when nothing is settled yet. */
  rate: number;
}

type SeriesTask = Pick<
  Task,
  'id' | 'parentId' | 'seriesId' | 'dueDate' | 'createdAt' | 'completedAt' | 'recurrence'
>;

/** The task's series: top-level tasks sharing its series key, by due date then creation. */
export function seriesOf<T extends SeriesTask>(task: T, tasks: readonly T[]): T[] {
  const key = task.seriesId ?? task.id;
  return tasks.filter((t) => !t.parentId && (t.seriesId === key || t.id === key)).sort(seriesOrder);
}

/** Occurrence order: by due date, then creation. */
export function seriesOrder(a: SeriesTask, b: SeriesTask): number {
  // A missing date sorts after every date.
  const da = a.dueDate ?? '9';
  const db = b.dueDate ?? '9';
  if (da !== db) return da < db ? -1 : 1;
  return a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0;
}

const readDay: LocalDayReader = (instant) => todayKey(new Date(instant));

/** `dayOf` reads a completion stamp; a list of many passes one `localDayReader`. */
export function occurrenceState(
  t: Pick<Task, 'dueDate' | 'completedAt'>,
  today: DayKey,
  dayOf: LocalDayReader = readDay,
): HabitState {
  if (t.completedAt) {
    const doneOn = dayOf(t.completedAt);
    return !t.dueDate || (doneOn !== undefined && doneOn <= t.dueDate) ? 'kept' : 'late';
  }
  return t.dueDate && t.dueDate < today ? 'missed' : 'open';
}

export function habitStats(states: readonly HabitState[]): HabitStats {
  let streak = 0;
  for (let i = states.length - 1; i >= 0; i--) {
    const s = states[i];
    if (s === 'open') continue;
    if (s !== 'kept') break;
    streak++;
  }
  let best = 0;
  let run = 0;
  for (const s of states) {
    if (s === 'kept') best = Math.max(best, ++run);
    else if (s !== 'open') run = 0;
  }
  const kept = states.filter((s) => s === 'kept').length;
  const late = states.filter((s) => s === 'late').length;
  const settled = states.filter((s) => s !== 'open').length;
  return { streak, best, done: kept + late, rate: settled === 0 ? 0 : kept / settled };
}

/** Whether the panel shows a habit record for this task. */
export function showsHabit<T extends SeriesTask>(task: T, series: readonly T[]): boolean {
  if (task.parentId || (!task.recurrence && !task.seriesId)) return false;
  return series.length > 1 || series.some((t) => !!t.completedAt);
}

export const STATE_WORDS: Readonly<Record<HabitState, string>> = {
  kept: 'done on time',
  late: 'done late',
  missed: 'missed',
  open: 'upcoming',
};

/** The colour of an occurrence's square, wherever a habit's record is drawn. */
export const STATE_TONES: Readonly<Record<HabitState, string>> = {
  kept: 'bg-primary',
  late: 'bg-amber-500',
  missed: 'bg-destructive',
  open: 'bg-muted-foreground/30',
};
