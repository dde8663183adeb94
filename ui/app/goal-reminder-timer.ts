// Runs the daily-goal reminders on the app's goal book: the first check 4 s after start,
// then every 30 s. The record of handled days lives in local storage.
import { KEYS, local, writeJson } from '../data/storage';
import type { GoalBook } from '../data/records';
import {
  CHECK_EVERY_MS,
  FIRST_CHECK_MS,
  goalReminders,
  type GoalAlert,
} from '../growth/goals/reminders';

export function startGoalReminders(
  book: () => GoalBook,
  raise: (alert: GoalAlert) => void,
): () => void {
  const check = () => {
    const before = local.goalReminded();
    const { goals, checks } = book();
    const { reminded, alerts } = goalReminders(goals, checks, before, new Date());
    if (Object.keys(reminded).length !== Object.keys(before).length || alerts.length > 0) {
      writeJson(KEYS.goalReminded, reminded);
    }
    for (const alert of alerts) raise(alert);
  };
  let every: ReturnType<typeof setInterval> | undefined;
  const first = setTimeout(() => {
    check();
    every = setInterval(check, CHECK_EVERY_MS);
  }, FIRST_CHECK_MS);
  return () => {
    clearTimeout(first);
    clearInterval(every);
  };
}
