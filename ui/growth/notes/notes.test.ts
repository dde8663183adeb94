import { describe, expect, it } from 'vitest';
import { makeNote, type Note } from '../../data/records';
import { listedNotes, matchingNotes, noteEntry, timeAgo } from './notes';
import { matchingCommands, slashQuery } from './slash-commands';

function note(id: string, fields: Partial<Note>): Note {
  return { ...makeNote({ kind: 'note' }, id, '2026-01-01T00:00:00.000Z', []), ...fields };
}

describe('the notes list', () => {
  const notes = [
    note('old', { updatedAt: '2026-01-01T10:00:00.000Z', body: 'Milk and **eggs**' }),
    note('new', { updatedAt: '2026-01-03T10:00:00.000Z', title: 'Trip' }),
    note('pinned-old', { updatedAt: '2025-12-01T10:00:00.000Z', pinned: true }),
    note('gone', { archived: true, title: 'Old plans' }),
    note('dream', { kind: 'dream', title: 'Sail' }),
  ];

  it('puts pinned notes first, then the newest change, and keeps other kinds out', () => {
    expect(listedNotes(notes, false).map((n) => n.id)).toEqual(['pinned-old', 'new', 'old']);
    expect(listedNotes(notes, true).map((n) => n.id)).toEqual(['gone']);
  });

  it('searches the title and the plain text, ignoring case', () => {
    const shown = listedNotes(notes, false);
    expect(matchingNotes(shown, 'MILK AND EGGS').map((n) => n.id)).toEqual(['old']);
    expect(matchingNotes(shown, 'trip').map((n) => n.id)).toEqual(['new']);
    expect(matchingNotes(shown, '**')).toEqual([]);
  });

  it('shows a snippet of 120 characters of single-spaced text, or "No text"', () => {
    const long = note('a', {
      body: `# Head\n\n${'word  '.repeat(40)}\n![x](data:image/png;base64,AA==)`,
    });
    const entry = noteEntry(long);
    expect(entry.title).toBe('Head');
    expect(entry.snippet).toBe(`Head ${'word '.repeat(40)}`.trim().slice(0, 120));
    expect(entry.thumbnail).toBe('data:image/png;base64,AA==');
    expect(noteEntry(note('b', {}))).toEqual({
      title: 'Untitled',
      snippet: 'No text',
      thumbnail: undefined,
    });
  });

  it.each([
    [30_000, 'just now'],
    [59 * 60_000, '59 min ago'],
    [5 * 3_600_000 + 1, '5 h ago'],
    [(2.6 * 24 + 0) * 3_600_000, '3 d ago'],
  ])('%i ms ago reads "%s"', (elapsed, text) => {
    const now = Date.parse('2026-03-10T12:00:00.000Z');
    expect(timeAgo(new Date(now - elapsed).toISOString(), now)).toBe(text);
  });

  it('a week or more ago reads as day and month', () => {
    const now = Date.parse('2026-03-10T12:00:00.000Z');
    const text = timeAgo('2026-03-01T12:00:00.000Z', now);
    expect(text).toBe(
      new Date('2026-03-01T12:00:00.000Z').toLocaleDateString(undefined, {
        day: 'numeric',
        month: 'short',
      }),
    );
  });
});

describe('the slash menu', () => {
  it.each([
    ['/', ''],
    ['text /he', 'he'],
    ['/h1', 'h1'],
    ['a/he', undefined],
    ['/has space', undefined],
    [`/${'a'.repeat(21)}`, undefined],
  ])('"%s" opens with query %s', (before, query) => {
    expect(slashQuery(before)).toBe(query);
  });

  it('"he" offers the three headings and "ol" only the numbered list', () => {
    // The to-do list's keys hold "check", so it matches too.
    expect(matchingCommands('he', true).map((c) => c.label)).toEqual([
      'Heading 1',
      'Heading 2',
      'Heading 3',
      'To-do list',
    ]);
    expect(matchingCommands('OL', true).map((c) => c.label)).toEqual(['Numbered list']);
  });

  it('offers "Picture" only with the images service', () => {
    expect(matchingCommands('pic', true).map((c) => c.label)).toEqual(['Picture']);
    expect(matchingCommands('pic', false)).toEqual([]);
  });
});
