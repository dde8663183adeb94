// The weekly review's record and words: the seven days ending today looked back on, the
// seven after today looked ahead to, and the daily goals of the week. Pure over the
// loaded tasks and goal book, so every rule can be checked without a page.
import { addDays, todayKey, weekday } from '../../data/model/dates';
import {
  activeGoals,
  countOn,
  goalCountMap,
  goalScheduledOn,
  perfectDaysAmong,
} from '../../data/model/goal-schedule';
import { isOpen } from '../../data/model/open-tasks';
import type { DailyGoal, DayKey, GoalBook, Task } from '../../data/records';

export interface DayCount {
  day: DayKey;
  count: number;
}

export interface GoalWeek {
  goal: DailyGoal;
  /** Scheduled days of the week whose count reached the target. */
  done: number;
  /** Days of the week the goal was scheduled on and already existed. */
  due: number;
}

export interface WeekReview {
  from: DayKey;
  to: DayKey;
  /** Top-level tasks completed from `from` to `to`, newest completion first. */
  done: Task[];
  /** Top-level tasks completed in the seven days before `from`. */
  previousDone: number;
  byProject: { projectId: string; count: number }[];
  byDay: DayCount[];
  /** Open top-level tasks due before today, by due date, then priority. */
  slipped: Task[];
  /** Open top-level tasks due on each of the seven days after today. */
  next: DayCount[];
  /** Open priority 1 and 2 tasks due within the seven days after today. */
  important: Task[];
  goals: GoalWeek[];
  perfectDays: number;
}

const completionDay = (t: Task) => (t.completedAt ? todayKey(new Date(t.completedAt)) : null);
const week = (first: DayKey) => Array.from({ length: 7 }, (_, i) => addDays(first, i));
const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function weekReview(
  tasks: readonly Task[],
  today: DayKey,
  goalBook?: GoalBook | undefined,
): WeekReview {
  const from = addDays(today, -6);
  const top = tasks.filter((t) => !t.parentId);
  const finished = top.map((t) => ({ task: t, day: completionDay(t) }));

  const done = finished
    .filter(({ day }) => day !== null && day >= from && day <= today)
    .map(({ task }) => task)
    .sort((a, b) => byText(b.completedAt!, a.completedAt!));
  const before = addDays(from, -7);
  const previousDone = finished.filter(
    ({ day }) => day !== null && day >= before && day < from,
  ).length;

  const perProject = new Map<string, number>();
  for (const t of done) perProject.set(t.projectId, (perProject.get(t.projectId) ?? 0) + 1);
  // A stable sort keeps projects of equal counts in the order their newest task was done.
  const byProject = [...perProject]
    .map(([projectId, count]) => ({ projectId, count }))
    .sort((a, b) => b.count - a.count);

  const doneDays = done.map(completionDay);
  const byDay = week(from).map((day) => ({
    day,
    count: doneDays.filter((d) => d === day).length,
  }));

  const open = top.filter(isOpen);
  const slipped = open
    .filter((t) => !!t.dueDate && t.dueDate < today)
    .sort((a, b) => byText(a.dueDate!, b.dueDate!) || a.priority - b.priority);
  const ahead = week(addDays(today, 1));
  const next = ahead.map((day) => ({
    day,
    count: open.filter((t) => t.dueDate === day).length,
  }));
  const last = ahead[6]!;
  const important = open
    .filter((t) => t.priority <= 2 && !!t.dueDate && t.dueDate > today && t.dueDate <= last)
    .sort((a, b) => a.priority - b.priority || byText(a.dueDate!, b.dueDate!));

  const { goals, perfectDays } = goalWeek(goalBook, week(from));
  return {
    from,
    to: today,
    done,
    previousDone,
    byProject,
    byDay,
    slipped,
    next,
    important,
    goals,
    perfectDays,
  };
}

