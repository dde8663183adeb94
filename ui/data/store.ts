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
} from './records';
import type { Settings } from './settings';

export interface Capabilities {
  subtasks: boolean;
  sections: boolean;
  recurrence: boolean;
  teams: boolean;
  comments: boolean;
  reminders: boolean;
}

export const LOCAL_CAPABILITIES: Readonly<Capabilities> = Object.freeze({
  subtasks: true,
  sections: true,
  recurrence: true,
  teams: false,
  comments: false,
  reminders: true,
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

/**
 * Operations every back end has, plus optional ones. A view must test an optional
 * member for presence before offering the feature that needs it.
 */
export interface ClientStore {
  readonly capabilities: Capabilities;

  listTasks(): Promise<Task[]>;
  getTask?(id: string): Promise<Task>;
  listProjects(): Promise<Project[]>;
  listArchivedProjects(): Promise<Project[]>;
  addTask(input: NewTask): Promise<Task>;
  updateTask(id: string, patch: TaskPatch): Promise<Task>;
  deleteTask(id: string): Promise<void>;
  addProject(name: string, color: string): Promise<Project>;
  updateProject(id: string, patch: ProjectPatch): Promise<Project>;
  deleteProject(id: string): Promise<void>;
  listSections?(): Promise<Section[]>;
  addSection?(projectId: string, name: string): Promise<Section>;
  deleteSection?(id: string): Promise<void>;
  search?(query: string): Promise<Task[]>;

  getSettings?(): Promise<Settings>;
  saveSettings?(settings: Settings): Promise<Settings>;

  listGoals?(): Promise<GoalBook>;
  addGoal?(input: NewGoal): Promise<DailyGoal>;
  updateGoal?(id: string, patch: GoalPatch): Promise<DailyGoal>;
  deleteGoal?(id: string): Promise<void>;
  setGoalCheck?(goalId: string, day: string, count: number): Promise<void>;

  listNotes?(): Promise<Note[]>;
  addNote?(input: NewNote): Promise<Note>;
  updateNote?(id: string, patch: NotePatch): Promise<Note>;
  deleteNote?(id: string): Promise<void>;

  uploadImage?(picture: Blob): Promise<string>;

  // Server back ends only. Their shapes are fixed by the server client and the
  // synchronised store, which fill in these members.
  stats?(days: number): Promise<unknown>;
  updateProfile?(name: string): Promise<unknown>;
  myAvatar?(): Promise<string | null>;
  setAvatar?(picture: Blob): Promise<unknown>;
  removeAvatar?(): Promise<unknown>;
  assetUrl?(path: string): string | undefined;
  instanceId?(): string;
  subscribe?(onEvent: (event: StoreEvent) => void, onLive?: (up: boolean) => void): () => void;
  notifications?(): Promise<unknown>;
  board?(projectId: string): Promise<unknown>;
  calendarFeed?(): Promise<{ url: string | null }>;
}

/** A back end with a notification list is a server back end. */
export function isServerStore(store: ClientStore): boolean {
  return typeof store.notifications === 'function';
}

/** A back end with boards is a team back end unless the site switched teams off. */
export function isTeamStore(store: ClientStore, features: SiteFeatures | undefined): boolean {
  return typeof store.board === 'function' && features?.['teams'] !== false;
}

export function supportsNotes(store: ClientStore): boolean {
  return typeof store.listNotes === 'function';
}

export function supportsGoals(store: ClientStore): boolean {
  return typeof store.listGoals === 'function';
}

export function syncsSettings(store: ClientStore): boolean {
  return typeof store.saveSettings === 'function';
}

/** Feature switches of the site; a feature is on unless its value is false. */
export type SiteFeatures = Record<string, boolean | undefined>;

export function featureOn(features: SiteFeatures | undefined, name: string): boolean {
  return features?.[name] !== false;
}
