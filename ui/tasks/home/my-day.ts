// What My day shows, worked out from the top-level tasks and today: the membership
// sets, the week's bars, the header's words, the focus line, the wrap-up card and the
// top three. Everything here is pure so the rules can be checked without a page.
import type { DayKey, Task } from '../../data/records';
import { addDays, todayKey } from '../../data/model/dates';
import { dayLoad, isOpen } from '../../data/model/open-tasks';

const s = (n: number) => (n === 1 ? '' : 's');

/** Whether a task was completed on a local day. */
export const completedOn = (t: Task, day: DayKey) =>
  !!t.completedAt && todayKey(new Date(t.completedAt)) === day;

export interface MyDaySets {
  overdue: Task[];
  today: Task[];
  completedToday: Task[];
  /** The next three days that have open tasks, in order. */
  comingUp: { day: DayKey; tasks: Task[] }[];
  toGo: number;
  dayTotal: number;
}

export function myDaySets(tasks: readonly Task[], today: DayKey): MyDaySets {
  const open = tasks.filter(isOpen);
  const overdue = open.filter((t) => !!t.dueDate && t.dueDate < today);
  const due = open.filter((t) => t.dueDate === today);
  const completedToday = tasks.filter((t) => completedOn(t, today));
  const comingUp = [1, 2, 3]
    .map((n) => addDays(today, n))
    .map((day) => ({ day, tasks: open.filter((t) => t.dueDate === day) }))
    .filter((d) => d.tasks.length > 0);
  const toGo = overdue.length + due.length;
  return {
    overdue,
    today: due,
    completedToday,
    comingUp,
    toGo,
    dayTotal: toGo + completedToday.length,
  };
}

export function greeting(hour: number): string {
  if (hour < 5) return 'Good evening';
  if (hour < 12) return 'Good morning';
  if (hour < 18) return 'Good afternoon';
  return 'Good evening';
}

/** The first word of a user's name, or '' when there is none. */
export function firstName(name: string | null | undefined): string {
  return name?.trim().split(/\s+/)[0] ?? '';
}

export function statusLine(sets: MyDaySets, goalsLeft = 0): string {
  let text: string;
  if (sets.dayTotal === 0) text = 'Nothing due today. Plan something or enjoy the calm.';
  else if (sets.toGo === 0) text = 'Everything for today is done. Nice work.';
  else {
    const k = sets.overdue.length;
    text = `${sets.toGo} task${s(sets.toGo)} to go${k > 0 ? `, ${k} overdue` : ''}.`;
  }
  if (goalsLeft > 0) text += ` ${goalsLeft} daily goal${s(goalsLeft)} left.`;
  return text;
}

export function focusLine(sets: MyDaySets, dailyGoal: number): string {
  const done = sets.completedToday.length;
  const k = sets.overdue.length;
  if (done >= dailyGoal) return 'Goal reached. Anything else is a bonus.';
  if (k === 1) return 'Start with the 1 overdue task, or move it to today.';
  if (k > 1) return `Start with the ${k} overdue tasks, or move them to today.`;
  if (sets.today.length > 0) return `${dailyGoal - done} more to hit your goal. You've got this.`;
  return 'A clear day. Pull something forward from Coming up.';
}

export type BarTone = 'today' | 'some' | 'empty' | 'over';

export interface WeekBar {
  day: DayKey;
  count: number;
  /** Pixels. */
  height: number;
  tone: BarTone;
}

/** The overview's seven bars from today. */
export function weekBars(tasks: readonly Task[], today: DayKey, dailyGoal: number): WeekBar[] {
  const days = [0, 1, 2, 3, 4, 5, 6].map((n) => addDays(today, n));
  const counts = days.map((day) => dayLoad(tasks, day, today).length);
  const scale = Math.max(dailyGoal, ...counts);
  return days.map((day, i) => {
    const count = counts[i]!;
    const tone: BarTone =
      count > dailyGoal ? 'over' : i === 0 ? 'today' : count > 0 ? 'some' : 'empty';
    return { day, count, height: count === 0 ? 4 : Math.max(6, (count / scale) * 30), tone };
  });
}

export function wrapUpLines(sets: MyDaySets): [string, string] {
  const done = sets.completedToday.length;
  const first =
    (done > 0 ? `You finished ${done} task${s(done)} today.` : 'Time to wrap up the day.') +
    (sets.toGo > 0 ? ` ${sets.toGo} still open.` : " Everything's done.");
  const second =
    sets.toGo > 0
      ? 'Move what’s left to tomorrow and start fresh, or keep going.'
      : 'Switch off. Tomorrow’s list is ready when you are.';
  return [first, second];
}

// ——— Top three ———

/** The pinned ids, only while they were chosen today; a new day starts with none. */
export function pinnedIds(top3: { day: string; ids: string[] } | undefined, today: DayKey) {
  return top3 && top3.day === today ? [...top3.ids] : [];
}

/** Up to eight tasks to pin: overdue, then due today, then undated or later; pinned left out. */
export function top3Candidates(
  tasks: readonly Task[],
  today: DayKey,
  pinned: readonly string[],
): Task[] {
  const open = tasks.filter((t) => isOpen(t) && !pinned.includes(t.id));
  const overdue = open
    .filter((t) => !!t.dueDate && t.dueDate < today)
    .sort((a, b) => a.dueDate!.localeCompare(b.dueDate!));
  const due = open.filter((t) => t.dueDate === today);
  const rest = open.filter((t) => !t.dueDate || t.dueDate > today);
  return [...overdue, ...due, ...rest].slice(0, 8);
}

/** The ids after pinning one more; never more than three. */
export function pinTask(ids: readonly string[], id: string): string[] {
  return [...ids.filter((x) => x !== id), id].slice(0, 3);
}
