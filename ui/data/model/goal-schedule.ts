// When a daily goal counts: the weekdays it repeats on, the day it was made, which goals
// are active, and the counts by goal and day. The goals page and the weekly review both
// read goals through these, so a day counts the same way on each.
import type { DailyGoal, DayKey, GoalCheck } from '../records';
import { todayKey, weekday } from './dates';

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

/** Due on that weekday and already made by then: a day the goal can be kept or missed. */
export function goalScheduledOn(goal: Pick<DailyGoal, 'days' | 'createdAt'>, day: string): boolean {
  return goalDueOn(goal, day) && goalStartDay(goal) <= day;
}

/** The goals not archived, by position, then by creation. */
export function activeGoals(goals: readonly DailyGoal[]): DailyGoal[] {
  return goals
    .filter((g) => !g.archived)
    .sort((a, b) => a.position - b.position || a.createdAt.localeCompare(b.createdAt));
}

/**
 * The days among `days` on which at least one active goal was scheduled and every one
 * scheduled then reached its target.
 */
export function perfectDaysAmong(
  goals: readonly DailyGoal[],
  counts: GoalCounts,
  days: readonly DayKey[],
): number {
  const active = activeGoals(goals);
  return days.filter((day) => {
    const due = active.filter((g) => goalScheduledOn(g, day));
    return due.length > 0 && due.every((g) => countOn(counts, g.id, day) >= g.target);
  }).length;
}
