// The changes views ask for, with their messages. Each one goes through the root's
// change wrapper (which reloads afterwards and reports a failure as "Something went
// wrong: …"), and only a change that succeeded gets its toast, sound or confetti.
import { todayKey, weekday } from '../../tasks/dates';
import type { AppRootState } from '../app-root.svelte';
import {
  inboxId,
  nowInstant,
  newId,
  type DailyGoal,
  type GoalBook,
  type NewGoal,
  type NewNote,
  type NewTask,
  type GoalPatch,
  type Note,
  type NotePatch,
  type Project,
  type ProjectPatch,
  type Task,
  type TaskPatch,
} from '../records';
import type { QuickAddRecord } from '../../tasks/quick-add/add';
import { errorText } from '../report';
import { featureOn } from '../store';
import { reorderPositions } from './reorder';
import type { SoundName } from './sounds';
import {
  savedTemplates,
  templateList,
  withoutTemplate,
  withTemplate,
  type TaskTemplate,
} from './templates';

const DAY_MS = 86_400_000;

export interface ToastButton {
  label: string;
  /** Runs the button's change; the promise settles when it is done. */
  onClick: () => Promise<unknown>;
}

/** What the actions tell the person: toasts, error toasts, sounds and confetti. */
export interface Feedback {
  toast(text: string, button?: ToastButton): void;
  error(text: string): void;
  sound(name: SoundName): void;
  confetti(strength: number): void;
}

/** A template task line read into task fields. */
export interface TemplateLineFields {
  title: string;
  priority: number;
  dueDate: string | null;
  labels: string[];
  recurrence: string | null;
}

/** The quick-add steps the capture work provides. */
export interface CaptureSteps {
  /** The project id for a project word: the Inbox without one, else a match or a new project. */
  resolveProjectForAdd(word: string | null | undefined): Promise<string>;
  /** Adds one record without a toast; reports its own failure and then gives undefined. */
  addTaskFromQuickAdd(
    record: QuickAddRecord,
    lockedProjectId?: string | null,
    sectionId?: string | null,
  ): Promise<Task | undefined>;
  /** Reads one template task line. */
  parseLine(text: string): TemplateLineFields;
}

/** A project template: loose task lines and sections with their lines. */
export interface ProjectTemplate {
  tasks: string[];
  sections: { name: string; tasks: string[] }[];
}

export type BulkKind = 'complete' | 'today' | 'tomorrow' | 'nodate' | 'move' | 'delete';

export type Ask = (
  title: string,
  description: string,
  confirmLabel?: string,
  destructive?: boolean,
) => Promise<boolean>;

export interface ActionDeps {
  root: AppRootState;
  feedback: Feedback;
  confirm: Ask;
  capture: CaptureSteps;
  /** Ends the multi-selection after a bulk action. */
  clearSelection?: () => void;
  now?: () => Date;
}

export const STARTER_AFFIRMATIONS: readonly string[] = [
  'I am worthy of all the good things coming my way.',
  'Everything I need comes to me easily and at the right time.',
  'I am grateful for my life and everything in it.',
  'My goals are already on their way to me.',
  'I am calm, confident and in charge of my day.',
  'I attract people and chances that help me grow.',
  'Money flows to me from expected and unexpected places.',
];

/** "s" when a count is not 1. */
export const plural = (n: number) => (n === 1 ? '' : 's');

/** Whether a goal is due on a day: bit 0 of `days` is Monday, bit 6 Sunday. */
export function goalDueOn(goal: DailyGoal, day: string): boolean {
  return (goal.days & (1 << ((weekday(day) + 6) % 7))) !== 0;
}

/** The check count of a goal on a day. */
export function goalCount(book: GoalBook, goalId: string, day: string): number {
  return book.checks.find((c) => c.goalId === goalId && c.day === day)?.count ?? 0;
}

