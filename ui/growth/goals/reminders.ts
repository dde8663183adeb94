// Daily-goal reminders: once a day per goal, at or after its time, only while the goal is
// due and not done. A reminder more than two hours late (the app was closed) is recorded
// without being shown.
import { atTime, timeOfDay, todayKey } from '../../data/model/dates';
import type { DailyGoal, GoalCheck } from '../../data/records';
import { countOn, goalCountMap, goalDueOn } from './rules';

const LATE_MS = 7_200_000;

export interface GoalAlert {
  title: string;
  body: string;
}

/** The reminders due at `now`, and the record (goal id → day handled) to keep. */
export function goalReminders(
  goals: readonly DailyGoal[],
  checks: readonly GoalCheck[],
  reminded: Readonly<Record<string, string>>,
  now: Date,
): { reminded: Record<string, string>; alerts: GoalAlert[] } {
  const today = todayKey(now);
  const time = timeOfDay(now);
  const counts = goalCountMap(checks);
  const next = { ...reminded };
  const alerts: GoalAlert[] = [];
  for (const goal of goals) {
    if (goal.archived || !goal.remindAt || !goalDueOn(goal, today)) continue;
    if (next[goal.id] === today || goal.remindAt > time) continue;
    next[goal.id] = today;
    const count = countOn(counts, goal.id, today);
    const late = now.getTime() - atTime(today, goal.remindAt).getTime();
    if (count >= goal.target || late >= LATE_MS) continue;
    alerts.push({
      title: 'Daily goal',
      body: goal.kind === 'count' ? `${goal.title}: ${count} of ${goal.target} so far` : goal.title,
    });
  }
  return { reminded: next, alerts };
}
