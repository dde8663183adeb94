// The order every task list shows: by priority (the default) or the person's own order.
import type { Task } from '../../data/records';

export type OrderMode = 'priority' | 'manual';

type Sortable = Pick<Task, 'priority' | 'dueDate' | 'createdAt' | 'position'>;

/** Priority first, then the due day (none after every day), then the older task. */
export function byPriority(a: Sortable, b: Sortable): number {
  if (a.priority !== b.priority) return a.priority - b.priority;
  const da = a.dueDate ?? '9999';
  const db = b.dueDate ?? '9999';
  if (da !== db) return da < db ? -1 : 1;
  if (a.createdAt === b.createdAt) return 0;
  return a.createdAt < b.createdAt ? -1 : 1;
}

/** The position (a missing one counts as 0), ties in priority order. */
export function byPosition(a: Sortable, b: Sortable): number {
  const diff = (a.position ?? 0) - (b.position ?? 0);
  return diff !== 0 ? diff : byPriority(a, b);
}

/**
 * A sorted copy; the given list is left as it is. Each task's fields are read once
 * before sorting: loaded tasks are reactive proxies, and reading them inside the
 * comparison would cost a proxy lookup per field per comparison on long lists.
 */
export function sortTasks<T extends Sortable>(tasks: readonly T[], mode: OrderMode): T[] {
  const keyed = tasks.map((task) => ({
    task,
    priority: task.priority,
    dueDate: task.dueDate,
    createdAt: task.createdAt,
    position: task.position,
  }));
  keyed.sort(mode === 'manual' ? byPosition : byPriority);
  return keyed.map((k) => k.task);
}
