import { describe, expect, it } from 'vitest';
import { makeNote, type Note } from '../../data/records';
import { countdownEntries, countdownPill } from './countdowns';
import { archivedDreams, boardDreams, cameTrueText, dreamGradient, targetWords } from './rules';

const TODAY = '2026-03-10';

function note(id: string, fields: Partial<Note>): Note {
  return { ...makeNote({ kind: 'dream' }, id, '2026-01-01T00:00:00.000Z', []), ...fields };
}

describe('the board', () => {
  const notes = [
    note('late-pin', { position: 5, pinned: true }),
    note('came-true', { position: 0, pinned: true, achievedOn: '2026-02-01' }),
    note('first', { position: 1 }),
    note('gone', { position: 0, archived: true }),
    note('second', { position: 2 }),
    note('a-note', { kind: 'note', position: 0 }),
  ];

  it('puts open dreams first, pinned ones first among them, then by position', () => {
    expect(boardDreams(notes).map((d) => d.id)).toEqual([
      'late-pin',
      'first',
      'second',
      'came-true',
    ]);
    expect(archivedDreams(notes).map((d) => d.id)).toEqual(['gone']);
  });

  it('counts what came true over the board, and says nothing while none has', () => {
    expect(cameTrueText(boardDreams(notes))).toBe('1 of 4 dreams came true');
    expect(cameTrueText(boardDreams(notes.filter((n) => !n.achievedOn)))).toBeUndefined();
  });

  it('colours a card by its area, and a dream without one in the default hue', () => {
    expect(dreamGradient('Travel')).toBe(
      'radial-gradient(circle at 25% 20%, oklch(0.72 0.14 190), oklch(0.32 0.08 230) 75%)',
    );
    expect(dreamGradient('Love')).toContain('oklch(0.32 0.08 20)');
    expect(dreamGradient(null)).toContain('oklch(0.72 0.14 200)');
  });
});

describe('target words', () => {
  it.each([
    ['2026-03-10', 'Today'],
    ['2026-03-11', 'Tomorrow'],
    ['2026-03-20', 'In 10 days'],
    ['2026-03-30', 'In 3 weeks'],
    ['2027-04-14', 'In 13 months'],
    ['2029-03-10', 'In 3 years'],
    ['2026-03-05', '5 days ago'],
    ['2026-03-09', '1 day ago'],
  ])('%s reads %s', (targetDate, words) => {
    expect(targetWords(note('d', { targetDate }), TODAY)).toBe(words);
  });

  it('has none without a day or once the dream came true', () => {
    expect(targetWords(note('d', {}), TODAY)).toBeUndefined();
    expect(
      targetWords(note('d', { targetDate: '2026-04-01', achievedOn: TODAY }), TODAY),
    ).toBeUndefined();
  });
});

describe('countdowns', () => {
  const trip = note('trip', { kind: 'list', title: 'Trips', area: 'travel' });
  const old = note('old', { kind: 'list', title: 'Old', area: 'travel', archived: true });
  const item = (id: string, title: string, targetDate: string, parentId = 'trip') =>
    note(id, { kind: 'item', title, targetDate, parentId });
  const notes = [
    trip,
    old,
    note('house', { title: 'House', targetDate: '2026-03-14' }),
    note('boat', { title: 'Boat', targetDate: '2026-03-12' }),
    item('rome', 'Rome', '2026-03-12'),
    item('oslo', 'Oslo', '2026-03-16'),
    item('lima', 'Lima', '2026-03-11'),
    item('next-year', 'Far', '2027-02-01'),
    item('archived-list', 'Nope', '2026-03-10', 'old'),
    item('no-list', 'Orphan', '2026-03-10', 'missing'),
    note('passed', { title: 'Passed', targetDate: '2026-03-09' }),
    note('done', { title: 'Done', targetDate: '2026-03-10', achievedOn: '2026-03-01' }),
    note('hidden', { title: 'Hidden', targetDate: '2026-03-10', archived: true }),
  ];

  it('keeps the five nearest, by day then title, with their sources', () => {
    const got = countdownEntries(notes, TODAY, { dreams: true, lists: true });
    expect(got.map((e) => e.id)).toEqual(['lima', 'boat', 'rome', 'house', 'oslo']);
    expect(got[0]).toEqual({
      id: 'lima',
      title: 'Lima',
      source: 'Trips',
      emoji: '✈️',
      date: '2026-03-11',
      days: 1,
      kind: 'item',
      listId: 'trip',
    });
    expect(got[1]).toMatchObject({ source: 'Dream', emoji: '✨', kind: 'dream', days: 2 });
    expect(got[1]).not.toHaveProperty('listId');
  });

  it('takes only the pages that are on', () => {
    const dreamsOnly = countdownEntries(notes, TODAY, { dreams: true, lists: false });
    expect(dreamsOnly.map((e) => e.id)).toEqual(['boat', 'house']);
    const listsOnly = countdownEntries(notes, TODAY, { dreams: false, lists: true });
    expect(listsOnly.map((e) => e.id)).toEqual(['lima', 'rome', 'oslo', 'next-year']);
  });

  it.each([
    [0, 'Today'],
    [1, 'Tomorrow'],
    [59, '59 days'],
    [60, '2 months'],
    [729, '24 months'],
    [730, '2 years'],
  ])('a pill for %i days reads %s', (days, text) => {
    expect(countdownPill(days)).toBe(text);
  });
});
