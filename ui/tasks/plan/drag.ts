// Tasks dragged onto a day: the drag data carries the task id, the drop sets the date.
import type { AppContext } from '../../data/app-context';
import type { DayKey } from '../../data/records';
import { TASK_DRAG_TYPE } from './plan';

/** Whether a drag carries a task; a day target only accepts those. */
export const carriesTask = (event: DragEvent) =>
  !!event.dataTransfer && [...event.dataTransfer.types].includes(TASK_DRAG_TYPE);

/** Puts a task's id on a drag that starts from one of our own chips. */
export function startTaskDrag(event: DragEvent, taskId: string): void {
  if (!event.dataTransfer) return;
  event.dataTransfer.setData(TASK_DRAG_TYPE, taskId);
  event.dataTransfer.effectAllowed = 'move';
}

/** Accepts a task drag over a target; true when it is one. */
export function acceptTask(event: DragEvent): boolean {
  if (!carriesTask(event)) return false;
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
  return true;
}

/** Gives the dropped task the day (null: no date); nothing happens when it already has it. */
export async function dropTask(
  ctx: Pick<AppContext, 'root' | 'actions'>,
  event: DragEvent,
  day: DayKey | null,
): Promise<void> {
  if (!carriesTask(event)) return;
  event.preventDefault();
  const id = event.dataTransfer?.getData(TASK_DRAG_TYPE);
  const task = id ? ctx.root.tasks.find((t) => t.id === id) : undefined;
  if (!task || task.dueDate === day) return;
  await ctx.actions.update(task, { dueDate: day });
}
