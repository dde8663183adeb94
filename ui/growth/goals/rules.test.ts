import { describe, expect, it } from 'vitest';
import type { DailyGoal, GoalCheck } from '../../data/records';
import {
  activeGoals,
  goalCountMap,
  goalDayState,
  goalDaysText,
  goalsOnDay,
  goalStats,
  perfectDayCount,
} from './rules';

// Tests run in America/New_York: clocks went forward on Sunday 2026-03-08 and back on
// Sunday 2026-11-01.
const goal = (over: Partial<DailyGoal> = {}): DailyGoal => ({
  id: 'g',
  title: 'Read',
  kind: 'check',
  target: 1,
  days: 127,
  remindAt: null,
  position: 1,
  archived: false,
  createdAt: '2026-03-02T14:00:00.000Z',
  updatedAt: '2026-03-02T14:00:00.000Z',
  ...over,
});
const checks = (goalId: string, days: string[], count = 1): GoalCheck[] =>
  days.map((day) => ({ goalId, day, count }));

describe('goalDayState', () => {
  const g = goal({ kind: 'count', target: 8, days: 31 });
  const counts = goalCountMap([
    ...checks('g', ['2026-03-03'], 3),
    ...checks('g', ['2026-03-04', '2026-03-07'], 8),
    ...checks('g', ['2026-03-05'], 3),
  ]);
  it.each([
    ['2026-03-04', 'done', 8], // past, reached
    ['2026-03-07', 'done', 8], // a Saturday: done on a rest day is still done
    ['2026-03-05', 'partial', 3], // today with some
    ['2026-03-03', 'missed', 3], // past with some
    ['2026-03-06', 'open', 0], // tomorrow
    ['2026-03-02', 'missed', 0], // the start day itself
    ['2026-03-01', 'rest', 0], // a Sunday before the start: not due at all
    ['2026-02-27', 'before', 0], // a due Friday before the start
    ['2026-03-08', 'rest', 0], // Sunday, not due
  ])('%s is %s', (day, state, count) => {
    expect(goalDayState(g, counts, day, '2026-03-05')).toEqual({ day, state, count });
  });

  it('re-reads past days under a raised target', () => {
    const raised = goal({ kind: 'count', target: 10 });
    const c = goalCountMap(checks('g', ['2026-03-04', '2026-03-05'], 8));
    expect(goalDayState(raised, c, '2026-03-04', '2026-03-05').state).toBe('missed');
    expect(goalDayState(raised, c, '2026-03-05', '2026-03-05').state).toBe('partial');
  });
});

