import { describe, expect, it } from 'vitest';
import type { DailyGoal, GoalCheck } from '../../data/records';
import { goalReminders } from './reminders';

const goal = (over: Partial<DailyGoal>): DailyGoal => ({
  id: 'g',
  title: 'Read',
  kind: 'check',
  target: 1,
  days: 127,
  remindAt: '07:00',
  position: 1,
  archived: false,
  createdAt: '2026-03-02T14:00:00.000Z',
  updatedAt: '2026-03-02T14:00:00.000Z',
  ...over,
});

describe('goalReminders', () => {
  // Thursday 5 March 2026, local time.
  const at = (h: number, m = 0) => new Date(2026, 2, 5, h, m);
  const water = goal({
    id: 'w',
    title: 'Drink water',
    kind: 'count',
    target: 8,
    remindAt: '09:00',
  });
  const checks: GoalCheck[] = [{ goalId: 'w', day: '2026-03-05', count: 3 }];

  it('announces a due goal once, with its count, and records the day', () => {
    const first = goalReminders([water], checks, {}, at(9, 0));
    expect(first.alerts).toEqual([{ title: 'Daily goal', body: 'Drink water: 3 of 8 so far' }]);
    expect(first.reminded).toEqual({ w: '2026-03-05' });
    expect(goalReminders([water], checks, first.reminded, at(9, 30)).alerts).toEqual([]);
  });

  it.each([
    ['before its time', goal({}), [], at(6, 59), [], {}],
    ['a check goal by its title', goal({}), [], at(7, 1), ['Read'], { g: '2026-03-05' }],
    [
      'done already: recorded, not announced',
      goal({}),
      [{ goalId: 'g', day: '2026-03-05', count: 1 }],
      at(7, 1),
      [],
      { g: '2026-03-05' },
    ],
    ['two hours late: recorded, not announced', goal({}), [], at(9, 0), [], { g: '2026-03-05' }],
    ['a rest day (weekends only)', goal({ days: 96 }), [], at(8), [], {}],
    ['archived', goal({ archived: true }), [], at(8), [], {}],
    ['without a time', goal({ remindAt: null }), [], at(8), [], {}],
  ])('%s', (_, g, c, now, bodies, reminded) => {
    const r = goalReminders([g], c, {}, now);
    expect(r.alerts.map((a) => a.body)).toEqual(bodies);
    expect(r.reminded).toEqual(reminded);
  });

  it('asks again the next day', () => {
    const r = goalReminders([goal({})], [], { g: '2026-03-04' }, at(7, 30));
    expect(r.alerts).toHaveLength(1);
  });
});
