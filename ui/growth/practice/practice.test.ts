import { describe, expect, it } from 'vitest';
import { addDays } from '../../data/model/dates';
import { makeNote, type Note } from '../../data/records';
import { affirmationOfTheDay, affirmationsInUse } from './affirmations';
import {
  gratitudeJournal,
  gratitudeLines,
  gratitudeStreak,
  journalEmptyBefore,
  linesToSave,
  promptOf,
} from './gratitude';

function note(id: string, fields: Partial<Note>): Note {
  return {
    ...makeNote({ kind: 'affirmation' }, id, '2026-01-01T00:00:00.000Z', []),
    ...fields,
  };
}

const TODAY = '2026-03-10';

describe('affirmation of the day', () => {
  const three = [
    note('c', { title: 'Third', position: 3 }),
    note('a', { title: 'First', position: 1 }),
    note('b', { title: 'Second', position: 2 }),
    note('x', { title: '   ', position: 0 }),
    note('y', { title: 'Archived', position: 0, archived: true }),
    note('g', { kind: 'gratitude', title: 'Not one', position: 0 }),
  ];

  it('uses only live, non-blank affirmations, in position order', () => {
    expect(affirmationsInUse(three).map((n) => n.id)).toEqual(['a', 'b', 'c']);
  });

  it('shows the next one each day and holds it all day', () => {
    const days = [0, 1, 2, 3].map((k) => affirmationOfTheDay(three, addDays(TODAY, k))!.title);
    expect(new Set(days.slice(0, 3)).size).toBe(3);
    expect(days[3]).toBe(days[0]);
    const order = ['First', 'Second', 'Third'];
    expect(order.indexOf(days[1]!)).toBe((order.indexOf(days[0]!) + 1) % 3);
  });

  it('moves on with the offset and wraps round either way', () => {
    const base = affirmationOfTheDay(three, TODAY)!.title;
    expect(affirmationOfTheDay(three, TODAY, 3)!.title).toBe(base);
    expect(affirmationOfTheDay(three, TODAY, 1)!.title).toBe(
      affirmationOfTheDay(three, addDays(TODAY, 1))!.title,
    );
    expect(affirmationOfTheDay(three, TODAY, -1)!.title).toBe(
      affirmationOfTheDay(three, addDays(TODAY, -1))!.title,
    );
  });

  it('gives none without affirmations', () => {
    expect(affirmationOfTheDay([], TODAY)).toBeUndefined();
  });
});

const entry = (day: string, body: string, extra: Partial<Note> = {}) =>
  note(`g-${day}-${body.length}`, { kind: 'gratitude', day, body, ...extra });

describe('gratitude', () => {
  it('reads lines trimmed, without blank ones', () => {
    expect(gratitudeLines('  sun \n\n  \r\ntea')).toEqual(['sun', 'tea']);
  });

  it('counts a streak from yesterday while today is unwritten, and today once written', () => {
    const notes = [entry(addDays(TODAY, -1), 'a'), entry(addDays(TODAY, -2), 'b')];
    expect(gratitudeStreak(notes, TODAY)).toBe(2);
    expect(gratitudeStreak([...notes, entry(TODAY, 'c')], TODAY)).toBe(3);
  });

  it('does not count a day whose lines were all cleared, nor archived or broken runs', () => {
    const notes = [
      entry(TODAY, ' \n '),
      entry(addDays(TODAY, -1), 'a'),
      entry(addDays(TODAY, -2), 'b', { archived: true }),
      entry(addDays(TODAY, -3), 'c'),
    ];
    expect(gratitudeStreak(notes, TODAY)).toBe(1);
    expect(gratitudeStreak([], TODAY)).toBe(0);
  });

  it('lists earlier days with lines, newest first, at most 60', () => {
    const notes = Array.from({ length: 70 }, (_, k) => entry(addDays(TODAY, -k), `line ${k}`));
    notes.push(entry(addDays(TODAY, -80), ' '));
    const journal = gratitudeJournal(notes, TODAY);
    expect(journal).toHaveLength(60);
    expect(journal[0]).toEqual({ day: addDays(TODAY, -1), lines: ['line 1'] });
    expect(journal.every((e, i) => i === 0 || e.day < journal[i - 1]!.day)).toBe(true);
  });

  it('offers the word of why only before any earlier entry exists', () => {
    expect(journalEmptyBefore([entry(TODAY, 'a')], TODAY)).toBe(true);
    expect(journalEmptyBefore([entry(addDays(TODAY, -5), 'a')], TODAY)).toBe(false);
  });

  it.each([
    [['a ', '', ' b'], ['a', 'b'], undefined],
    [
      ['a', 'c'],
      ['a', 'b'],
      ['a', 'c'],
    ],
    [['', ''], ['a'], []],
    [
      ['a', 'b'],
      ['b', 'a'],
      ['a', 'b'],
    ],
  ])('stores %j over %j as %j', (typed, stored, expected) => {
    expect(linesToSave(typed, stored)).toEqual(expected);
  });

  it('uses the prompts in turn', () => {
    expect(promptOf(1)).toBe('Someone who made today better…');
    expect(promptOf(6)).toBe(promptOf(1));
  });
});
