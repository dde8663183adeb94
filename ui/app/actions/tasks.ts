// Single tasks: opening, changing, completing with its celebrations, copying,
// deleting with "Undo", sub-tasks, the "New task" dialog, sample tasks, the Brain
// dump, manual order and today's top three.
import type { TaskActions } from '../../data/actions';
import type { ToastButton } from '../../data/feedback';
import { todayKey } from '../../data/model/dates';
import { reorderPositions } from '../../data/model/reorder';
import type { NewTask, Task, TaskPatch, UpdatedTask } from '../../data/records';
import type { QuickAddRecord } from '../../tasks/quick-add/add';
import { ActionBase, plural } from './base';

export class RootTaskActions extends ActionBase implements TaskActions {
  open(task: Task): void {
    this.root.openTask(task.id);
  }

  update(task: Task, patch: TaskPatch): Promise<UpdatedTask | undefined> {
    return this.root.update(task, patch);
  }

  /** Completes an open task or reopens a completed one, celebrating milestones. */
  async toggle(task: Task): Promise<void> {
    const today = this.today();
    const completing = !task.completedAt;
    const doneToday = () =>
      this.root.topLevel.filter((t) => t.completedAt && todayKey(new Date(t.completedAt)) === today)
        .length;
    const dueBefore = this.root.dueCount(today);
    const doneBefore = doneToday();
    const topLevel = !task.parentId;
    const wasDue = topLevel && !!task.dueDate && task.dueDate <= today;

    const changed = await this.update(task, {
      completedAt: completing ? this.now().toISOString() : null,
    });
    if (!completing || !changed) return;

    const target = this.root.settings.dailyGoal ?? 5;
    // Undo reopens the task and takes back the next occurrence the completion made,
    // unless someone has used that occurrence since (the store decides).
    const made = changed.nextOccurrenceId;
    const undo: ToastButton = {
      label: 'Undo',
      onClick: () =>
        this.root.update(task, { completedAt: null }, made ? { dropOccurrenceId: made } : {}),
    };
    if (wasDue && dueBefore > 0 && this.root.dueCount(today) === 0) {
      this.feedback.confetti(1);
      this.feedback.sound('dayDone');
      this.feedback.toast('Everything for today is done. Enjoy the rest of your day!', undo);
    } else if (topLevel && doneBefore < target && doneToday() >= target) {
      this.feedback.confetti(0.6);
      this.feedback.sound('dailyGoal');
      this.feedback.toast(`Daily goal reached: ${target} task${plural(target)} done today`, undo);
    } else {
      this.feedback.sound(topLevel ? 'complete' : 'subtask');
      this.feedback.toast(
        task.recurrence
          ? `Completed “${task.title}”. Next one scheduled.`
          : `Completed “${task.title}”`,
        undo,
      );
    }
  }

  /** Copies a task and its sub-tasks; the copy opens. */
  async duplicate(task: Task): Promise<Task | undefined> {
    const subtasks = await this.subtasksOf(task);
    const copy = await this.root.change(
      async () => {
        const made = await this.store.addTask({
          title: `${task.title} (copy)`,
          description: task.description,
          priority: task.priority,
          dueDate: task.dueDate,
          labels: [...task.labels],
          projectId: task.projectId,
          sectionId: task.sectionId ?? null,
          recurrence: task.recurrence ?? null,
          type: task.type,
          points: task.points ?? null,
          statusId: task.statusId ?? null,
        });
        for (const sub of subtasks) {
          await this.store.addTask({
            title: sub.title,
            description: sub.description,
            priority: sub.priority,
            dueDate: sub.dueDate,
            labels: [...sub.labels],
            parentId: made.id,
          });
        }
        return made;
      },
      { board: this.isTeamTask(task) },
    );
    if (!copy) return undefined;
    this.root.openTask(copy.id);
    this.feedback.toast('Task duplicated');
    return copy;
  }

