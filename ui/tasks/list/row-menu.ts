// What the task menu's "Schedule" and "Priority" choices change.
import type { TaskPatch } from '../../data/records';
import { addDays } from '../../data/model/dates';

export const SCHEDULE_CHOICES: readonly (readonly [label: string, days: number | null])[] = [
  ['Today', 0],
  ['Tomorrow', 1],
  ['Next week', 7],
  ['No date', null],
];

export function schedulePatch(days: number | null, today: string): TaskPatch {
  return { dueDate: days === null ? null : addDays(today, days) };
}

export const PRIORITY_CHOICES: readonly (readonly [label: string, priority: number])[] = [
  ['Priority 1', 1],
  ['Priority 2', 2],
  ['Priority 3', 3],
  ['No priority', 4],
];
