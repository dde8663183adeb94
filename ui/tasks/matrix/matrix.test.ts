import { describe, expect, it } from 'vitest';
import { makeTask } from '../../data/model/test-records';
import { boxOf, matrixBoxes, rowAction, type BoxId } from './matrix';

const TODAY = '2026-03-10';

describe('priority matrix', () => {
  // priority, due date → box and the row action offered there
  const cases: [number, string | null, BoxId, string | undefined][] = [
    [2, '2026-03-11', 'now', undefined],
    [1, '2026-03-09', 'now', 'To today'],
    [1, TODAY, 'now', undefined],
    [2, '2026-03-12', 'schedule', 'Do today'],
    [1, null, 'schedule', 'Do today'],
    [3, '2026-03-01', 'quick', undefined],
    [4, '2026-03-01', 'quick', 'Make important'],
    [4, '2026-03-11', 'quick', 'Make important'],
    [3, '2026-03-12', 'later', undefined],
    [4, null, 'later', undefined],
  ];
  it.each(cases)('priority %i due %s is in %s with %s', (priority, dueDate, box, action) => {
    const task = makeTask({ priority, dueDate });
    expect(boxOf(task, TODAY)).toBe(box);
    expect(rowAction(box, task, TODAY)?.label).toBe(action);
  });

  it('each fix moves its task to "Do now"', () => {
    for (const [priority, dueDate] of [
      [1, '2026-03-09'],
      [2, '2026-03-20'],
      [4, '2026-03-11'],
    ] as const) {
      const task = makeTask({ priority, dueDate });
      const box = boxOf(task, TODAY);
      const fixed = { ...task, ...rowAction(box, task, TODAY)!.patch };
      expect(boxOf(fixed, TODAY)).toBe('now');
    }
  });

  it('keeps open top-level tasks only, ordered by due date (no date last), then priority', () => {
    const boxes = matrixBoxes(
      [
        makeTask({ id: 'b', priority: 2 }),
        makeTask({ id: 'a', priority: 1, dueDate: '2026-03-20' }),
        makeTask({ id: 'c', priority: 1 }),
        makeTask({ id: 'd', priority: 2, dueDate: '2026-03-15' }),
        makeTask({ id: 'e', priority: 1, dueDate: '2026-03-15' }),
        makeTask({ id: 'done', priority: 1, completedAt: '2026-03-09T10:00:00.000Z' }),
        makeTask({ id: 'sub', priority: 1, parentId: 'a' }),
      ],
      TODAY,
    );
    expect(boxes.map((b) => b.title)).toEqual(['Do now', 'Schedule', 'Quick wins', 'Later']);
    expect(boxes[1]!.tasks.map((t) => t.id)).toEqual(['e', 'd', 'a', 'c', 'b']);
    expect(boxes.map((b) => b.tasks.length)).toEqual([0, 5, 0, 0]);
  });
});
