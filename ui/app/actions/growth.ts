// Daily goals, notes, dreams, lists, gratitude and affirmations, with their
// celebrations and "Undo".
import type { GrowthActions } from '../../data/actions';
import type {
  DailyGoal,
  GoalBook,
  GoalPatch,
  NewGoal,
  NewNote,
  Note,
  NotePatch,
} from '../../data/records';
import { reorderPositions } from '../../data/model/reorder';
import { errorText } from '../../data/report';
import type { GoalStore, NoteStore } from '../../data/store';
import { countOn, goalCountMap, goalsOnDay } from '../../growth/goals/rules';
import { ActionBase, plural } from './base';

export const STARTER_AFFIRMATIONS: readonly string[] = [
  'I am worthy of all the good things coming my way.',
  'Everything I need comes to me easily and at the right time.',
  'I am grateful for my life and everything in it.',
  'My goals are already on their way to me.',
  'I am calm, confident and in charge of my day.',
  'I attract people and chances that help me grow.',
  'Money flows to me from expected and unexpected places.',
];

export class RootGrowthActions extends ActionBase implements GrowthActions {
  /** The store's goals; read inside a change, so a store without them fails as that change. */
  private get goals(): GoalStore {
    return this.need(this.store.goals, 'goals');
  }

  private get notes(): NoteStore {
    return this.need(this.store.notes, 'notes');
  }

  /** Sets a goal's count for a day at once; a reached target is celebrated once saved. */
  async setGoalCount(goalId: string, day: string, count: number): Promise<boolean> {
    const kept = this.root.goalBook;
    const next = Math.max(0, Math.round(count));
    const checks = kept.checks.filter((c) => !(c.goalId === goalId && c.day === day));
    if (next > 0) checks.push({ goalId, day, count: next });
    const book: GoalBook = { goals: kept.goals, checks };
    this.root.goalBook = book;

    const goal = kept.goals.find((g) => g.id === goalId);
    const before = countOn(goalCountMap(kept.checks), goalId, day);
    const reached = !!goal && before < goal.target && next >= goal.target;
    try {
      await this.need(this.store.goals, 'daily goals').setCheck(goalId, day, next);
    } catch (err) {
      this.root.goalBook = kept;
      this.feedback.error(`Couldn't save that: ${errorText(err)}`);
      return false;
    }
    if (reached) {
      const { due, done } = goalsOnDay(book.goals, goalCountMap(book.checks), day);
      const perfect = due.length > 1 && done.length === due.length;
      if (perfect) {
        this.feedback.confetti(1);
        this.feedback.sound('dayDone');
        this.feedback.toast('Every daily goal done today. That’s a perfect day!');
      } else {
        this.feedback.confetti(0.4);
        this.feedback.sound('goal');
      }
    }
    return true;
  }

  addGoal(input: NewGoal): Promise<DailyGoal | undefined> {
    return this.root.change(() => this.goals.add(input));
  }

  updateGoal(goal: DailyGoal, patch: GoalPatch): Promise<DailyGoal | undefined> {
    return this.root.change(() => this.goals.update(goal.id, patch));
  }

  async deleteGoal(goal: DailyGoal): Promise<boolean> {
    const yes = await this.ask(
      `Delete “${goal.title}”?`,
      'Its streak and history go too. To keep them, archive it on the Daily goals page instead.',
      'Delete goal',
      true,
    );
    if (!yes) return false;
    return this.wrapped(() => this.goals.delete(goal.id));
  }

  addNote(input: NewNote): Promise<Note | undefined> {
    return this.root.change(() => this.notes.add(input));
  }

  /** Changes a note; a dream or item that comes true gets confetti and its sound once saved. */
  async updateNote(note: Note, patch: NotePatch): Promise<Note | undefined> {
    const cameTrue = !!patch.achievedOn && !note.achievedOn;
    const changed = await this.root.change(() => this.notes.update(note.id, patch));
    if (changed && cameTrue) {
      this.feedback.confetti(1);
      this.feedback.sound('dream');
    }
    return changed;
  }

  /** Moves a note of an ordered run to a target index, saving only the positions that change. */
  async moveNote(ordered: readonly Note[], noteId: string, target: number): Promise<boolean> {
    const changes = reorderPositions(ordered, noteId, target);
    if (!changes) return true;
    return this.wrapped(async () => {
      for (const c of changes) await this.notes.update(c.id, { position: c.position });
    });
  }

  private deleteNoteNow(note: Note): Promise<boolean> {
    return this.wrapped(() => this.notes.delete(note.id));
  }

  /** Removes a list item without asking; "Undo" adds it back. */
  async deleteListItem(item: Note): Promise<boolean> {
    if (!(await this.deleteNoteNow(item))) return false;
    this.feedback.toast(`Removed “${item.title}”`, {
      label: 'Undo',
      onClick: () =>
        this.addNote({
          kind: 'item',
          parentId: item.parentId,
          title: item.title,
          body: item.body,
          area: item.area,
          targetDate: item.targetDate,
          achievedOn: item.achievedOn,
        }),
    });
    return true;
  }

  /** Asks, then deletes a list with its items; `close` shuts the list if it is open. */
  async deleteList(list: Note, close?: () => void): Promise<boolean> {
    const n = this.root.notes.filter((x) => x.parentId === list.id).length;
    const keep =
      n > 0
        ? `Its ${n} item${plural(n)} go too. To keep them out of sight instead, archive the list.`
        : 'To keep it out of sight instead, archive it.';
    if (!(await this.ask(`Delete “${list.title}”?`, keep, 'Delete list', true))) return false;
    close?.();
    return this.deleteNoteNow(list);
  }

  /** Deletes a dream or a note after asking, or an affirmation at once with "Undo". */
  async deleteNote(note: Note): Promise<boolean> {
    if (note.kind === 'affirmation') {
      if (!(await this.deleteNoteNow(note))) return false;
      this.feedback.toast('Affirmation deleted', {
        label: 'Undo',
        onClick: () => this.addNote({ kind: 'affirmation', title: note.title }),
      });
      return true;
    }
    const kind = note.kind === 'dream' ? 'dream' : 'note';
    const description =
      kind === 'dream'
        ? 'Archive it instead to keep it out of sight.'
        : 'To keep it out of the way instead, archive it.';
    if (!(await this.ask(`Delete this ${kind}?`, description, `Delete ${kind}`, true))) {
      return false;
    }
    return this.deleteNoteNow(note);
  }

  /** Stores a day's gratitude lines in that day's gratitude note. */
  saveGratitude(day: string, lines: readonly string[]): Promise<boolean> {
    const body = lines.join('\n');
    const current = this.root.notes.find(
      (n) => n.kind === 'gratitude' && n.day === day && !n.archived,
    );
    if (!current && body.trim() === '') return Promise.resolve(true);
    return this.wrapped(() =>
      current
        ? this.notes.update(current.id, { body })
        : this.notes.add({ kind: 'gratitude', day, body }),
    );
  }

  /** Adds the starter affirmations when there are none yet (archived ones count). */
  async seedAffirmations(): Promise<void> {
    const notes = this.store.notes;
    if (!notes || this.root.notes.some((n) => n.kind === 'affirmation')) return;
    await this.wrapped(async () => {
      for (const title of STARTER_AFFIRMATIONS) {
        await notes.add({ kind: 'affirmation', title });
      }
    });
  }
}
