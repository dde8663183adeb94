import { describe, expect, it } from 'vitest';
import { makeTask } from '../../data/model/test-records';
import type { DailyGoal, GoalCheck, Task } from '../../data/records';
import {
  aheadBars,
  aheadLine,
  doneBars,
  doneTrend,
  goalsSummary,
  mondayOf,
  nextMonday,
  reviewDue,
  weekReview,
} from './week-review';

// Tests run in America/New_York. Clocks went back at 02:00 on Sunday 2026-11-01, so the
// week below ends on Tuesday 2026-11-03 with its first days on daylight time (UTC-4) and
// its last on standard time (UTC-5). Instants near midnight fall on the local day only
// when read in the offset of their own date.
const TODAY = '2026-11-03';

const done = (id: string, completedAt: string, fields: Partial<Task> = {}) =>
  makeTask({ id, completedAt, ...fields });
const open = (id: string, dueDate: string, priority = 4, fields: Partial<Task> = {}) =>
  makeTask({ id, dueDate, priority, ...fields });

const TASKS: Task[] = [
  done('d1', '2026-11-03T15:00:00.000Z', { projectId: 'work' }),
  done('d2', '2026-11-02T04:30:00.000Z', { projectId: 'home' }), // Sun 1 Nov 23:30 EST
  done('d3', '2026-10-28T04:30:00.000Z', { projectId: 'work', dueDate: '2026-10-25' }), // Wed 00:30 EDT
  done('d4', '2026-11-03T20:00:00.000Z', { projectId: 'work' }),
  done('p1', '2026-10-28T03:30:00.000Z'), // Tue 27 Oct 23:30 EDT: the week before
  done('p2', '2026-10-21T05:00:00.000Z'), // Wed 21 Oct 01:00: the first day of the week before
  done('p3', '2026-10-21T03:00:00.000Z'), // Tue 20 Oct 23:00: older still
  done('sub-done', '2026-11-03T16:00:00.000Z', { parentId: 'd1' }),
  open('s1', '2026-11-01', 2),
  open('s2', '2026-10-30', 4),
  open('s3', '2026-11-01', 1),
  open('sub-late', '2026-10-30', 1, { parentId: 's1' }),
  open('due-today', TODAY, 1),
  open('n1', '2026-11-04', 1),
  open('n2', '2026-11-04', 3),
  open('n7', '2026-11-05', 1),
  open('n3', '2026-11-10', 2),
  open('n4', '2026-11-11', 1),
  done('n6', '2026-11-03T12:00:00.000Z', { dueDate: '2026-11-06', priority: 2 }),
  makeTask({ id: 'undated', priority: 1 }),
];

const goal = (id: string, fields: Partial<DailyGoal>): DailyGoal => ({
  id,
  title: id,
  kind: 'check',
  target: 1,
  days: 127,
  remindAt: null,
  position: 1,
  archived: false,
  createdAt: '2026-10-01T12:00:00.000Z',
  updatedAt: '2026-10-01T12:00:00.000Z',
  ...fields,
});
const ticks = (goalId: string, days: string[], count = 1): GoalCheck[] =>
  days.map((day) => ({ goalId, day, count }));

const GOALS = {
  goals: [
    goal('every day', { position: 2 }),
    // Weekdays, three a day, made on Thursday 29 October at 23:30 EDT (30 October in UTC).
    goal('weekdays', {
      kind: 'count',
      target: 3,
      days: 31,
      position: 1,
      createdAt: '2026-10-30T03:30:00.000Z',
    }),
    goal('archived', { archived: true, position: 0 }),
  ],
  checks: [
    ...ticks('every day', ['2026-10-28', '2026-10-29', '2026-10-31', '2026-11-01']),
    ...ticks('every day', ['2026-11-02', '2026-11-03']),
    ...ticks('weekdays', ['2026-10-28', '2026-10-29', '2026-10-31', '2026-11-03'], 3),
    ...ticks('weekdays', ['2026-10-30', '2026-11-02'], 2),
  ],
};

const ids = (tasks: readonly Task[]) => tasks.map((t) => t.id);

