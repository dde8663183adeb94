import { describe, expect, it } from 'vitest';
import type { Task } from '../../data/records';
import { makeTask } from '../../data/model/test-records';
import { habitStats, occurrenceState, seriesOf, showsHabit, type HabitState } from './habit';

const TODAY = '2026-03-10';
// Local noon of a March day, so the local completion day never depends on the zone.
const doneOn = (day: number) => new Date(2026, 2, day, 12).toISOString();

const task = (id: string, over: Partial<Task> = {}): Task => makeTask({ id, ...over });

describe('occurrence state', () => {
  it.each([
    ['done on its due day', '2026-03-05', doneOn(5), 'kept'],
    ['done before it was due', '2026-03-05', doneOn(3), 'kept'],
    ['done without a due date', null, doneOn(9), 'kept'],
    ['done a day late', '2026-03-05', doneOn(6), 'late'],
    ['open and overdue', '2026-03-09', null, 'missed'],
    ['open, due today', TODAY, null, 'open'],
    ['open without a date', null, null, 'open'],
  ] as const)('%s', (_, dueDate, completedAt, state) => {
    expect(occurrenceState({ dueDate, completedAt }, TODAY)).toBe(state);
  });
});

describe('habit stats', () => {
  const K = 'kept',
    L = 'late',
    M = 'missed',
    O = 'open';
  it.each<[string, HabitState[], number, number, number, number]>([
    // states, streak, best, done, rate
    ['nothing settled', [O], 0, 0, 0, 0],
    ['all kept', [K, K, K], 3, 3, 3, 1],
    ['open occurrences are skipped by the streak', [K, K, O], 2, 2, 2, 1],
    ['a late one ends the streak', [K, K, L, K], 1, 2, 4, 0.75],
    ['a missed one ends the streak', [K, K, K, M], 0, 3, 3, 0.75],
    ['open neither counts nor breaks the best run', [K, O, K, M, K], 1, 2, 3, 0.75],
    ['late counts as done but not on time', [L, L, K], 1, 1, 3, 1 / 3],
  ])('%s', (_, states, streak, best, done, rate) => {
    expect(habitStats(states)).toEqual({ streak, best, done, rate });
  });
});

describe('series', () => {
  const first = task('a', { recurrence: 'daily', dueDate: '2026-03-08', completedAt: doneOn(8) });
  const second = task('b', { recurrence: 'daily', dueDate: '2026-03-09', seriesId: 'a' });
  const undated = task('c', { recurrence: 'daily', seriesId: 'a' });
  const other = task('d', { recurrence: 'daily', dueDate: '2026-03-01' });
  const sub = task('e', { parentId: 'a', seriesId: 'a', dueDate: '2026-03-01' });

  it('holds the first occurrence and those naming it, undated last, sub-tasks out', () => {
    const all = [undated, second, other, sub, first];
    expect(seriesOf(second, all).map((t) => t.id)).toEqual(['a', 'b', 'c']);
    expect(seriesOf(first, all).map((t) => t.id)).toEqual(['a', 'b', 'c']);
  });

  it('is shown once an occurrence is done or there are several', () => {
    const lone = task('x', { recurrence: 'daily', dueDate: TODAY });
    expect(showsHabit(lone, [lone])).toBe(false);
    expect(showsHabit(first, [first])).toBe(true);
    expect(showsHabit(second, [first, second])).toBe(true);
    expect(showsHabit(task('y'), [task('y'), task('z')])).toBe(false);
  });
});
