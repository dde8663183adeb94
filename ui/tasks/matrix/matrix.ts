// The priority matrix's rules: which box an open task falls in, the boxes' order and
// texts, the order inside a box and the one-click fix each box offers.
import { addDays } from '../../data/model/dates';
import type { DayKey, Task, TaskPatch } from '../../data/records';

export type BoxId = 'now' | 'schedule' | 'quick' | 'later';

export interface MatrixBox {
  id: BoxId;
  title: string;
  hint: string;
  empty: string;
  tasks: Task[];
}

const BOXES: readonly Omit<MatrixBox, 'tasks'>[] = [
  {
    id: 'now',
    title: 'Do now',
    hint: 'Important and due by tomorrow',
    empty: 'Nothing on fire. Nice.',
  },
  {
    id: 'schedule',
    title: 'Schedule',
    hint: 'Important, not pressing yet: give it a day',
    empty: 'Empty',
  },
  {
    id: 'quick',
    title: 'Quick wins',
    hint: 'Due soon but lower priority: keep them short',
    empty: 'Empty',
  },
  { id: 'later', title: 'Later', hint: 'Neither: someday, or let it go', empty: 'Empty' },
];

/** How many rows a box shows until "Show all". */
export const BOX_ROWS = 8;

export const important = (task: Task) => task.priority === 1 || task.priority === 2;

/** Due on or before tomorrow, overdue included. */
export const urgent = (task: Task, today: DayKey) =>
  !!task.dueDate && task.dueDate <= addDays(today, 1);

export function boxOf(task: Task, today: DayKey): BoxId {
  const i = important(task);
  const u = urgent(task, today);
  return i ? (u ? 'now' : 'schedule') : u ? 'quick' : 'later';
}

/** By due date (no date last), then priority. */
function byDueThenPriority(a: Task, b: Task): number {
  if (a.dueDate !== b.dueDate) {
    if (!a.dueDate) return 1;
    if (!b.dueDate) return -1;
    return a.dueDate < b.dueDate ? -1 : 1;
  }
  return a.priority - b.priority;
}

/** The four boxes of the open top-level tasks, in their order. */
export function matrixBoxes(tasks: readonly Task[], today: DayKey): MatrixBox[] {
  const open = tasks.filter((t) => !t.completedAt && !t.parentId);
  return BOXES.map((box) => ({
    ...box,
    tasks: open.filter((t) => boxOf(t, today) === box.id).sort(byDueThenPriority),
  }));
}

/** The fix a box offers for one of its tasks, or undefined. */
export function rowAction(
  box: BoxId,
  task: Task,
  today: DayKey,
): { label: string; patch: TaskPatch } | undefined {
  switch (box) {
    case 'now':
      return task.dueDate && task.dueDate < today
        ? { label: 'To today', patch: { dueDate: today } }
        : undefined;
    case 'schedule':
      return task.dueDate === today ? undefined : { label: 'Do today', patch: { dueDate: today } };
    case 'quick':
      return task.priority === 4 ? { label: 'Make important', patch: { priority: 2 } } : undefined;
    case 'later':
      return undefined;
  }
}
