// The daily-goal rules: a goal's state on a day, its streaks and rate, the day's
// summary and the perfect days. Pure functions over day keys (YYYY-MM-DD), which
// compare as text and step by calendar days, so clock changes never shift a day.
import { addDays, formatTime, todayKey, weekday } from '../../data/model/dates';
import type { DailyGoal, GoalCheck } from '../../data/records';

export const EVERY_DAY = 127;
export const WEEKDAYS = 31;
export const WEEKENDS = 96;
export const SHORT_DAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'] as const;

/** How far back the streaks look. */
const STREAK_REACH = 400;
/** The days the perfect-day count covers, today included. */
const PERFECT_SPAN = 30;

export type GoalDayState = 'done' | 'partial' | 'open' | 'missed' | 'before' | 'rest';

export interface GoalDay {
  day: string;
  state: GoalDayState;
  count: number;
}

export interface GoalStats {
  countToday: number;
  doneToday: boolean;
  streak: number;
  best: number;
  /** done ÷ (done + missed) over `history`, null when both are 0. */
  rate: number | null;
  /** The states of the last span days, oldest first, ending with today. */
  history: GoalDay[];
}

/** Counts by goal and day; a missing pair reads as 0. */
export type GoalCounts = ReadonlyMap<string, number>;

const pairKey = (goalId: string, day: string) => `${goalId}\u0000${day}`;

export function goalCountMap(checks: readonly GoalCheck[]): GoalCounts {
  const map = new Map<string, number>();
  for (const c of checks) map.set(pairKey(c.goalId, c.day), c.count);
  return map;
}

export function countOn(counts: GoalCounts, goalId: string, day: string): number {
  return counts.get(pairKey(goalId, day)) ?? 0;
}

/** The weekday's bit: bit 0 Monday to bit 6 Sunday. */
export function dayBit(day: string): number {
  return 1 << ((weekday(day) + 6) % 7);
}

export function goalDueOn(goal: Pick<DailyGoal, 'days'>, day: string): boolean {
  return (goal.days & dayBit(day)) !== 0;
}

/** The local day the goal was made on. */
export function goalStartDay(goal: Pick<DailyGoal, 'createdAt'>): string {
  return todayKey(new Date(goal.createdAt));
}

export function goalDayState(
  goal: DailyGoal,
  counts: GoalCounts,
  day: string,
  today: string,
): GoalDay {
  const count = countOn(counts, goal.id, day);
  let state: GoalDayState;
  if (count >= goal.target) state = 'done';
  else if (!goalDueOn(goal, day)) state = 'rest';
  else if (day >= today) state = day === today && count > 0 ? 'partial' : 'open';
  else state = day < goalStartDay(goal) ? 'before' : 'missed';
  return { day, state, count };
}

/** Today's done counts 1; going back, done adds 1, missed or before ends, rest passes. */
function currentStreak(goal: DailyGoal, counts: GoalCounts, today: string): number {
  let streak = goalDayState(goal, counts, today, today).state === 'done' ? 1 : 0;
  for (let back = 1; back <= STREAK_REACH; back++) {
    const { state } = goalDayState(goal, counts, addDays(today, -back), today);
    if (state === 'done') streak++;
    else if (state === 'missed' || state === 'before') break;
  }
  return streak;
}

function bestStreak(goal: DailyGoal, counts: GoalCounts, today: string): number {
  let run = 0;
  let best = 0;
  for (let back = STREAK_REACH; back >= 0; back--) {
    const { state } = goalDayState(goal, counts, addDays(today, -back), today);
    if (state === 'done') best = Math.max(best, ++run);
    else if (state === 'missed') run = 0;
  }
  return best;
}

export function goalStats(
  goal: DailyGoal,
  counts: GoalCounts,
  today: string,
  span = 30,
): GoalStats {
  const history: GoalDay[] = [];
  for (let back = span - 1; back >= 0; back--) {
    history.push(goalDayState(goal, counts, addDays(today, -back), today));
  }
  const done = history.filter((d) => d.state === 'done').length;
  const missed = history.filter((d) => d.state === 'missed').length;
  const todayState = goalDayState(goal, counts, today, today);
  return {
    countToday: todayState.count,
    doneToday: todayState.state === 'done',
    streak: currentStreak(goal, counts, today),
    best: bestStreak(goal, counts, today),
    rate: done + missed === 0 ? null : done / (done + missed),
    history,
  };
}

/** The goals not archived, by position, then by creation. */
export function activeGoals(goals: readonly DailyGoal[]): DailyGoal[] {
  return goals
    .filter((g) => !g.archived)
    .sort((a, b) => a.position - b.position || a.createdAt.localeCompare(b.createdAt));
}

/** The active goals due on a day and those of them done; start days are not considered. */
export function goalsOnDay(
  goals: readonly DailyGoal[],
  counts: GoalCounts,
  day: string,
): { due: DailyGoal[]; done: DailyGoal[] } {
  const due = activeGoals(goals).filter((g) => goalDueOn(g, day));
  const done = due.filter((g) => countOn(counts, g.id, day) >= g.target);
  return { due, done };
}

/** Days of the last 30 on which at least one started, due, active goal existed and all were done. */
export function perfectDayCount(
  goals: readonly DailyGoal[],
  counts: GoalCounts,
  today: string,
): number {
  const active = activeGoals(goals);
  let perfect = 0;
  for (let back = 0; back < PERFECT_SPAN; back++) {
    const day = addDays(today, -back);
    const due = active.filter((g) => goalDueOn(g, day) && goalStartDay(g) <= day);
    if (due.length > 0 && due.every((g) => countOn(counts, g.id, day) >= g.target)) perfect++;
  }
  return perfect;
}

export function goalDaysText(days: number): string {
  if (days === EVERY_DAY) return 'Every day';
  if (days === WEEKDAYS) return 'Weekdays';
  if (days === WEEKENDS) return 'Weekends';
  return SHORT_DAYS.filter((_, bit) => (days & (1 << bit)) !== 0).join(', ');
}

/** A reminder time (HH:MM) as the person's locale writes it. */
export function goalTimeText(time: string): string {
  return formatTime(time);
}
