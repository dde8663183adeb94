// Task reminders timed by the interface (local back ends; with an account the server
// sends them). A reminder is announced once per `remindAt` value, so moving the time
// makes it due again. One missed by a day or more (the computer was off) stays quiet
// and unrecorded.
import type { Task } from '../data/records';

const WINDOW_MS = 86_400_000;

export interface TaskAlert {
  title: string;
  body: string;
  taskId: string;
}

/** The reminders due at `now`, and the record (task id → `remindAt` shown) to keep. */
export function taskReminders(
  tasks: readonly Task[],
  reminded: Readonly<Record<string, string>>,
  now: Date,
): { reminded: Record<string, string>; alerts: TaskAlert[] } {
  const next = { ...reminded };
  const alerts: TaskAlert[] = [];
  for (const task of tasks) {
    const at = task.remindAt;
    if (!at || task.completedAt || next[task.id] === at) continue;
    const late = now.getTime() - Date.parse(at);
    if (!(late >= 0 && late < WINDOW_MS)) continue;
    alerts.push({ title: 'Reminder', body: task.title, taskId: task.id });
    next[task.id] = at;
  }
  return { reminded: next, alerts };
}