describe('weekReview', () => {
  const review = weekReview(TASKS, TODAY, GOALS);

  it('looks back over the seven days ending today, read in local days across the clock change', () => {
    expect([review.from, review.to]).toEqual(['2026-10-28', TODAY]);
    expect(ids(review.done)).toEqual(['d4', 'd1', 'n6', 'd2', 'd3']);
    expect(review.previousDone).toBe(2);
    expect(review.byDay).toEqual([
      { day: '2026-10-28', count: 1 },
      { day: '2026-10-29', count: 0 },
      { day: '2026-10-30', count: 0 },
      { day: '2026-10-31', count: 0 },
      { day: '2026-11-01', count: 1 },
      { day: '2026-11-02', count: 0 },
      { day: '2026-11-03', count: 3 },
    ]);
    expect(review.byProject).toEqual([
      { projectId: 'work', count: 3 },
      { projectId: 'inbox', count: 1 },
      { projectId: 'home', count: 1 },
    ]);
  });

  it('lists what slipped by due date then priority, and what is important by priority then date', () => {
    expect(ids(review.slipped)).toEqual(['s2', 's3', 's1']);
    expect(ids(review.important)).toEqual(['n1', 'n7', 'n3']);
    expect(review.next.map((d) => d.count)).toEqual([2, 1, 0, 0, 0, 0, 1]);
    expect(review.next.map((d) => d.day)).toEqual([
      '2026-11-04',
      '2026-11-05',
      '2026-11-06',
      '2026-11-07',
      '2026-11-08',
      '2026-11-09',
      '2026-11-10',
    ]);
  });

  it('counts a goal only on its own weekdays from the day it was made; archived goals not at all', () => {
    expect(review.goals.map((g) => [g.goal.id, g.done, g.due])).toEqual([
      ['weekdays', 2, 4], // Thu, Fri, Mon, Tue; the Wednesday tick came before it existed
      ['every day', 6, 7],
    ]);
    // Every scheduled goal done: Wed (only the daily one existed), Thu, Sat, Sun, Tue.
    expect(review.perfectDays).toBe(5);
    expect(goalsSummary(review)).toEqual({
      percent: '73%',
      line: '5 perfect days · 8 of 11 ticks',
    });
  });

  it('has empty goals without a goal book and counts nothing of an empty week', () => {
    const empty = weekReview([], TODAY);
    expect([empty.done, empty.goals, empty.perfectDays, empty.previousDone]).toEqual([
      [],
      [],
      0,
      0,
    ]);
    expect(goalsSummary(empty)).toEqual({ percent: '0%', line: '0 perfect days · 0 of 0 ticks' });
  });
});

describe('the week around a day', () => {
  it.each([
    // day, its Monday, the next Monday strictly after it
    ['2026-11-02', '2026-11-02', '2026-11-09'], // a Monday: a week later
    ['2026-11-01', '2026-10-26', '2026-11-02'], // a Sunday: tomorrow
    ['2026-11-03', '2026-11-02', '2026-11-09'],
    ['2026-03-08', '2026-03-02', '2026-03-09'], // the Sunday clocks go forward
    ['2026-12-31', '2026-12-28', '2027-01-04'],
  ])('%s', (day, monday, next) => {
    expect([mondayOf(day), nextMonday(day)]).toEqual([monday, next]);
  });
});

describe('the words and bars', () => {
  it.each([
    [3, 5, '2 fewer than last week', 'down'],
    [5, 3, '2 more than last week', 'up'],
    [4, 4, 'Same as last week', 'same'],
    [1, 0, '1 more than last week', 'up'],
  ])('%i done against %i reads "%s"', (now, before, text, tone) => {
    expect(doneTrend(now, before)).toEqual({ text, tone });
  });

  it('draws done bars against the best day, at least 4 pixels', () => {
    const bars = doneBars([0, 2, 4, 1].map((count, i) => ({ day: `2026-11-0${i + 1}`, count })));
    expect(bars.map((b) => [b.height, b.tone])).toEqual([
      [4, 'empty'],
      [40, 'some'],
      [80, 'best'],
      [20, 'some'],
    ]);
    expect(doneBars([{ day: TODAY, count: 0 }])[0]).toMatchObject({ height: 4, tone: 'empty' });
  });

  it('draws the week ahead against the daily goal or the busiest day, amber over the goal', () => {
    const days = (counts: number[]) =>
      counts.map((count, i) => ({ day: `2026-11-0${i + 4}`, count }));
    const calm = aheadBars(days([0, 2, 5]), 5);
    expect(calm.map((b) => [b.height, b.tone])).toEqual([
      [4, 'empty'],
      [32, 'some'],
      [80, 'some'],
    ]);
    expect(aheadLine(calm, 5)).toBe('No day is over your daily goal of 5.');
    const busy = aheadBars(days([8, 2]), 5);
    expect(busy.map((b) => [b.height, b.tone])).toEqual([
      [80, 'over'],
      [20, 'some'],
    ]);
    expect(aheadLine(busy, 5)).toBe(
      'Amber days have more than your daily goal of 5: move something in Plan.',
    );
  });
});

describe('reviewDue', () => {
  const base = { viewShown: true, hasTasks: true, seen: [] as (string | null)[] };
  it.each([
    ['a Monday never seen', { today: '2026-11-02' }, true],
    ['a Sunday never seen', { today: '2026-11-01' }, true],
    ['a Tuesday never seen', { today: '2026-11-03' }, false],
    ['a Saturday', { today: '2026-10-31' }, false],
    ['seen this week in the settings', { today: '2026-11-02', seen: ['2026-11-02', null] }, false],
    ['seen this week on this device', { today: '2026-11-02', seen: [null, '2026-11-02'] }, false],
    ['seen last week', { today: '2026-11-02', seen: ['2026-10-26', '2026-10-19'] }, true],
    // Sunday's week began on the Monday before; last Monday's mark covers it.
    ['a Sunday seen on its Monday', { today: '2026-11-01', seen: ['2026-10-26'] }, false],
    ['the later marker wins', { today: '2026-11-09', seen: ['2026-11-09', '2026-11-02'] }, false],
    ['the view hidden', { today: '2026-11-02', viewShown: false }, false],
    ['no tasks at all', { today: '2026-11-02', hasTasks: false }, false],
  ])('%s', (_name, over, due) => {
    expect(reviewDue({ ...base, ...over })).toBe(due);
  });
});
