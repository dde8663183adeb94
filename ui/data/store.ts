// The one data interface of the interface. Every view reads and changes data through
// a ClientStore; which implementation sits behind it is AppBootstrap's choice.
import type {
  DailyGoal,
  GoalBook,
  GoalPatch,
  NewGoal,
  NewNote,
  NewTask,
  Note,
  NotePatch,
  Project,
  ProjectPatch,
  Section,
  Task,
  TaskPatch,
  TaskUpdateOptions,
  UpdatedTask,
} from './records';
import type { ListTasksOptions } from './model/completed-window';
import type { StatsRecord } from './model/stats';
import type { Settings } from './settings';

/**
 * How a back end's task operations behave; these have no members of their own to be
 * present or absent. The site can switch comments off on top (see LiveState).
 */
export interface Capabilities {
  subtasks: boolean;
  recurrence: boolean;
  reminders: boolean;
  comments: boolean;
}

export const LOCAL_CAPABILITIES: Readonly<Capabilities> = Object.freeze({
  subtasks: true,
  recurrence: true,
  reminders: true,
  comments: false,
});

/** A live server event (delivered by the server back ends through `subscribe`). */
export interface StoreEvent {
  type: string;
  taskId?: string;
  projectId?: string;
  origin?: string;
  actorId?: string;
  [key: string]: unknown;
}

// Each optional subject below is present or absent as a whole: a view offers the
// feature when the subject is there and calls its operations on that object.

/** Sections inside projects. */
export interface SectionStore {
  /** Every section of every project. */
  list(): Promise<Section[]>;
  add(projectId: string, name: string): Promise<Section>;
  /** The section's tasks stay in the project without a section. */
  delete(id: string): Promise<void>;
}

/** Search by the back end; without it the loaded titles are searched. */
export interface TaskSearch {
  tasks(query: string): Promise<Task[]>;
}

/** One task by id, for tasks that are not among the loaded ones. */
export interface TaskLookup {
  /** Rejects when there is no such task. */
  task(id: string): Promise<Task>;
}

/** Settings kept by the back end; without it they live only in local storage. */
export interface SettingsStore {
  /** An empty object when none were saved. */
  load(): Promise<Settings>;
  save(settings: Settings): Promise<Settings>;
}

export interface GoalStore {
  list(): Promise<GoalBook>;
  add(input: NewGoal): Promise<DailyGoal>;
  update(id: string, patch: GoalPatch): Promise<DailyGoal>;
  delete(id: string): Promise<void>;
  /** A count of 0 or less removes the day's check. */
  setCheck(goalId: string, day: string, count: number): Promise<void>;
}

/** Notes of every kind: notes, dreams, affirmations, gratitude, lists and their items. */
export interface NoteStore {
  list(): Promise<Note[]>;
  add(input: NewNote): Promise<Note>;
  update(id: string, patch: NotePatch): Promise<Note>;
  /** Removes the note and the notes that belong to it. */
  delete(id: string): Promise<void>;
}

export interface ImageStore {
  /** The address to put in Markdown: inline data locally, a server path otherwise. */
  upload(picture: Blob): Promise<string>;
}

// Server back ends only. Their result shapes are fixed by the server client and the
// synchronised store, which fill in these subjects.

/** The link to a server: this run's identity, its picture addresses and live events. */
export interface RemoteLink {
  instanceId(): string;
  /** A server path made absolute on the current server. */
  assetUrl(path: string): string | undefined;
  subscribe(onEvent: (event: StoreEvent) => void, onLive?: (up: boolean) => void): () => void;
}

/** The signed-in user's profile. */
export interface AccountStore {
  updateProfile(name: string): Promise<unknown>;
  avatar(): Promise<string | null>;
  setAvatar(picture: Blob): Promise<unknown>;
  removeAvatar(): Promise<unknown>;
}

export interface NotificationStore {
  list(): Promise<unknown>;
  /** Marks the given ids, or every item, read. */
  read(which: number[] | 'all'): Promise<unknown>;
  /** The server's public key for push subscriptions, URL-safe base64. */
  pushKey(): Promise<string>;
  /** Keeps this device's push subscription (its JSON form) for the account. */
  pushSubscribe(subscription: unknown): Promise<unknown>;
  pushUnsubscribe(endpoint: string): Promise<unknown>;
}

export interface TeamStore {
  board(projectId: string): Promise<unknown>;
}

export interface CalendarFeedStore {
  feed(): Promise<{ url: string | null }>;
}

export interface StatsSource {
  /** Statistics over the last days; without it the app counts the loaded tasks. */
  summary(days: number): Promise<StatsRecord>;
}

/** Operations every back end has, then the subjects a back end may offer. */
export interface ClientStore {
  readonly capabilities: Capabilities;

  /** Every live task; with `completedSince`, only the ones `tasksCompletedSince` keeps. */
  listTasks(options?: ListTasksOptions): Promise<Task[]>;
  listProjects(): Promise<Project[]>;
  listArchivedProjects(): Promise<Project[]>;
  addTask(input: NewTask): Promise<Task>;
  updateTask(id: string, patch: TaskPatch, options?: TaskUpdateOptions): Promise<UpdatedTask>;
  deleteTask(id: string): Promise<void>;
  addProject(name: string, color: string): Promise<Project>;
  updateProject(id: string, patch: ProjectPatch): Promise<Project>;
  deleteProject(id: string): Promise<void>;

  readonly sections?: SectionStore;
  readonly search?: TaskSearch;
  readonly lookup?: TaskLookup;
  readonly settings?: SettingsStore;
  readonly goals?: GoalStore;
  readonly notes?: NoteStore;
  readonly images?: ImageStore;

  readonly remote?: RemoteLink;
  readonly account?: AccountStore;
  /** Present on server back ends: the notification list, live events and push. */
  readonly notifications?: NotificationStore;
  /** Boards, workspaces and the team parts of the task editor (unless the site says no). */
  readonly teams?: TeamStore;
  readonly calendar?: CalendarFeedStore;
  readonly stats?: StatsSource;
}

/** Feature switches of the site; a feature is on unless its value is false. */
export type SiteFeatures = Record<string, boolean | undefined>;

export function featureOn(features: SiteFeatures | undefined, name: string): boolean {
  return features?.[name] !== false;
}