function goalWeek(
  book: GoalBook | undefined,
  days: readonly DayKey[],
): { goals: GoalWeek[]; perfectDays: number } {
  if (!book) return { goals: [], perfectDays: 0 };
  const counts = goalCountMap(book.checks);
  const goals = activeGoals(book.goals).map((goal) => {
    const scheduled = days.filter((day) => goalScheduledOn(goal, day));
    const done = scheduled.filter((day) => countOn(counts, goal.id, day) >= goal.target).length;
    return { goal, done, due: scheduled.length };
  });
  return { goals, perfectDays: perfectDaysAmong(book.goals, counts, days) };
}

// ——— Rescheduling ———

/** The next Monday strictly after a day: one to seven days ahead. */
export function nextMonday(day: DayKey): DayKey {
  return addDays(day, 7 - mondayIndex(day));
}

/** The Monday of the week a day falls in (weeks run Monday to Sunday). */
export function mondayOf(day: DayKey): DayKey {
  return addDays(day, -mondayIndex(day));
}

const mondayIndex = (day: DayKey) => (weekday(day) + 6) % 7;

// ——— The review prompt on My day ———

/**
 * Whether My day offers the review: on Sundays and Mondays, while the view is shown and
 * tasks exist, until this week's review was seen (the later of the two markers).
 */
export function reviewDue(options: {
  today: DayKey;
  viewShown: boolean;
  hasTasks: boolean;
  seen: readonly (string | null | undefined)[];
}): boolean {
  const day = weekday(options.today);
  if ((day !== 0 && day !== 1) || !options.viewShown || !options.hasTasks) return false;
  const marker = options.seen.reduce<string>((a, b) => (b && b > a ? b : a), '');
  return mondayOf(options.today) !== marker;
}

// ——— Words and bars ———

const s = (n: number) => (n === 1 ? '' : 's');

/** The "Done this week" card's comparison with the week before. */
export function doneTrend(
  done: number,
  previous: number,
): { text: string; tone: 'up' | 'down' | 'same' } {
  const d = done - previous;
  if (d > 0) return { text: `${d} more than last week`, tone: 'up' };
  if (d < 0) return { text: `${-d} fewer than last week`, tone: 'down' };
  return { text: 'Same as last week', tone: 'same' };
}

/** The "Daily goals" card: the share of ticks kept and the line below it. */
export function goalsSummary(review: Pick<WeekReview, 'goals' | 'perfectDays'>): {
  percent: string;
  line: string;
} {
  const done = review.goals.reduce((sum, g) => sum + g.done, 0);
  const due = review.goals.reduce((sum, g) => sum + g.due, 0);
  const p = due === 0 ? 0 : Math.round((done / due) * 100);
  const n = review.perfectDays;
  return { percent: `${p}%`, line: `${n} perfect day${s(n)} · ${done} of ${due} ticks` };
}

export type BarTone = 'best' | 'some' | 'empty' | 'over';

export interface Bar extends DayCount {
  /** Pixels. */
  height: number;
  tone: BarTone;
}

const BAR_PX = 80;

/** "Done per day": the best day in full, other days with completions lighter, empty grey. */
export function doneBars(byDay: readonly DayCount[]): Bar[] {
  const top = Math.max(0, ...byDay.map((d) => d.count));
  return byDay.map((d) => ({
    ...d,
    height: top === 0 ? 4 : Math.max(4, (d.count / top) * BAR_PX),
    tone: d.count === 0 ? 'empty' : d.count === top ? 'best' : 'some',
  }));
}

/** "The week ahead": scaled against the daily goal or the busiest day; over the goal is amber. */
export function aheadBars(next: readonly DayCount[], dailyGoal: number): Bar[] {
  const scale = Math.max(dailyGoal, ...next.map((d) => d.count));
  return next.map((d) => ({
    ...d,
    height: scale <= 0 ? 4 : Math.max(4, (d.count / scale) * BAR_PX),
    tone: d.count > dailyGoal ? 'over' : d.count > 0 ? 'some' : 'empty',
  }));
}

export function aheadLine(bars: readonly Bar[], dailyGoal: number): string {
  return bars.some((b) => b.tone === 'over')
    ? `Amber days have more than your daily goal of ${dailyGoal}: move something in Plan.`
    : `No day is over your daily goal of ${dailyGoal}.`;
}