export class RootActions {
  private readonly root: AppRootState;
  private readonly feedback: Feedback;
  private readonly ask: Ask;
  private readonly capture: CaptureSteps;
  private readonly clearSelection: () => void;
  private readonly now: () => Date;

  constructor(deps: ActionDeps) {
    this.root = deps.root;
    this.feedback = deps.feedback;
    this.ask = deps.confirm;
    this.capture = deps.capture;
    this.clearSelection = deps.clearSelection ?? (() => undefined);
    this.now = deps.now ?? (() => new Date());
  }

  private get store() {
    return this.root.store;
  }

  private today(): string {
    return todayKey(this.now());
  }

  /** The local day 86 400 000 ms from now. */
  private tomorrow(): string {
    return todayKey(new Date(this.now().getTime() + DAY_MS));
  }

  private isTeamProject(projectId: string | null | undefined): boolean {
    return !!projectId && !!this.root.projects.find((p) => p.id === projectId)?.workspaceId;
  }

  private isTeamTask(task: Task): boolean {
    return !!task.issueKey || this.isTeamProject(task.projectId);
  }

  private subtasksOf(taskId: string): Task[] {
    return this.root.tasks.filter((t) => t.parentId === taskId);
  }

  /** Runs several store calls as one wrapped change; true when all of them succeeded. */
  private async wrapped(run: () => Promise<unknown>, board = false): Promise<boolean> {
    return (
      (await this.root.change(
        async () => {
          await run();
          return true;
        },
        { board },
      )) === true
    );
  }

  // ——— Tasks ———

  open(task: Task): void {
    this.root.openTask(task.id);
  }