  /** Deletes a task; a personal one can be brought back (without its sub-tasks). */
  async remove(task: Task): Promise<boolean> {
    if (this.root.openTaskId === task.id) this.root.openTaskId = null;
    const team = this.isTeamTask(task);
    const done = await this.wrapped(() => this.store.deleteTask(task.id), team);
    if (!done) return false;
    const text = `Deleted “${task.title}”`;
    if (team) {
      this.feedback.toast(text);
      return true;
    }
    this.feedback.toast(text, {
      label: 'Undo',
      onClick: () =>
        this.root.change(() =>
          this.store.addTask({
            title: task.title,
            description: task.description,
            priority: task.priority,
            dueDate: task.dueDate,
            labels: [...task.labels],
            projectId: task.projectId,
            recurrence: task.recurrence,
            // A sub-task comes back under its parent and a task into its section,
            // rather than as a loose top-level task.
            parentId: task.parentId,
            sectionId: task.sectionId,
          }),
        ),
    });
    return true;
  }

  addSubtask(parent: Task, title: string): Promise<Task | undefined> {
    return this.root.change(
      () =>
        this.store.addTask({
          title,
          description: '',
          priority: 4,
          dueDate: null,
          labels: [],
          parentId: parent.id,
        }),
      { board: this.isTeamTask(parent) },
    );
  }

  /** Adds the "New task" dialog's task; it opens afterwards when asked. */
  async addFromDialog(input: NewTask, open = false): Promise<Task | undefined> {
    const task = await this.root.change(() => this.store.addTask(input), {
      board: this.isTeamProject(input.projectId),
    });
    if (!task) return undefined;
    this.feedback.toast(`Added “${task.title}”`);
    if (open) this.root.openTask(task.id);
    return task;
  }

  /** Four tasks that show how things work, offered on an empty My day. */
  async addSampleTasks(): Promise<void> {
    const today = this.today();
    const samples: NewTask[] = [
      {
        title: 'Try adding a task: press Q and type “Call mom tomorrow p1”',
        dueDate: today,
        priority: 1,
        labels: [],
      },
      {
        title: 'Open me to add sub-tasks, notes and a repeat',
        dueDate: today,
        priority: 2,
        labels: ['tips'],
      },
      {
        title: 'Plan your week in the Plan view (press 3)',
        dueDate: this.tomorrow(),
        priority: 4,
        labels: ['tips'],
      },
      { title: 'Create a project from the sidebar', dueDate: null, priority: 4, labels: [] },
    ];
    const done = await this.wrapped(() =>
      Promise.all(samples.map((s) => this.store.addTask({ ...s, description: '' }))),
    );
    if (done) this.feedback.toast('Added 4 sample tasks. Delete them any time.');
  }

  /** Adds parsed lines one after another; stops at the first failure, which reports itself. */
  async brainDump(records: readonly QuickAddRecord[]): Promise<number> {
    let added = 0;
    for (const record of records) {
      const task = await this.capture.addTaskFromQuickAdd({ ...record, description: '' });
      if (!task) break;
      added += 1;
    }
    if (added > 0) this.feedback.toast(`Added ${added} task${plural(added)}`);
    return added;
  }

  /** Moves a task of an ordered list to a target index (manual order). */
  async move(list: readonly Task[], taskId: string, target: number): Promise<void> {
    const changes = reorderPositions(list, taskId, target);
    if (!changes || changes.length === 0) return;
    const positions = new Map(changes.map((c) => [c.id, c.position]));
    this.root.tasks = this.root.tasks.map((t) =>
      positions.has(t.id) ? { ...t, position: positions.get(t.id)! } : t,
    );
    await this.wrapped(
      () => Promise.all(changes.map((c) => this.store.updateTask(c.id, { position: c.position }))),
      list.some((t) => this.isTeamTask(t)),
    );
  }

  /** Stores today's top three. */
  setTop3(ids: readonly string[]): Promise<boolean> {
    return this.root.setSettings({ top3: { day: this.today(), ids: [...ids] } });
  }

  /** The top three ids, only while they were chosen today. */
  get top3(): string[] {
    const top3 = this.root.settings.top3;
    return top3 && top3.day === this.today() ? [...top3.ids] : [];
  }
}
