import { describe, expect, it } from 'vitest';
import { sortTasks, type OrderMode } from './sort';

interface Row {
  id: string;
  priority: number;
  dueDate: string | null;
  createdAt: string;
  position?: number;
}

const row = (id: string, fields: Partial<Row> = {}): Row => ({
  id,
  priority: 4,
  dueDate: null,
  createdAt: '2026-01-01T09:00:00.000Z',
  ...fields,
});

describe('sortTasks', () => {
  const cases: [string, OrderMode, Row[], string[]][] = [
    [
      'priority ascending, 4 last',
      'priority',
      [
        row('p4'),
        row('p2', { priority: 2 }),
        row('p1', { priority: 1 }),
        row('p3', { priority: 3 }),
      ],
      ['p1', 'p2', 'p3', 'p4'],
    ],
    [
      'equal priority: a due date first, then the earlier day, then the older task',
      'priority',
      [
        row('none', { createdAt: '2025-01-01T00:00:00.000Z' }),
        row('late', { dueDate: '2026-03-10' }),
        row('newer', { dueDate: '2026-03-01', createdAt: '2026-02-02T00:00:00.000Z' }),
        row('older', { dueDate: '2026-03-01', createdAt: '2026-02-01T00:00:00.000Z' }),
      ],
      ['older', 'newer', 'late', 'none'],
    ],
    [
      'priority beats an earlier due date',
      'priority',
      [row('soon', { priority: 3, dueDate: '2026-01-01' }), row('urgent', { priority: 1 })],
      ['urgent', 'soon'],
    ],
    [
      'manual: position ascending, fractions and negatives included',
      'manual',
      [
        row('b', { position: 2048, priority: 1 }),
        row('a', { position: -1024 }),
        row('mid', { position: 1536.5 }),
      ],
      ['a', 'mid', 'b'],
    ],
    [
      'manual: a missing position counts as 0',
      'manual',
      [row('one', { position: 1 }), row('missing'), row('neg', { position: -1 })],
      ['neg', 'missing', 'one'],
    ],
    [
      'manual: equal positions fall back to the priority order',
      'manual',
      [
        row('p4', { position: 5 }),
        row('p2late', { position: 5, priority: 2, dueDate: '2026-05-02' }),
        row('p2soon', { position: 5, priority: 2, dueDate: '2026-05-01' }),
        row('unset', { priority: 1 }),
      ],
      ['unset', 'p2soon', 'p2late', 'p4'],
    ],
  ];

  it.each(cases)('%s', (_name, mode, tasks, expected) => {
    expect(sortTasks(tasks, mode).map((t) => t.id)).toEqual(expected);
  });

  it('leaves the given list in its order', () => {
    const tasks = [row('b', { priority: 2 }), row('a', { priority: 1 })];
    sortTasks(tasks, 'priority');
    expect(tasks.map((t) => t.id)).toEqual(['b', 'a']);
  });
});
