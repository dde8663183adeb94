// The rules of the Notes page: which notes it lists and in what order, what an entry
// shows, and how long ago a note changed.
import { picturesOf, plainText, shownTitle } from '../../data/model/note-text';
import type { Note } from '../../data/records';

/** Notes of kind "note", archived or not as asked: pinned first, then the newest change. */
export function listedNotes(notes: readonly Note[], archived: boolean): Note[] {
  return notes
    .filter((n) => n.kind === 'note' && n.archived === archived)
    .sort(
      (a, b) =>
        Number(b.pinned) - Number(a.pinned) ||
        (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0),
    );
}

/** Notes whose title or plain text holds the query, ignoring case. */
export function matchingNotes(notes: readonly Note[], query: string): Note[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [...notes];
  return notes.filter(
    (n) =>
      n.title.toLowerCase().includes(needle) || plainText(n.body).toLowerCase().includes(needle),
  );
}

export interface NoteEntry {
  title: string;
  snippet: string;
  thumbnail: string | undefined;
}

export function noteEntry(note: Note): NoteEntry {
  const text = plainText(note.body).replace(/\s+/g, ' ').trim();
  return {
    title: shownTitle(note),
    snippet: text ? text.slice(0, 120) : 'No text',
    thumbnail: picturesOf(note.body)[0],
  };
}

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** "just now", "{n} min ago", "{h} h ago", "{d} d ago", else day and short month. */
export function timeAgo(updatedAt: string, now: number): string {
  const moment = Date.parse(updatedAt);
  const elapsed = Math.max(0, now - moment);
  if (elapsed < MINUTE) return 'just now';
  if (elapsed < HOUR) return `${Math.floor(elapsed / MINUTE)} min ago`;
  if (elapsed < DAY) return `${Math.floor(elapsed / HOUR)} h ago`;
  if (elapsed < 7 * DAY) return `${Math.round(elapsed / DAY)} d ago`;
  return new Date(moment).toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
}
