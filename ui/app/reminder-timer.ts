// The reminder timers of AppRoot: task, daily-goal and practice reminders run once
// 4 s after start and then every 30 s. What each has already announced is kept in
// local storage, read and written whole within one run.
import type { GoalBook, Task } from '../data/records';
import { KEYS, local, pageStorage, writeJson, writeText } from '../data/storage';
import { goalReminders } from '../growth/goals/reminders';
import { PRACTICE_ALERT, practiceReminder } from '../growth/practice/reminder';
import { taskReminders } from '../tasks/reminders';
import type { Alert } from './alerts';

export const FIRST_CHECK_MS = 4_000;
export const CHECK_EVERY_MS = 30_000;

/** Runs `run` 4 s after start and every 30 s from start; the result stops both. */
export function startReminderTimer(run: () => void): () => void {
  const first = setTimeout(run, FIRST_CHECK_MS);
  const every = setInterval(run, CHECK_EVERY_MS);
  return () => {
    clearTimeout(first);
    clearInterval(every);
  };
}

export interface ReminderInput {
  now: Date;
  /** The known tasks, or undefined where the interface times no task reminders. */
  tasks: readonly Task[] | undefined;
  goals: GoalBook;
  /** The practice's reminder time when it can remind. */
  practiceAt: string | undefined;
}

/** One run: task reminders, then goal reminders, then the practice reminder. */
export function runReminders(
  input: ReminderInput,
  raise: (alert: Alert) => void,
  storage = pageStorage(),
): void {
  const alerts: Alert[] = [];
  if (input.tasks) {
    const due = taskReminders(input.tasks, local.reminded(storage), input.now);
    if (due.alerts.length > 0) writeJson(KEYS.reminded, due.reminded, storage);
    alerts.push(...due.alerts);
  }

  const before = local.goalReminded(storage);
  const goals = goalReminders(input.goals.goals, input.goals.checks, before, input.now);
  // A goal recorded without an alert (done already, or too late) is written too, so
  // it stays quiet for the rest of the day.
  if (JSON.stringify(goals.reminded) !== JSON.stringify(before)) {
    writeJson(KEYS.goalReminded, goals.reminded, storage);
  }
  alerts.push(...goals.alerts);

  const practice = practiceReminder(input.practiceAt, local.loaReminded(storage), input.now);
  if (practice.day) writeText(KEYS.loaReminded, practice.day, storage);
  if (practice.announce) alerts.push({ ...PRACTICE_ALERT });

  for (const alert of alerts) raise(alert);
}
