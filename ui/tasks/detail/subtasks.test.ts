import { describe, expect, it } from 'vitest';
import { reorderPositions } from '../../data/model/reorder';
import { orderedSubtasks, stepTarget } from './subtasks';

describe('sub-task order', () => {
  it('sorts by position, keeps store order for ties and puts unmoved ones last', () => {
    const list = [
      { id: 'a' },
      { id: 'b', position: 2048 },
      { id: 'c', position: 1024 },
      { id: 'd' },
      { id: 'e', position: 1024 },
    ];
    expect(orderedSubtasks(list).map((t) => t.id)).toEqual(['c', 'e', 'b', 'a', 'd']);
  });

  it.each([
    ['down from the top', 0, 1, ['b', 'a', 'c']],
    ['up from the bottom', 2, -1, ['a', 'c', 'b']],
    ['down from the middle', 1, 1, ['a', 'c', 'b']],
  ] as const)('one step %s, through the manual position arithmetic', (_, from, dir, order) => {
    const list = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
    const target = stepTarget(from, dir, list.length)!;
    const changes = reorderPositions(list, list[from]!.id, target)!;
    const moved = list.map((t) => ({
      ...t,
      position: changes.find((c) => c.id === t.id)?.position,
    }));
    expect(orderedSubtasks(moved).map((t) => t.id)).toEqual(order);
  });

  it('does not step past either end', () => {
    expect(stepTarget(0, -1, 3)).toBeUndefined();
    expect(stepTarget(2, 1, 3)).toBeUndefined();
  });
});
