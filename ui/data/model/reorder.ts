// Manual order inside a list: positions with gaps of 1024, so that a move usually
// saves only the moved task.
import type { Task } from '../records';

export const POSITION_GAP = 1024;

export interface PositionChange {
  id: string;
  position: number;
}

/**
 * The positions that change when a task of an ordered list moves to a target index,
 * or undefined when nothing changes.
 */
export function reorderPositions(
  list: readonly Pick<Task, 'id' | 'position'>[],
  taskId: string,
  target: number,
): PositionChange[] | undefined {
  const from = list.findIndex((t) => t.id === taskId);
  if (from < 0) return undefined;
  const rest = list.filter((_, i) => i !== from);
  const wanted = target > from ? target - 1 : target;
  const at = Math.min(Math.max(0, Math.trunc(wanted)), rest.length);
  if (at === from) return undefined;
  const moved = list[from]!;
  const order = [...rest.slice(0, at), moved, ...rest.slice(at)];

  const pos = (t: Pick<Task, 'position'>) => t.position ?? 0;
  const distinct = new Set(list.map(pos)).size === list.length;
  const before = order[at - 1];
  const after = order[at + 1];
  if (distinct) {
    if (!before && after) return [{ id: moved.id, position: pos(after) - POSITION_GAP }];
    if (before && !after) return [{ id: moved.id, position: pos(before) + POSITION_GAP }];
    if (before && after && pos(after) - pos(before) > 0.000001) {
      return [{ id: moved.id, position: (pos(before) + pos(after)) / 2 }];
    }
  }
  const changes: PositionChange[] = [];
  order.forEach((t, i) => {
    const position = (i + 1) * POSITION_GAP;
    if (t.position !== position) changes.push({ id: t.id, position });
  });
  return changes;
}
