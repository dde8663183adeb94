import { describe, expect, it } from 'vitest';
import { makeTask } from '../../data/model/test-records';
import {
  agendaBlock,
  monthGrid,
  shiftMonth,
  tasksOn,
  undated,
  weekdayNames,
  workload,
} from './plan';

const TODAY = '2026-03-10';
const task = makeTask;

describe('month grid', () => {
  it.each([
    // 1 February 2026 is a Sunday.
    [2026, 2, 0, 28, '2026-02-01', '2026-02-28'],
    [2026, 2, 1, 35, '2026-01-26', '2026-03-01'],
    [2026, 8, 1, 42, '2026-07-27', '2026-09-06'],
    [2026, 8, 0, 42, '2026-07-26', '2026-09-05'],
    // March 2026 starts on a Sunday and ends on a Tuesday.
    [2026, 3, 0, 35, '2026-03-01', '2026-04-04'],
  ])('%i-%i with weeks from %i: %i cells from %s to %s', (y, m, start, n, first, last) => {
    const cells = monthGrid(y, m, start);
    expect(cells).toHaveLength(n);
    expect(cells[0]).toBe(first);
    expect(cells.at(-1)).toBe(last);
    // Consecutive days, whole weeks.
    expect(new Set(cells).size).toBe(n);
    expect(n % 7).toBe(0);
  });

  it('steps months across years', () => {
    expect(shiftMonth(2026, 12, 1)).toEqual([2027, 1]);
    expect(shiftMonth(2026, 1, -1)).toEqual([2025, 12]);
  });

  it('names the weekdays from the week start', () => {
    const monday = weekdayNames(1);
    const sunday = weekdayNames(0);
    expect(monday).toHaveLength(7);
    expect(monday[0]).toBe(sunday[1]);
    expect(monday[6]).toBe(sunday[0]);
  });
});

describe('agenda', () => {
  it("puts an overdue task in today's block and workload bar", () => {
    const late = task({ dueDate: '2026-03-09' });
    const due = task({ dueDate: TODAY });
    const thursday = task({ dueDate: '2026-03-12' });
    const done = task({ dueDate: TODAY, completedAt: '2026-03-10T12:00:00.000Z' });
    const loose = task();
    const all = [late, due, thursday, done, loose];
    expect(agendaBlock(all, TODAY, TODAY)).toEqual({ overdue: [late], due: [due] });
    expect(agendaBlock(all, '2026-03-12', TODAY)).toEqual({ overdue: [], due: [thursday] });
    expect(workload(all, TODAY, 5).map((w) => w.count)).toEqual([2, 0, 1, 0, 0, 0, 0]);
    expect(undated(all)).toEqual([loose]);
  });

  it('fills and turns amber above the daily goal', () => {
    const seven = Array.from({ length: 7 }, () => task({ dueDate: '2026-03-11' }));
    const three = Array.from({ length: 3 }, () => task({ dueDate: '2026-03-12' }));
    const five = Array.from({ length: 5 }, () => task({ dueDate: '2026-03-13' }));
    const [today, d1, d2, d3] = workload([...seven, ...three, ...five], TODAY, 5);
    expect(today).toMatchObject({ count: 0, percent: 0, over: false });
    expect(d1).toMatchObject({ count: 7, percent: 100, over: true });
    expect(d2).toMatchObject({ count: 3, percent: 60, over: false });
    expect(d3).toMatchObject({ count: 5, percent: 100, over: false });
  });

  it('orders a day open first, then by priority', () => {
    const p4 = task({ dueDate: TODAY });
    const p1 = task({ dueDate: TODAY, priority: 1 });
    const doneP1 = task({ dueDate: TODAY, priority: 1, completedAt: '2026-03-10T12:00:00.000Z' });
    const p2 = task({ dueDate: TODAY, priority: 2 });
    expect(tasksOn([doneP1, p4, p1, task({ dueDate: '2026-03-11' }), p2], TODAY)).toEqual([
      p1,
      p2,
      p4,
      doneP1,
    ]);
  });
});
