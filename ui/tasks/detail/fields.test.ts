import { describe, expect, it } from 'vitest';
import { duePatch, parseLabels, repeatPatch, sameLabels, startPatch } from './fields';

describe('labels field', () => {
  it.each([
    ['#calls, @home, ,', ['calls', 'home']],
    ['  errands ,#@both', ['errands', '@both']],
    ['', []],
    ['Work Stuff, work', ['Work Stuff', 'work']],
  ])('%j', (text, labels) => {
    expect(parseLabels(text)).toEqual(labels);
  });

  it('compares in order', () => {
    expect(sameLabels(['a', 'b'], ['a', 'b'])).toBe(true);
    expect(sameLabels(['a', 'b'], ['b', 'a'])).toBe(false);
    expect(sameLabels(['a'], ['a', 'b'])).toBe(false);
  });
});

describe('due and start dates', () => {
  it.each([
    [
      'due before start moves start',
      '2026-03-10',
      '2026-03-05',
      { dueDate: '2026-03-05', startDate: '2026-03-05' },
    ],
    ['clearing due clears start', '2026-03-10', null, { dueDate: null, startDate: null }],
    ['due after start keeps start', '2026-03-10', '2026-03-12', { dueDate: '2026-03-12' }],
    ['no start stays none', null, '2026-03-01', { dueDate: '2026-03-01' }],
  ] as const)('%s', (_, startDate, due, patch) => {
    expect(duePatch({ startDate }, due)).toEqual(patch);
  });

  it.each([
    [
      'start after due moves due',
      '2026-03-05',
      '2026-03-10',
      { startDate: '2026-03-10', dueDate: '2026-03-10' },
    ],
    [
      'start without due sets due',
      null,
      '2026-03-10',
      { startDate: '2026-03-10', dueDate: '2026-03-10' },
    ],
    ['start before due keeps due', '2026-03-12', '2026-03-10', { startDate: '2026-03-10' }],
    ['clearing start keeps due', '2026-03-12', null, { startDate: null }],
  ] as const)('%s', (_, dueDate, start, patch) => {
    expect(startPatch({ dueDate }, start)).toEqual(patch);
  });
});

describe('repeat', () => {
  it('"Every day" on an undated task makes it due today', () => {
    expect(repeatPatch({ dueDate: null }, 'daily', '2026-03-10')).toEqual({
      recurrence: 'daily',
      dueDate: '2026-03-10',
    });
  });

  it('a rule with a time sets the reminder on the due date', () => {
    const patch = repeatPatch({ dueDate: '2026-03-12' }, 'FREQ=DAILY;AT=18:30', '2026-03-10');
    expect(patch.dueDate).toBeUndefined();
    expect(patch.remindAt).toBe(new Date(2026, 2, 12, 18, 30).toISOString());
  });

  it('removing the rule changes nothing else', () => {
    expect(repeatPatch({ dueDate: null }, null, '2026-03-10')).toEqual({ recurrence: null });
  });
});
