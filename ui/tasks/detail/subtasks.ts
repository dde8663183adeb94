// Sub-tasks show in their manual order: by position, then in the store's order, with
// those never moved (no position) after the moved ones.
import type { Task } from '../../data/records';

export function orderedSubtasks<T extends Pick<Task, 'position'>>(subtasks: readonly T[]): T[] {
  return subtasks
    .map((task, i) => ({ task, i }))
    .sort(
      (a, b) =>
        (a.task.position ?? Number.POSITIVE_INFINITY) -
          (b.task.position ?? Number.POSITIVE_INFINITY) || a.i - b.i,
    )
    .map(({ task }) => task);
}

/** The target index for `ctx.order.move` that moves the item at `from` one step. */
export function stepTarget(from: number, direction: -1 | 1, length: number): number | undefined {
  if (direction < 0) return from > 0 ? from - 1 : undefined;
  // Targets count in the list before the move, so one step down lands before from + 2.
  return from < length - 1 ? from + 2 : undefined;
}
