import { describe, expect, it } from 'vitest';
import { makeTask } from '../../data/model/test-records';
import { habitSeries } from './habits';
import { barShare, chartTop, gridLines, labelled, weekTrend } from './stats-view';

describe('per-day chart', () => {
  it.each([
    [0, 4, [4, 2, 0]],
    [4, 4, [4, 2, 0]],
    [5, 6, [6, 3, 0]],
    [7, 8, [8, 4, 0]],
    [10, 10, [10, 5, 0]],
    [11, 15, [15, 7.5, 0]],
    [20, 20, [20, 10, 0]],
    [21, 25, [25, 12.5, 0]],
  ])('a largest day of %i tops the scale at %i', (largest, top, lines) => {
    expect(chartTop(largest)).toBe(top);
    expect(gridLines(top)).toEqual(lines);
  });

  it('keeps a day with completions visible and a day without none', () => {
    expect([barShare(0, 15), barShare(1, 100), barShare(3, 4)]).toEqual([0, 0.03, 0.75]);
  });

  it.each([
    [14, [1, 3, 5, 7, 9, 11, 13]],
    [30, [1, 8, 15, 22, 29]],
    [90, [5, 19, 33, 47, 61, 75, 89]],
  ])('labels the dates of a %i-day window counted back from the last day', (total, marked) => {
    const shown = Array.from({ length: total }, (_, i) => i).filter((i) => labelled(i, total));
    expect(shown).toEqual(marked);
  });
});

describe('this week against the last', () => {
  const days = (before: number[], week: number[]) =>
    [...before, ...week].map((count, i) => ({ date: `d${i}`, count }));
  it.each([
    [[1, 1, 1, 1, 1, 0, 0], [1, 1, 1, 0, 0, 0, 0], 3, -2, '-2 vs last week'],
    [[0, 0, 0, 0, 0, 0, 2], [1, 1, 0, 0, 0, 0, 0], 2, 0, 'Same as last week'],
    [[0, 0, 0, 0, 0, 0, 0], [4, 0, 0, 0, 0, 0, 1], 5, 5, '+5 vs last week'],
  ])('%j then %j', (before, week, total, diff, text) => {
    expect(weekTrend(days(before, week))).toEqual({ week: total, diff, text });
  });
});

describe('habit list', () => {
  const TODAY = '2026-03-10';
  const at = (day: string) => `${day}T17:00:00.000Z`;
  const occurrence = (series: string, due: string, completed?: string, recurrence = 'daily') =>
    makeTask({
      seriesId: series,
      recurrence,
      dueDate: due,
      completedAt: completed ? at(completed) : null,
    });

  it('groups occurrences by series, ranks by streak then done, and leaves out what is no habit', () => {
    const tasks = [
      // Two kept in a row, then the open current one.
      occurrence('run', '2026-03-08', '2026-03-08'),
      occurrence('run', '2026-03-09', '2026-03-09'),
      occurrence('run', '2026-03-10'),
      // One late, one kept: streak 1, done 2.
      occurrence('read', '2026-03-08', '2026-03-09'),
      occurrence('read', '2026-03-09', '2026-03-09'),
      occurrence('read', '2026-03-10'),
      // A missed one: streak 0, done 0.
      occurrence('water', '2026-03-09'),
      occurrence('water', '2026-03-10'),
      // The rule was taken off the current task.
      occurrence('gone', '2026-03-09', '2026-03-09'),
      occurrence('gone', '2026-03-10', undefined, ''),
      // Nothing due yet.
      occurrence('new', '2026-03-12'),
      // A task made without a series id starts its own.
      makeTask({
        id: 'solo',
        recurrence: 'weekly',
        dueDate: '2026-03-03',
        completedAt: at('2026-03-03'),
      }),
      // Sub-tasks are never habits.
      makeTask({ parentId: 'x', recurrence: 'daily', dueDate: '2026-03-01' }),
    ];
    const list = habitSeries(tasks, TODAY);
    expect(list.map((h) => [h.key, h.stats.streak, h.stats.done, h.stats.due])).toEqual([
      ['run', 2, 2, 2],
      ['read', 1, 2, 2],
      ['solo', 1, 1, 1],
      ['water', 0, 0, 1],
    ]);
    expect(list[0]!.current.dueDate).toBe('2026-03-10');
    expect(list[0]!.history).toEqual(['kept', 'kept', 'open']);
    expect(list[1]!.stats.rate).toBe(0.5);
  });

  it('takes the last occurrence as current when every one is done', () => {
    const tasks = [
      occurrence('s', '2026-03-08', '2026-03-08'),
      occurrence('s', '2026-03-09', '2026-03-09'),
    ];
    expect(habitSeries(tasks, TODAY)[0]!.current.dueDate).toBe('2026-03-09');
  });
});
