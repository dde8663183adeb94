// Which tasks are still open, and the open ones a day carries: My day and the plan count alike.
import type { DayKey, Task } from '../records';

export const isOpen = (t: Task) => !t.completedAt;

/** Open tasks due on a day; for today the overdue ones count too. */
export function dayLoad(tasks: readonly Task[], day: DayKey, today: DayKey): Task[] {
  return tasks.filter(
    (t) => isOpen(t) && !!t.dueDate && (day === today ? t.dueDate <= today : t.dueDate === day),
  );
}
