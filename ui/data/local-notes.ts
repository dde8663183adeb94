// Notes of every kind kept in the web view's local storage. Pictures live inline in
// note bodies and can fill the storage, so a failed write is reported, not ignored.
import {
  makeNote,
  newId,
  nowInstant,
  patchNote,
  type NewNote,
  type Note,
  type NotePatch,
} from './records';
import { pageStorage, readJson, writeJson } from './storage';
import type { NoteStore } from './store';

export const NOTES_FULL =
  'This device is out of space for notes. Remove some pictures or sign in to keep them online.';

const isNoteArray = (v: unknown): v is Note[] => Array.isArray(v);

export class LocalNotes implements NoteStore {
  constructor(
    private readonly key: string,
    private readonly storage: Storage | undefined = pageStorage(),
  ) {}

  private read(): Note[] {
    return readJson<Note[]>(this.key, [], isNoteArray, this.storage).map((n) => ({ ...n }));
  }

  private write(notes: Note[]): void {
    if (!writeJson(this.key, notes, this.storage)) throw new Error(NOTES_FULL);
  }

  async list(): Promise<Note[]> {
    return this.read();
  }

  async add(input: NewNote): Promise<Note> {
    const notes = this.read();
    const note = makeNote(input, newId(), nowInstant(), notes);
    notes.push(note);
    this.write(notes);
    return { ...note };
  }

  async update(id: string, patch: NotePatch): Promise<Note> {
    const notes = this.read();
    const index = notes.findIndex((n) => n.id === id);
    const current = notes[index];
    if (!current) throw new Error('Note not found');
    const note = patchNote(current, patch, nowInstant());
    notes[index] = note;
    this.write(notes);
    return { ...note };
  }

  /** Removes the note and the notes that belong to it (a list takes its items). */
  async delete(id: string): Promise<void> {
    this.write(this.read().filter((n) => n.id !== id && n.parentId !== id));
  }
}
