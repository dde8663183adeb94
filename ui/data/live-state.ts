// What views read and steer of the app's live state: the loaded lists, the settings,
// the current view and task, and the header search. The app's root state implements
// it; views reach it through the app context without depending on the app itself.
import type { NotificationFeed } from './notification-feed.svelte';
import type { PushSwitch } from './push-switch.svelte';
import type { FocusRun, GoalBook, Note, Project, Section, Task, TaskPatch } from './records';
import type { Settings } from './settings';
import type { SiteInfo } from './site';
import type { Capabilities, ClientStore } from './store';

export interface LiveState {
  readonly store: ClientStore;
  /** The account's notifications behind the header's bell; absent without a server. */
  readonly notificationFeed: NotificationFeed | undefined;
  /** "Push to this device": "unsupported" outside the web build with an account. */
  readonly push: PushSwitch;
  readonly tasks: Task[];
  readonly projects: Project[];
  readonly sections: Section[];
  /** Daily goals and their day counts; empty when the store keeps none. */
  readonly goalBook: GoalBook;
  /** Notes of every kind; empty when the store keeps none. */
  readonly notes: Note[];
  readonly archivedProjects: Project[];
  /** The loaded tasks without a parent. */
  readonly topLevel: Task[];
  /** Labels of all loaded tasks, sorted, each once. */
  readonly labels: string[];
  readonly settings: Settings;
  readonly site: SiteInfo | undefined;
  readonly loading: boolean;
  /**
   * Every completed task is among `tasks`; until a view asks for them, only the open
   * ones, those completed in the recent days and the sub-tasks of those are.
   */
  readonly completedHistory: boolean;
  /** Capabilities as views see them: the site can switch comments off. */
  readonly capabilities: Capabilities;
  /** The theme in effect. */
  readonly theme: 'light' | 'dark';

  readonly view: string;
  /** The view to show: one whose feature is off falls back to "home". */
  readonly shownView: string;
  /** The project shown while the view is "project". */
  readonly projectId: string | null;
  /** The task whose panel is open; views close the panel by setting it to null. */
  openTaskId: string | null;
  /** The task shown in the detail panel. */
  readonly shownTask: Task | undefined;
  readonly openSubtasks: Task[];
  /** The focus timer's run, when one exists. */
  readonly focus: FocusRun | null;
  /** The site offers the focus timer. */
  readonly focusOn: boolean;

  readonly searchQuery: string;
  readonly searching: boolean;
  /** Search results, or the loaded tasks whose titles contain the text while they are missing. */
  readonly matches: Task[];

  /** Open top-level tasks due on or before a day (today when left out). */
  dueCount(today?: string): number;
  /** Loads every list from the store at once and replaces them together. */
  reload(): Promise<void>;
  /** Reloads the archived projects; a failure keeps the loaded list. */
  reloadArchived(): Promise<void>;
  /**
   * Loads every completed task from now on; a view that shows completed tasks older than
   * the recent days calls it when it shows and waits for `completedHistory`.
   */
  loadCompletedHistory(): Promise<void>;
  /**
   * Runs a store change: reloads after success and gives its result; a failure is
   * reported once and gives undefined.
   */
  change<T>(run: () => Promise<T>, options?: { board?: boolean }): Promise<T | undefined>;
  /** Applies a task patch at once, then stores it. */
  update(task: Task, patch: TaskPatch): Promise<Task | undefined>;
  /** Changes some settings keys; false when they could not be stored (already reported). */
  setSettings(patch: Partial<Settings>): Promise<boolean>;
  /** Sets the header search text; the store is asked a moment after the last change. */
  setSearch(text: string): void;
  /** Changing the view closes the open task and clears the search. */
  go(view: string): void;
  /** Shows a project's page (or its board, for team projects). */
  openProject(id: string): void;
  /** Opens a task by id, fetching it from the store when it is not loaded. */
  openTask(id: string): Promise<void>;
}
