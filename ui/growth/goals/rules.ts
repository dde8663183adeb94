// The daily-goal rules: a goal's state on a day, its streaks and rate, the day's
// summary and the perfect days. Pure functions over day keys (YYYY-MM-DD), which
// compare as text and step by calendar days, so clock changes never shift a day.
import { addDays, formatTime } from '../../data/model/dates';
import {
  activeGoals,
  countOn,
  goalDueOn,
  goalStartDay,
  perfectDaysAmong,
  type GoalCounts,
} from '../../data/model/goal-schedule';
import type { DailyGoal } from '../../data/records';

// The schedule rules live with the data model so the weekly review reads goals alike.
export {
  activeGoals,
  countOn,
  dayBit,
  goalCountMap,
  goalDueOn,
  goalScheduledOn,
  goalStartDay,
  type GoalCounts,
} from '../../data/model/goal-schedule';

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
  const days = Array.from({ length: PERFECT_SPAN }, (_, back) => addDays(today, -back));
  return perfectDaysAmong(goals, counts, days);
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
