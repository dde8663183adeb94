// The statistics record against hand-worked figures. Vitest runs in America/New_York, so
// instants are written as New York wall-clock times and a late-evening completion falls
// on a different day than in UTC.
import { describe, expect, it } from 'vitest';
import { zonedInstant } from './dates';
import { computeStats, streaks } from './stats';
import { makeProject, makeTask } from './test-records';

const TODAY = '2026-03-10'; // the Tuesday after the spring-forward Sunday (8 March)
const ny = (day: string, time = '12:00') =>
  zonedInstant(day, time, 'America/New_York').toISOString();
const done = (day: string, fields: Parameters<typeof makeTask>[0] = {}) =>
  makeTask({ completedAt: ny(day), createdAt: ny(day, '08:00'), ...fields });

describe('completion streaks', () => {
  it.each([
    ['today and yesterday, not the day before', ['2026-03-10', '2026-03-09', '2026-03-07'], 2, 2],
    ['yesterday ends the run', ['2026-03-09', '2026-03-08'], 2, 2],
    [
      'last completion two days ago: none now, best kept',
      ['2026-03-06', '2026-03-07', '2026-03-08'],
      0,
      3,
    ],
    [
      'a run across the clock change',
      ['2026-03-07', '2026-03-08', '2026-03-09', '2026-03-10'],
      4,
      4,
    ],
    ['no completion at all', [], 0, 0],
    ['a single day long ago', ['2025-12-01'], 0, 1],
    ['a stamp after today neither starts nor breaks the run', ['2026-03-11', '2026-03-10'], 1, 2],
  ])('%s', (_name, days, streak, bestStreak) => {
    expect(streaks(days, TODAY)).toEqual({ streak, bestStreak });
  });

  it('counts several completions on one day once', () => {
    const tasks = [done('2026-03-10'), done('2026-03-10'), done('2026-03-09')];
    const s = computeStats(tasks, [], 14, TODAY);
    expect([s.streak, s.bestStreak, s.completedTotal]).toEqual([2, 2, 3]);
  });
});

describe('days of the window', () => {
  it('lists every local day oldest first across the clock change, with completions and creations', () => {
    const s = computeStats(
      [
        done('2026-03-08', { createdAt: ny('2026-03-01') }),
        makeTask({ createdAt: ny('2026-03-08', '01:30') }),
        done('2026-02-20'), // before the window: counted in the total only
      ],
      [],
      14,
      TODAY,
    );
    expect(s.completedByDay.map((d) => d.date)).toEqual([
      '2026-02-25',
      '2026-02-26',
      '2026-02-27',
      '2026-02-28',
      '2026-03-01',
      '2026-03-02',
      '2026-03-03',
      '2026-03-04',
      '2026-03-05',
      '2026-03-06',
      '2026-03-07',
      '2026-03-08',
      '2026-03-09',
      '2026-03-10',
    ]);
    expect(s.completedByDay.filter((d) => d.count > 0)).toEqual([{ date: '2026-03-08', count: 1 }]);
    expect(s.createdByDay.filter((d) => d.count > 0)).toEqual([
      { date: '2026-03-01', count: 1 },
      { date: '2026-03-08', count: 1 },
    ]);
    expect(s.completedTotal).toBe(2);
  });

  it('counts a completion at 23:30 on the local evening, not on the next UTC day', () => {
    const late = ny('2026-03-09', '23:30');
    expect(late).toBe('2026-03-10T03:30:00.000Z');
    const s = computeStats([done('2026-03-09', { completedAt: late })], [], 14, TODAY);
    expect(s.completedByDay.slice(-2)).toEqual([
      { date: '2026-03-09', count: 1 },
      { date: '2026-03-10', count: 0 },
    ]);
    expect(s.streak).toBe(1);
  });
});

describe('counts of the tiles', () => {
  it('rates on time only the dated tasks completed in the window, by the local day', () => {
    const tasks = [
      // Due the 9th, done 23:30 that evening: on time here although UTC says the 10th.
      done('2026-03-09', { dueDate: '2026-03-09', completedAt: ny('2026-03-09', '23:30') }),
      done('2026-03-09', { dueDate: '2026-03-08' }), // late
      done('2026-03-09'), // no due date: counts neither way
      done('2026-01-05', { dueDate: '2026-01-01' }), // late, but outside the window
    ];
    expect(computeStats(tasks, [], 30, TODAY).onTimeRate).toBe(0.5);
    expect(computeStats([done('2026-03-09')], [], 30, TODAY).onTimeRate).toBe(0);
  });

  it('counts open top-level tasks, and overdue ones with their sub-tasks', () => {
    const parent = makeTask({ id: 'p', dueDate: '2026-03-09' });
    const tasks = [
      parent,
      makeTask({ parentId: 'p', dueDate: '2026-03-01' }),
      makeTask({ parentId: 'p' }),
      makeTask({ dueDate: TODAY }), // due today is not overdue
      done('2026-03-09', { dueDate: '2026-03-01' }),
    ];
    const s = computeStats(tasks, [], 30, TODAY);
    expect([s.open, s.overdue]).toEqual([2, 2]);
  });

  it('splits by project: open top-level, done in the window, idle projects left out', () => {
    const projects = [
      makeProject('inbox', 'Inbox'),
      makeProject('a', 'A'),
      makeProject('b', 'B'),
      makeProject('c', 'C'),
      makeProject('idle', 'Idle'),
    ];
    const tasks = [
      makeTask({ projectId: 'a' }),
      done('2026-03-10', { projectId: 'a' }),
      makeTask({ projectId: 'b' }),
      done('2026-03-10', { projectId: 'b' }),
      done('2026-03-09', { projectId: 'b', parentId: 'x' }), // a done sub-task counts
      makeTask({ projectId: 'b', parentId: 'x' }), // an open sub-task does not
      done('2026-03-10', { projectId: 'c' }),
      done('2025-01-01', { projectId: 'idle' }), // before the window
    ];
    expect(
      computeStats(tasks, projects, 30, TODAY).byProject.map((p) => [p.projectId, p.open, p.done]),
    ).toEqual([
      ['b', 1, 2],
      ['a', 1, 1],
      ['c', 0, 1],
    ]);
  });
});