describe('goalStats', () => {
  it('keeps a weekday streak over the weekend and across the change to summer time', () => {
    // Created Monday 2026-03-02, done Monday to Friday, the clock change falls on the Sunday.
    const g = goal({ days: 31 });
    const week = ['2026-03-02', '2026-03-03', '2026-03-04', '2026-03-05', '2026-03-06'];
    const counts = goalCountMap(checks('g', week));
    expect(goalStats(g, counts, '2026-03-07').streak).toBe(5);
    expect(goalStats(g, counts, '2026-03-08').streak).toBe(5);
    expect(goalStats(g, counts, '2026-03-09')).toMatchObject({ streak: 5, doneToday: false });
    const ticked = goalCountMap(checks('g', [...week, '2026-03-09']));
    expect(goalStats(g, ticked, '2026-03-09')).toMatchObject({ streak: 6, best: 6, rate: 1 });
  });

  it('does the same across the change back to winter time', () => {
    const g = goal({ days: 31, createdAt: '2026-10-26T13:00:00.000Z' });
    const week = ['2026-10-26', '2026-10-27', '2026-10-28', '2026-10-29', '2026-10-30'];
    const counts = goalCountMap(checks('g', week));
    expect(goalStats(g, counts, '2026-11-01').streak).toBe(5);
    expect(goalStats(g, counts, '2026-11-02').streak).toBe(5);
    expect(goalStats(g, counts, '2026-11-03').streak).toBe(0); // Monday passed undone
  });

  it('takes the start day in local time', () => {
    // 00:30 on 2026-03-09 in New York, already 04:30 in UTC; the day before is "before".
    const g = goal({ createdAt: '2026-03-09T04:30:00.000Z' });
    const counts = goalCountMap([]);
    expect(goalDayState(g, counts, '2026-03-08', '2026-03-10').state).toBe('before');
    expect(goalDayState(g, counts, '2026-03-09', '2026-03-10').state).toBe('missed');
  });

  it('gives a goal made today a zero streak, no rate, and "before" for yesterday', () => {
    const g = goal({ createdAt: '2026-03-05T15:00:00.000Z' });
    const stats = goalStats(g, goalCountMap([]), '2026-03-05', 7);
    expect(stats).toMatchObject({ streak: 0, best: 0, rate: null, countToday: 0 });
    expect(stats.history.map((d) => d.state)).toEqual([
      'before',
      'before',
      'before',
      'before',
      'before',
      'before',
      'open',
    ]);
    expect(stats.history.at(-1)?.day).toBe('2026-03-05');
  });

  it('counts a tick on a rest day into the streak and keeps the best across a miss', () => {
    const g = goal({ days: 31 });
    // Mon-Fri done, Saturday ticked too, Monday 9 missed, Tue 10 and Wed 11 done.
    const counts = goalCountMap(
      checks('g', [
        '2026-03-02',
        '2026-03-03',
        '2026-03-04',
        '2026-03-05',
        '2026-03-06',
        '2026-03-07',
        '2026-03-10',
        '2026-03-11',
      ]),
    );
    expect(goalStats(g, counts, '2026-03-07').streak).toBe(6);
    const later = goalStats(g, counts, '2026-03-11', 10);
    expect(later).toMatchObject({ streak: 2, best: 6, doneToday: true });
    // Over 10 days (Mar 2-11): 8 done, 1 missed (Mar 9); the start day counts.
    expect(later.rate).toBeCloseTo(8 / 9);
  });

  it('does not break the streak for an unfinished today', () => {
    const g = goal({ kind: 'count', target: 3 });
    const counts = goalCountMap([
      ...checks('g', ['2026-03-03', '2026-03-04'], 3),
      ...checks('g', ['2026-03-05'], 1),
    ]);
    expect(goalStats(g, counts, '2026-03-05')).toMatchObject({
      streak: 2,
      countToday: 1,
      doneToday: false,
    });
  });
});

describe('the day summary and perfect days', () => {
  const a = goal({ id: 'a', position: 2 });
  const b = goal({ id: 'b', position: 1, days: 31 });
  const old = goal({ id: 'old', position: 0, archived: true });
  const late = goal({ id: 'late', position: 3, createdAt: '2026-03-05T15:00:00.000Z' });

  it('orders active goals by position and leaves archived ones out', () => {
    expect(activeGoals([a, old, late, b]).map((g) => g.id)).toEqual(['b', 'a', 'late']);
  });

  it('lists due and done goals of a day, rest-day goals apart', () => {
    const counts = goalCountMap([...checks('a', ['2026-03-07']), ...checks('b', ['2026-03-07'])]);
    const sat = goalsOnDay([a, b, old], counts, '2026-03-07');
    expect(sat.due.map((g) => g.id)).toEqual(['a']);
    expect(sat.done.map((g) => g.id)).toEqual(['a']);
  });

  it('counts the days where every started, due goal was done', () => {
    const counts = goalCountMap([
      ...checks('a', ['2026-03-03', '2026-03-04', '2026-03-05', '2026-03-07']),
      ...checks('b', ['2026-03-03', '2026-03-05']),
    ]);
    // Mar 3: a, b done. Mar 4: b missing. Mar 5: a, b done but "late" started then and is open.
    // Mar 7 (Saturday): only a and late due; late open. So one perfect day.
    expect(perfectDayCount([a, b, old, late], counts, '2026-03-08')).toBe(1);
    expect(perfectDayCount([a, b], counts, '2026-03-08')).toBe(3);
    expect(perfectDayCount([], counts, '2026-03-08')).toBe(0);
  });
});

describe('goalDaysText', () => {
  it.each([
    [127, 'Every day'],
    [31, 'Weekdays'],
    [96, 'Weekends'],
    [0b10101, 'Mon, Wed, Fri'],
    [64, 'Sun'],
    [0b1100001, 'Mon, Sat, Sun'],
  ])('%i reads %s', (days, text) => {
    expect(goalDaysText(days)).toBe(text);
  });
});
