// Sub-task counts for every parent at once. Rows asking one by one would each walk the
// whole task list, which a long list cannot afford; the index is built once per loaded
// list (every reload replaces the array).
import type { Task } from '../../data/records';

export interface SubtaskCount {
  done: number;
  total: number;
}

const cache = new WeakMap<readonly Task[], Map<string, SubtaskCount>>();

export function subtaskCounts(tasks: readonly Task[]): Map<string, SubtaskCount> {
  let counts = cache.get(tasks);
  if (counts) return counts;
  counts = new Map();
  for (const task of tasks) {
    if (!task.parentId) continue;
    const count = counts.get(task.parentId) ?? { done: 0, total: 0 };
    count.total++;
    if (task.completedAt) count.done++;
    counts.set(task.parentId, count);
  }
  cache.set(tasks, counts);
  return counts;
}
