// The plan's arithmetic: the agenda's days and workload, the month grid and the order
// of a day's tasks, and the drag data every day target understands.
import type { DayKey, Task } from '../../data/records';
import { addDays, dayParts, daysInMonth, parseDay, weekday } from '../../data/model/dates';
import { dayLoad, isOpen } from '../../data/model/open-tasks';

/** The drag data type that carries a task id onto a day. */
export const TASK_DRAG_TYPE = 'text/vantle-task';

export interface Workload {
  day: DayKey;
  count: number;
  /** 0 to 100. */
  percent: number;
  over: boolean;
}

/** The workload strip: today and the next six days. */
export function workload(tasks: readonly Task[], today: DayKey, dailyGoal: number): Workload[] {
  return [0, 1, 2, 3, 4, 5, 6].map((n) => {
    const day = addDays(today, n);
    const count = dayLoad(tasks, day, today).length;
    const percent =
      count === 0 ? 0 : dailyGoal > 0 ? Math.min(100, (count / dailyGoal) * 100) : 100;
    return { day, count, percent, over: count > dailyGoal };
  });
}

/** A day block of the agenda: today's block leads with the overdue tasks, in store order. */
export function agendaBlock(
  tasks: readonly Task[],
  day: DayKey,
  today: DayKey,
): { overdue: Task[]; due: Task[] } {
  const open = tasks.filter(isOpen);
  return {
    overdue: day === today ? open.filter((t) => !!t.dueDate && t.dueDate < today) : [],
    due: open.filter((t) => t.dueDate === day),
  };
}

export const undated = (tasks: readonly Task[]) => tasks.filter((t) => isOpen(t) && !t.dueDate);

/** Open first, then by priority; the given order otherwise. */
export function byOpenThenPriority(tasks: readonly Task[]): Task[] {
  return [...tasks].sort(
    (a, b) => Number(!!a.completedAt) - Number(!!b.completedAt) || a.priority - b.priority,
  );
}

/** Every task due on a day, open first, then by priority. */
export const tasksOn = (tasks: readonly Task[], day: DayKey) =>
  byOpenThenPriority(tasks.filter((t) => t.dueDate === day));

const pad = (n: number) => String(n).padStart(2, '0');
export const monthKey = (year: number, month: number): DayKey => `${year}-${pad(month)}-01`;

/** The first of the month n months away from a month (1-12). */
export function shiftMonth(year: number, month: number, n: number): [number, number] {
  const total = year * 12 + month - 1 + n;
  return [Math.floor(total / 12), (total % 12) + 1];
}

/**
 * The month grid: from the first day of the week holding the 1st, day by day until it
 * holds 42 days or reaches the end of a week after the month's last day.
 */
export function monthGrid(year: number, month: number, weekStart: number): DayKey[] {
  const first = monthKey(year, month);
  const last = `${year}-${pad(month)}-${pad(daysInMonth(year, month))}`;
  let day = addDays(first, -((weekday(first) - weekStart + 7) % 7));
  const cells: DayKey[] = [];
  while (cells.length < 42) {
    cells.push(day);
    if (day >= last && cells.length % 7 === 0) break;
    day = addDays(day, 1);
  }
  return cells;
}

/** Short weekday names starting with the week's first day. */
export function weekdayNames(weekStart: number): string[] {
  // 4 January 1970 was a Sunday.
  return [0, 1, 2, 3, 4, 5, 6].map((i) =>
    parseDay(addDays('1970-01-04', (weekStart + i) % 7)).toLocaleDateString(undefined, {
      weekday: 'short',
    }),
  );
}

/** Year and month (1-12) of a day key. */
export function monthOf(day: DayKey): [number, number] {
  const [y, m] = dayParts(day) ?? [1970, 1];
  return [y, m];
}
