// The changes views can ask the app for, by subject. The app's action classes implement
// these; views call them as `ctx.actions.x(...)` without depending on the app itself.
import type {
  DailyGoal,
  FocusRun,
  GoalPatch,
  NewGoal,
  NewNote,
  NewTask,
  Note,
  NotePatch,
  Project,
  ProjectPatch,
  Task,
  TaskPatch,
} from './records';
import type { TaskTemplate } from './templates';

export type BulkKind = 'complete' | 'today' | 'tomorrow' | 'nodate' | 'move' | 'delete';

/** A project template: loose task lines and sections with their lines. */
export interface ProjectTemplate {
  tasks: string[];
  sections: { name: string; tasks: string[] }[];
}

export interface TaskActions {
  open(task: Task): void;
  update(task: Task, patch: TaskPatch): Promise<Task | undefined>;
  /** Completes an open task or reopens a completed one, celebrating milestones. */
  toggle(task: Task): Promise<void>;
  /** Copies a task and its sub-tasks; the copy opens. */
  duplicate(task: Task): Promise<Task | undefined>;
  /** Deletes a task; a personal one can be brought back (without its sub-tasks). */
  remove(task: Task): Promise<boolean>;
  addSubtask(parent: Task, title: string): Promise<Task | undefined>;
  /** Adds the "New task" dialog's task; it opens afterwards when asked. */
  addFromDialog(input: NewTask, open?: boolean): Promise<Task | undefined>;
  /** Four tasks that show how things work, offered on an empty My day. */
  addSampleTasks(): Promise<void>;
  /** Moves a task of an ordered list to a target index (manual order). */
  move(list: readonly Task[], taskId: string, target: number): Promise<void>;
  /** Stores today's top three. */
  setTop3(ids: readonly string[]): Promise<boolean>;
  /** The top three ids, only while they were chosen today. */
  readonly top3: string[];
}

export interface BulkActions {
  /** Applies one change to every selected task; "delete" asks first. */
  bulk(ids: readonly string[], kind: BulkKind, projectId?: string): Promise<boolean>;
  /** The given tasks move to a day, with "Undo"; `where` names the day in the toast. */
  moveTasks(tasks: readonly Task[], day: string, where: string): Promise<void>;
  /** Every open top-level task due today or earlier moves to tomorrow. */
  moveDueToTomorrow(): Promise<void>;
  /** Every open top-level task due before today moves to today. */
  moveOverdueToToday(): Promise<void>;
}

export interface ApplyTemplateOptions {
  dueDate?: string | null;
  projectId?: string | null;
  project?: string | null;
}

export interface TemplateActions {
  /** The templates offered, or none when the site switched templates off. */
  readonly templates: TaskTemplate[];
  /**
   * Adds a task with the template's sub-tasks; "Undo" removes it again. Its project is the
   * template's own, else `projectId`, else `project` (a name; a new one is created), else the Inbox.
   */
  applyTemplate(template: TaskTemplate, options?: ApplyTemplateOptions): Promise<Task | undefined>;
  /** Saves a task (with its sub-tasks' titles) as the newest template. */
  saveAsTemplate(task: Task): Promise<TaskTemplate | undefined>;
  /** Hides a built-in template or removes a saved one. */
  deleteTemplate(id: string): Promise<void>;
}

export interface ProjectActions {
  /** Changes a project; a key change, archiving and restoring have their own messages. */
  updateProject(project: Project, patch: ProjectPatch): Promise<Project | undefined>;
  /** Asks, then deletes a project and every task in it. */
  deleteProject(project: Project, options?: { open?: boolean }): Promise<boolean>;
  /** Creates a personal project, with a project template's sections and tasks when given. */
  createProject(
    name: string,
    color: string,
    template?: ProjectTemplate,
  ): Promise<Project | undefined>;
}

/** Daily goals, notes, dreams, lists, gratitude and affirmations. */
export interface GrowthActions {
  /** Sets a goal's count for a day at once; a reached target is celebrated once saved. */
  setGoalCount(goalId: string, day: string, count: number): Promise<boolean>;
  addGoal(input: NewGoal): Promise<DailyGoal | undefined>;
  updateGoal(goal: DailyGoal, patch: GoalPatch): Promise<DailyGoal | undefined>;
  deleteGoal(goal: DailyGoal): Promise<boolean>;
  addNote(input: NewNote): Promise<Note | undefined>;
  /** Changes a note; a dream or item that comes true gets confetti and its sound once saved. */
  updateNote(note: Note, patch: NotePatch): Promise<Note | undefined>;
  /** Moves a note of an ordered run (a list's open items) to a target index. */
  moveNote(ordered: readonly Note[], noteId: string, target: number): Promise<boolean>;
  /** Removes a list item without asking; "Undo" adds it back. */
  deleteListItem(item: Note): Promise<boolean>;
  /** Asks, then deletes a list with its items; `close` shuts the list if it is open. */
  deleteList(list: Note, close?: () => void): Promise<boolean>;
  /** Deletes a dream or a note after asking, or an affirmation at once with "Undo". */
  deleteNote(note: Note): Promise<boolean>;
  /** Stores a day's gratitude lines in that day's gratitude note. */
  saveGratitude(day: string, lines: readonly string[]): Promise<boolean>;
  /** Adds the starter affirmations when there are none yet (archived ones count). */
  seedAffirmations(): Promise<void>;
}

/** The focus timer's run. Nothing about a run is recorded beyond the run itself. */
export interface FocusActions {
  /** Starts a run on a task, replacing any current one, and closes the task panel. */
  focus(task: Task): void;
  /** Replaces the run (pause, resume, extend). */
  changeFocus(run: FocusRun): void;
  stopFocus(): void;
  /** Ends the run, then completes its task when it is known and still open. */
  focusDone(): Promise<void>;
  /** The run's time is up: its sound and the alert with an "Open" button. */
  focusFinished(): void;
}

/** Every change a view asks for, with its messages, sounds and celebrations. */
export type Actions = TaskActions &
  BulkActions &
  TemplateActions &
  ProjectActions &
  GrowthActions &
  FocusActions;
