// Daily goals and notes in the desktop build, kept by the core in tables of their own
// so a tick is on disk before the call answers, as a task is. The record rules are the
// same as the local-storage books'; the core keeps each record whole.
//
// Earlier builds kept these records in the web view's local storage, which the engine
// writes out on its own schedule. The first call takes those records over in one core
// transaction and only then removes the keys; a second run of the same import changes
// nothing, so a start cut short in between loses and doubles nothing.
import type { Host } from './host';
import {
  makeGoal,
  makeNote,
  newId,
  nowInstant,
  patchGoal,
  patchNote,
  type DailyGoal,
  type GoalBook,
  type GoalCheck,
  type GoalPatch,
  type NewGoal,
  type NewNote,
  type Note,
  type NotePatch,
} from './records';
import { isObject, KEYS, readJson, removeKey } from './storage';
import type { GoalStore, NoteStore } from './store';

const isGoalBook = (v: unknown): v is GoalBook =>
  isObject(v) && Array.isArray(v['goals']) && Array.isArray(v['checks']);
const isNoteArray = (v: unknown): v is Note[] => Array.isArray(v);

/** Moves the records an older build left in local storage into the core, once per page. */
export class LocalStorageImport {
  private done: Promise<void> | undefined;

  constructor(
    private readonly host: Host,
    private readonly storage: Storage | undefined,
  ) {}

  /** Resolves once nothing is left to take over; a failed import is tried again next call. */
  ready(): Promise<void> {
    this.done ??= this.run().catch((err: unknown) => {
      this.done = undefined;
      throw err;
    });
    return this.done;
  }

  private async run(): Promise<void> {
    const book = readJson<GoalBook>(
      KEYS.goals,
      { goals: [], checks: [] },
      isGoalBook,
      this.storage,
    );
    const notes = readJson<Note[]>(KEYS.notes, [], isNoteArray, this.storage);
    if (book.goals.length + book.checks.length + notes.length > 0) {
      const checks = book.checks.filter((c: GoalCheck) => c.count > 0);
      await this.host.invoke('import_growth', { goals: book.goals, checks, notes });
    }
    removeKey(KEYS.goals, this.storage);
    removeKey(KEYS.notes, this.storage);
  }
}

export class NativeGoals implements GoalStore {
  constructor(
    private readonly host: Host,
    private readonly before: LocalStorageImport,
  ) {}

  async list(): Promise<GoalBook> {
    await this.before.ready();
    return this.host.invoke('list_goals');
  }

  async add(input: NewGoal): Promise<DailyGoal> {
    const { goals } = await this.list();
    const goal = makeGoal(input, newId(), nowInstant(), goals);
    await this.host.invoke('save_goal', { goal });
    return goal;
  }

  async update(id: string, patch: GoalPatch): Promise<DailyGoal> {
    const current = (await this.list()).goals.find((g) => g.id === id);
    if (!current) throw new Error('Goal not found');
    const goal = patchGoal(current, patch, nowInstant());
    await this.host.invoke('save_goal', { goal });
    return goal;
  }

  async delete(id: string): Promise<void> {
    await this.before.ready();
    await this.host.invoke('delete_goal', { id });
  }

  async setCheck(goalId: string, day: string, count: number): Promise<void> {
    await this.before.ready();
    await this.host.invoke('set_goal_check', { goalId, day, count: Math.max(0, count) });
  }
}

export class NativeNotes implements NoteStore {
  constructor(
    private readonly host: Host,
    private readonly before: LocalStorageImport,
  ) {}

  async list(): Promise<Note[]> {
    await this.before.ready();
    return this.host.invoke('list_notes');
  }

  async add(input: NewNote): Promise<Note> {
    const note = makeNote(input, newId(), nowInstant(), await this.list());
    await this.host.invoke('save_note', { note });
    return note;
  }

  async update(id: string, patch: NotePatch): Promise<Note> {
    const current = (await this.list()).find((n) => n.id === id);
    if (!current) throw new Error('Note not found');
    const note = patchNote(current, patch, nowInstant());
    await this.host.invoke('save_note', { note });
    return note;
  }

  async delete(id: string): Promise<void> {
    await this.before.ready();
    await this.host.invoke('delete_note', { id });
  }
}