  update(task: Task, patch: TaskPatch): Promise<Task | undefined> {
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
    const undo: ToastButton = {
      label: 'Undo',
      onClick: () => this.update(task, { completedAt: null }),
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
    const subtasks = this.subtasksOf(task.id);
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
    if (!done) return false;
    if (kind === 'complete') this.feedback.sound(n > 1 ? 'goal' : 'complete');
    const verb = kind === 'delete' ? 'Deleted' : kind === 'complete' ? 'Completed' : 'Updated';
    this.feedback.toast(`${verb} ${n} task${plural(n)}`);
    this.clearSelection();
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

  // ——— Templates ———

  /** The templates offered, or none when the site switched templates off. */
  get templates(): TaskTemplate[] {
    if (!featureOn(this.root.site?.features, 'templates')) return [];
    return templateList(this.root.settings);
  }

  /** Adds a task with the template's sub-tasks; "Undo" removes it again. */
  async applyTemplate(
    template: TaskTemplate,
    options: { dueDate?: string | null; projectId?: string | null } = {},
  ): Promise<Task | undefined> {
    const task = await this.root.change(async () => {
      const projectId = template.project
        ? await this.capture.resolveProjectForAdd(template.project)
        : (options.projectId ?? inboxId(this.root.projects));
      const made = await this.store.addTask({
        title: template.title,
        description: template.description ?? '',
        priority: template.priority ?? 4,
        dueDate: options.dueDate ?? null,
        labels: [...(template.labels ?? [])],
        projectId,
      });
      for (const title of template.subtasks) {
        await this.store.addTask({
          title,
          description: '',
          priority: 4,
          dueDate: null,
          labels: [],
          parentId: made.id,
        });
      }
      return made;
    });
    if (!task) return undefined;
    const n = template.subtasks.length;
    this.feedback.toast(
      n > 0 ? `Added “${task.title}” with ${n} sub-tasks` : `Added “${task.title}”`,
      { label: 'Undo', onClick: () => this.wrapped(() => this.store.deleteTask(task.id)) },
    );
    return task;
  }

  /** Saves a task (with its sub-tasks' titles) as the newest template. */
  async saveAsTemplate(task: Task): Promise<TaskTemplate | undefined> {
    const project = this.root.projects.find((p) => p.id === task.projectId);
    const template: TaskTemplate = {
      id: `tpl-${newId()}`,
      name: task.title.trim() || task.title,
      title: task.title,
      ...(task.description ? { description: task.description } : {}),
      priority: task.priority,
      ...(task.labels.length > 0 ? { labels: [...task.labels] } : {}),
      project: project && !project.workspaceId && !project.isInbox ? project.name : null,
      subtasks: this.subtasksOf(task.id).map((t) => t.title),
    };
    const saved = await this.root.setSettings({
      taskTemplates: withTemplate(savedTemplates(this.root.settings), template),
    });
    if (saved === false) return undefined;
    this.feedback.toast(
      `Saved “${task.title}” as a template. Use it from the composer's Template chip.`,
    );
    return template;
  }

  /** Hides a built-in template or removes a saved one. */
  async deleteTemplate(id: string): Promise<void> {
    const patch = withoutTemplate(this.root.settings, id);
    if (patch) await this.root.setSettings(patch);
  }

  // ——— Projects ———

  /** Changes a project; a key change, archiving and restoring have their own messages. */
  async updateProject(project: Project, patch: ProjectPatch): Promise<Project | undefined> {
    if (patch.key !== undefined) {
      try {
        const changed = await this.store.updateProject(project.id, patch);
        await this.root.reload();
        this.root.boardVersion += 1;
        const key = changed.key ?? patch.key;
        this.feedback.toast(`Key changed to ${key}. Issues are now ${key}-1, ${key}-2…`);
        return changed;
      } catch (err) {
        const fields = (err as { fields?: Record<string, unknown> } | null)?.fields;
        const forKey = typeof fields?.['key'] === 'string' ? fields['key'] : undefined;
        this.feedback.error(forKey ?? `Couldn't change the key: ${errorText(err)}`);
        return undefined;
      }
    }
    const board =
      patch.sprintsEnabled !== undefined ||
      patch.sprintWeeks !== undefined ||
      patch.icon !== undefined ||
      patch.logo !== undefined;
    const changed = await this.root.change(() => this.store.updateProject(project.id, patch), {
      board,
    });
    if (!changed) return undefined;
    if (patch.archived !== undefined) {
      await this.root.reloadArchived();
      if (patch.archived) {
        this.feedback.toast(`Archived “${project.name}”`, {
          label: 'Undo',
          onClick: () => this.updateProject(project, { archived: false }),
        });
      } else {
        this.feedback.toast(`Restored “${project.name}”`);
      }
    }
    return changed;
  }

  /** Asks, then deletes a project and every task in it. */
  async deleteProject(project: Project, options: { open?: boolean } = {}): Promise<boolean> {
    const yes = await this.ask(
      `Delete “${project.name}”?`,
      "Every task in it is deleted too. This can't be undone.",
      'Delete project',
      true,
    );
    if (!yes) return false;
    const done = await this.wrapped(
      () => this.store.deleteProject(project.id),
      !!project.workspaceId,
    );
    if (!done) return false;
    await this.root.reloadArchived();
    if (options.open) this.root.go('projects');
    this.feedback.toast(`Deleted “${project.name}”`);
    return true;
  }

  /** Creates a personal project, with a project template's sections and tasks when given. */
  async createProject(
    name: string,
    color: string,
    template?: ProjectTemplate,
  ): Promise<Project | undefined> {
    const { sections: canSection, recurrence } = this.store.capabilities;
    const addLine = (line: string, projectId: string, sectionId: string | null) => {
      const fields = this.capture.parseLine(line);
      return this.store.addTask({
        title: fields.title,
        description: '',
        priority: fields.priority,
        dueDate: fields.dueDate,
        labels: fields.labels,
        recurrence: recurrence ? fields.recurrence : null,
        projectId,
        sectionId,
      });
    };
    const project = await this.root.change(async () => {
      const made = await this.store.addProject(name, color);
      if (template) {
        for (const line of template.tasks) await addLine(line, made.id, null);
        for (const section of template.sections) {
          const sectionId =
            canSection && this.store.addSection
              ? (await this.store.addSection(made.id, section.name)).id
              : null;
          for (const line of section.tasks) await addLine(line, made.id, sectionId);
        }
      }
      return made;
    });
    if (!project) return undefined;
    this.feedback.toast(`Created “${project.name}”`);
    return project;
  }

  // ——— Daily goals ———

  /** Sets a goal's count for a day at once; a reached target is celebrated once saved. */
  async setGoalCount(goalId: string, day: string, count: number): Promise<boolean> {
    const kept = this.root.goalBook;
    const next = Math.max(0, Math.round(count));
    const checks = kept.checks.filter((c) => !(c.goalId === goalId && c.day === day));
    if (next > 0) checks.push({ goalId, day, count: next });
    const book: GoalBook = { goals: kept.goals, checks };
    this.root.goalBook = book;

    const goal = kept.goals.find((g) => g.id === goalId);
    const reached = !!goal && goalCount(kept, goalId, day) < goal.target && next >= goal.target;
    try {
      if (!this.store.setGoalCheck) throw new Error("This store doesn't keep daily goals");
      await this.store.setGoalCheck(goalId, day, next);
    } catch (err) {
      this.root.goalBook = kept;
      this.feedback.error(`Couldn't save that: ${errorText(err)}`);
      return false;
    }
    if (reached) {
      const due = book.goals.filter((g) => !g.archived && goalDueOn(g, day));
      const perfect = due.length > 1 && due.every((g) => goalCount(book, g.id, day) >= g.target);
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
    return this.root.change(() => this.need(this.store.addGoal, 'goals').call(this.store, input));
  }

  updateGoal(goal: DailyGoal, patch: GoalPatch): Promise<DailyGoal | undefined> {
    return this.root.change(() =>
      this.need(this.store.updateGoal, 'goals').call(this.store, goal.id, patch),
    );
  }

  async deleteGoal(goal: DailyGoal): Promise<boolean> {
    const yes = await this.ask(
      `Delete “${goal.title}”?`,
      'Its streak and history go too. To keep them, archive it on the Daily goals page instead.',
      'Delete goal',
      true,
    );
    if (!yes) return false;
    return this.wrapped(() => this.need(this.store.deleteGoal, 'goals').call(this.store, goal.id));
  }

  // ——— Notes ———

  private need<F>(op: F | undefined, what: string): F {
    if (!op) throw new Error(`This store doesn't keep ${what}`);
    return op;
  }

  addNote(input: NewNote): Promise<Note | undefined> {
    return this.root.change(() => this.need(this.store.addNote, 'notes').call(this.store, input));
  }

  /** Changes a note; a dream or item that comes true gets confetti and its sound once saved. */
  async updateNote(note: Note, patch: NotePatch): Promise<Note | undefined> {
    const cameTrue = !!patch.achievedOn && !note.achievedOn;
    const changed = await this.root.change(() =>
      this.need(this.store.updateNote, 'notes').call(this.store, note.id, patch),
    );
    if (changed && cameTrue) {
      this.feedback.confetti(1);
      this.feedback.sound('dream');
    }
    return changed;
  }

  private deleteNoteNow(note: Note): Promise<boolean> {
    return this.wrapped(() => this.need(this.store.deleteNote, 'notes').call(this.store, note.id));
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
        ? this.need(this.store.updateNote, 'notes').call(this.store, current.id, { body })
        : this.need(this.store.addNote, 'notes').call(this.store, {
            kind: 'gratitude',
            day,
            body,
          }),
    );
  }

  /** Adds the starter affirmations when there are none yet (archived ones count). */
  async seedAffirmations(): Promise<void> {
    const addNote = this.store.addNote;
    if (!addNote || this.root.notes.some((n) => n.kind === 'affirmation')) return;
    await this.wrapped(async () => {
      for (const title of STARTER_AFFIRMATIONS) {
        await addNote.call(this.store, { kind: 'affirmation', title });
      }
    });
  }

  // ——— My day ———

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
