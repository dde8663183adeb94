// Changes to many tasks at once: the selection's bulk changes and moving every due,
// overdue or given task to another day, with "Undo".
import type { BulkActions, BulkKind } from '../../data/actions';
import { nowInstant, type Task, type TaskPatch } from '../../data/records';
import { ActionBase, plural } from './base';

export class RootBulkActions extends ActionBase implements BulkActions {
  /** Applies one change to every selected task; "delete" asks first. */
  async bulk(ids: readonly string[], kind: BulkKind, projectId?: string): Promise<boolean> {
    const n = ids.length;
    if (n === 0) return false;
    if (
      kind === 'delete' &&
      !(await this.ask(`Delete ${n} task${plural(n)}?`, "This can't be undone.", 'Delete', true))
    ) {
      return false;
    }
    const patch: TaskPatch | undefined =
      kind === 'complete'
        ? { completedAt: nowInstant() }
        : kind === 'today'
          ? { dueDate: this.today() }
          : kind === 'tomorrow'
            ? { dueDate: this.tomorrow() }
            : kind === 'nodate'
              ? { dueDate: null }
              : kind === 'move'
                ? { projectId }
                : undefined;
    const done = await this.wrapped(
      () =>
        Promise.all(
          ids.map((id) => (patch ? this.store.updateTask(id, patch) : this.store.deleteTask(id))),
        ),
      true,
    );
    // The wrapper has reported a failure once for the whole set; selection mode ends either way.
    this.clearSelection();
    if (!done) return false;
    if (kind === 'complete') this.feedback.sound(n > 1 ? 'goal' : 'complete');
    const verb = kind === 'delete' ? 'Deleted' : kind === 'complete' ? 'Completed' : 'Updated';
    this.feedback.toast(`${verb} ${n} task${plural(n)}`);
    return true;
  }

  private async moveDue(tasks: Task[], to: string, where: string): Promise<void> {
    if (tasks.length === 0) return;
    const old = tasks.map((t) => [t.id, t.dueDate] as const);
    const done = await this.wrapped(() =>
      Promise.all(tasks.map((t) => this.store.updateTask(t.id, { dueDate: to }))),
    );
    if (!done) return;
    const n = tasks.length;
    this.feedback.toast(`Moved ${n} task${plural(n)} to ${where}`, {
      label: 'Undo',
      onClick: () =>
        this.wrapped(() =>
          Promise.all(old.map(([id, dueDate]) => this.store.updateTask(id, { dueDate }))),
        ),
    });
  }

  /** The given tasks move to a day; `where` names it in the toast ("tomorrow", "Monday"). */
  moveTasks(tasks: readonly Task[], day: string, where: string): Promise<void> {
    return this.moveDue([...tasks], day, where);
  }

  /** Every open top-level task due today or earlier moves to tomorrow. */
  moveDueToTomorrow(): Promise<void> {
    const today = this.today();
    const due = this.root.topLevel.filter((t) => !t.completedAt && t.dueDate && t.dueDate <= today);
    return this.moveDue(due, this.tomorrow(), 'tomorrow');
  }

  /** Every open top-level task due before today moves to today. */
  moveOverdueToToday(): Promise<void> {
    const today = this.today();
    const overdue = this.root.topLevel.filter(
      (t) => !t.completedAt && t.dueDate && t.dueDate < today,
    );
    return this.moveDue(overdue, today, 'today');
  }
}
