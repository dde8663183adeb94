import { describe, expect, it } from 'vitest';
import { makeNote, type Note } from '../../data/records';
import { listKind } from './list-kinds';
import {
  dateGroups,
  listCount,
  orderItems,
  orderLists,
  proposedListName,
  relativeTarget,
} from './rules';

function note(id: string, fields: Partial<Note>): Note {
  return { ...makeNote({ kind: 'item' }, id, '2026-01-01T00:00:00.000Z', []), ...fields };
}

describe('list order', () => {
  it('puts pinned lists first, then position, then the older creation', () => {
    const lists = [
      note('c', { kind: 'list', position: 1, createdAt: '2026-01-02T00:00:00.000Z' }),
      note('b', { kind: 'list', position: 1, createdAt: '2026-01-01T00:00:00.000Z' }),
      note('a', { kind: 'list', position: 9, pinned: true }),
      note('d', { kind: 'list', position: 0 }),
    ];
    expect(orderLists(lists).map((l) => l.id)).toEqual(['a', 'd', 'b', 'c']);
  });

  it('orders open items by position and done items newest first, and counts them', () => {
    const items = [
      note('o2', { position: 2 }),
      note('o1', { position: 1 }),
      note('d-old', { achievedOn: '2026-01-01', updatedAt: '2026-01-09T00:00:00.000Z' }),
      note('d-new', { achievedOn: '2026-01-05' }),
      note('d-same-later', { achievedOn: '2026-01-01', updatedAt: '2026-01-10T00:00:00.000Z' }),
      note('hidden', { archived: true }),
    ];
    const { open, done } = orderItems(items);
    expect(open.map((i) => i.id)).toEqual(['o1', 'o2']);
    expect(done.map((i) => i.id)).toEqual(['d-new', 'd-same-later', 'd-old']);
    expect(listCount(items)).toEqual({ done: 3, total: 5 });
  });
});

describe('date groups', () => {
  it('sends each item to the first group whose end it does not pass', () => {
    const today = '2026-02-28';
    const items = [
      note('none', {}),
      note('later', { targetDate: '2029-03-01' }),
      note('aug31', { targetDate: '2026-08-31' }),
      note('aug28', { targetDate: '2026-08-28' }),
      note('late', { targetDate: '2026-02-27' }),
      note('today', { targetDate: '2026-02-28' }),
      note('year', { targetDate: '2027-02-28' }),
      note('three', { targetDate: '2029-02-28' }),
    ];
    expect(dateGroups(items, today).map((g) => [g.group, g.items.map((i) => i.id)])).toEqual([
      ['Overdue', ['late']],
      ['Within 6 months', ['today', 'aug28']],
      ['Within a year', ['aug31', 'year']],
      ['In 1 to 3 years', ['three']],
      ['Later', ['later']],
      ['No date yet', ['none']],
    ]);
  });

  it('leaves empty groups out', () => {
    const groups = dateGroups([note('x', { targetDate: '2026-03-01' })], '2026-02-28');
    expect(groups.map((g) => g.group)).toEqual(['Within 6 months']);
  });
});

describe('words of a list', () => {
  it.each([
    ['2026-03-10', 'Today'],
    ['2026-03-11', 'Tomorrow'],
    ['2026-03-09', '1 day late'],
    ['2026-03-07', '3 days late'],
    ['2026-04-24', 'in 45 days'],
    ['2026-06-18', 'in 3 months'],
    ['2028-03-10', 'in 2 years'],
    ['2025-03-10', '12 months late'],
  ])('a target of %s reads "%s"', (target, text) => {
    expect(relativeTarget(target, '2026-03-10')).toBe(text);
  });

  it('proposes the next free name, ignoring case', () => {
    expect(proposedListName('Bucket list', ['Films'])).toBe('Bucket list');
    expect(proposedListName('Bucket list', ['Bucket list'])).toBe('Bucket list 2');
    expect(proposedListName('Bucket list', ['bucket LIST', 'bucket list 2'])).toBe('Bucket list 3');
  });

  it('a list of an unknown kind is "My list" with ✅', () => {
    expect([listKind('holidays').name, listKind(null).emoji]).toEqual(['My list', '✅']);
    expect(listKind('travel')).toMatchObject({ doneWord: 'Visited', dated: true });
  });
});
