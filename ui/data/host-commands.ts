// Every command the desktop host answers, with its arguments and its result, and every
// event it sends. Argument keys are the wire names the host decodes; results are the
// JSON the host replies with, so a command without a value answers null.
import type {
  DailyGoal,
  GoalBook,
  GoalCheck,
  NewTask,
  Note,
  Project,
  ProjectPatch,
  Section,
  Task,
  TaskPatch,
  TaskUpdateOptions,
  UpdatedTask,
} from './records';

/** A command that takes no arguments (the bridge sends an empty object). */
type NoArgs = Record<string, never>;

interface Command<Args, Result> {
  args: Args;
  result: Result;
}

/** The core's store, cache and tray commands (the ones `vantle-cmd` runs too). */
export interface CoreCommands {
  /** With `completedSince`, older completed tasks are left out (see `tasksCompletedSince`). */
  list_tasks: Command<{ completedSince?: string }, Task[]>;
  search_tasks: Command<{ query: string }, Task[]>;
  add_task: Command<{ input: NewTask }, Task>;
  update_task: Command<{ id: string; patch: TaskPatch } & TaskUpdateOptions, UpdatedTask>;
  delete_task: Command<{ id: string }, null>;
  list_projects: Command<NoArgs, Project[]>;
  list_archived_projects: Command<NoArgs, Project[]>;
  add_project: Command<{ name: string; color: string }, Project>;
  update_project: Command<{ id: string; patch: ProjectPatch }, Project>;
  delete_project: Command<{ id: string }, null>;
  list_sections: Command<NoArgs, Section[]>;
  add_section: Command<{ projectId: string; name: string }, Section>;
  delete_section: Command<{ id: string }, null>;
  list_goals: Command<NoArgs, GoalBook>;
  /** Inserts or replaces the goal with its id, kept whole. */
  save_goal: Command<{ goal: DailyGoal }, null>;
  /** The goal goes with all its checks. */
  delete_goal: Command<{ id: string }, null>;
  /** A count of 0 or less leaves no check; an unknown goal fails with "Goal not found". */
  set_goal_check: Command<{ goalId: string; day: string; count: number }, null>;
  list_notes: Command<NoArgs, Note[]>;
  save_note: Command<{ note: Note }, null>;
  /** The note goes with the notes that belong to it. */
  delete_note: Command<{ id: string }, null>;
  /** Takes over records kept elsewhere before; ids the store holds already are left alone. */
  import_growth: Command<
    { goals: DailyGoal[]; checks: GoalCheck[]; notes: Note[] },
    { goals: number; checks: number; notes: number }
  >;
  /** The cache file's text, or null when there is none. */
  read_cache: Command<{ name: string }, string | null>;
  write_cache: Command<{ name: string; data: string }, null>;
  /** A count shows on the tray instead of the store's; null hands the tray back. */
  set_due_count: Command<{ count: number | null }, null>;
  quit_app: Command<NoArgs, null>;
}

/** The desktop window's own commands: the frame, start with the system, links, notices, secrets. */
export interface ShellCommands {
  window_minimize: Command<NoArgs, null>;
  window_toggle_maximize: Command<NoArgs, null>;
  /** Closing hides the window; the program keeps running in the tray. */
  window_hide: Command<NoArgs, null>;
  window_start_drag: Command<NoArgs, null>;
  autostart_enable: Command<NoArgs, null>;
  autostart_disable: Command<NoArgs, null>;
  autostart_is_enabled: Command<NoArgs, boolean>;
  /** Web, mail and telephone addresses only; others are refused. */
  open_url: Command<{ url: string }, null>;
  /** A click on it shows the window and, when a task is named, sends "open-task". */
  notification_show: Command<{ title: string; body?: string; taskId?: string }, null>;
  /** Small secrets kept in the system's Secret Service by key; null when none is kept. */
  secret_get: Command<{ key: string }, string | null>;
  secret_set: Command<{ key: string; value: string }, null>;
  /** Forgetting a key that is not kept succeeds. */
  secret_delete: Command<{ key: string }, null>;
  /**
   * The account server the page may connect to (http or https). False: the page must load
   * again before its connections reach it.
   */
  server_address_set: Command<{ url: string }, boolean>;
}

export type HostCommands = CoreCommands & ShellCommands;
export type HostCommand = keyof HostCommands;
export type HostArgs<K extends HostCommand> = HostCommands[K]['args'];
export type HostResult<K extends HostCommand> = HostCommands[K]['result'];

/** Events the host sends the page, with their payloads. */
export interface HostEvents {
  /** The add shortcut or the tray's "Quick Add": the window is already shown. */
  'quick-add': null;
  /** A click on a desktop notification that named a task: the window is already shown. */
  'open-task': { taskId: string };
}
export type HostEvent = keyof HostEvents;
