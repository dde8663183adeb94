// The task editor's cross-field rules and the labels text field, kept pure so the
// panel and the "New task" sheet agree.
import type { DayKey, Task, TaskPatch } from '../../data/records';
import { reminderAt } from '../../data/model/repeat';

/** "#calls, @home, ," → ["calls", "home"]: split at commas, one leading @ or # dropped. */
export function parseLabels(text: string): string[] {
  return text
    .split(',')
    .map((part) => part.trim().replace(/^[@#]/, '').trim())
    .filter((part) => part !== '');
}

export function sameLabels(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((label, i) => label === b[i]);
}

/** A new due date; an existing start date later than it (or with none) follows it. */
export function duePatch(task: Pick<Task, 'startDate'>, due: DayKey | null): TaskPatch {
  const patch: TaskPatch = { dueDate: due };
  if (task.startDate && (due === null || due < task.startDate)) patch.startDate = due;
  return patch;
}

/** A new start date; a missing or earlier due date moves to the same day. */
export function startPatch(task: Pick<Task, 'dueDate'>, start: DayKey | null): TaskPatch {
  const patch: TaskPatch = { startDate: start };
  if (start && (!task.dueDate || task.dueDate < start)) patch.dueDate = start;
  return patch;
}

/** A new repeat rule: due today when undated, and the rule's reminder when it has a time. */
export function repeatPatch(
  task: Pick<Task, 'dueDate'>,
  rule: string | null,
  today: DayKey,
): TaskPatch {
  const patch: TaskPatch = { recurrence: rule };
  if (!rule) return patch;
  const due = task.dueDate ?? today;
  if (!task.dueDate) patch.dueDate = due;
  const at = reminderAt(rule, due);
  if (at) patch.remindAt = at;
  return patch;
}
