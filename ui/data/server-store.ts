// The ClientStore whose every operation is one call to the server. It serves the
// first upload of local data and is the base `SyncedStore` sends through.
import type { ApiClient, User } from './api-client';
import { subscribeEvents } from './event-stream';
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
  UpdatedTask,
} from './records';
import type { Settings } from './settings';
import type {
  AccountStore,
  CalendarFeedStore,
  Capabilities,
  ClientStore,
  GoalStore,
  ImageStore,
  NoteStore,
  NotificationStore,
  RemoteLink,
  SectionStore,
  SettingsStore,
  StatsSource,
  StoreEvent,
  TaskLookup,
  TaskSearch,
} from './store';
import { tasksCompletedSince, type ListTasksOptions } from './model/completed-window';
import { systemZone } from './model/dates';

// Comments belong to the team endpoints, which this server does not answer yet.
export const SERVER_CAPABILITIES: Readonly<Capabilities> = Object.freeze({
  subtasks: true,
  recurrence: true,
  reminders: true,
  comments: false,
});

/** What `/sync` answers: the person's whole data in one call. */
export interface SyncSnapshot {
  tasks: Task[];
  projects: Project[];
  sections: Section[];
  settings: Settings | null;
  goals: GoalBook | null;
  notes: Note[] | null;
}

/** A creation sent with an `Idempotency-Key`: sent again, it creates nothing twice. */
export interface CreateOptions {
  key?: string;
}

const enc = encodeURIComponent;

export class ServerStore implements ClientStore {
  readonly capabilities = SERVER_CAPABILITIES;

  constructor(readonly api: ApiClient) {}

  private keyed(options: CreateOptions | undefined) {
    return options?.key ? { headers: { 'Idempotency-Key': options.key } } : {};
  }

  // The server answers every task; the older completions are left out here.
  async listTasks(options?: ListTasksOptions): Promise<Task[]> {
    return tasksCompletedSince(await this.api.request<Task[]>('GET', '/tasks'), options);
  }
  listProjects(): Promise<Project[]> {
    return this.api.request('GET', '/projects');
  }
  listArchivedProjects(): Promise<Project[]> {
    return this.api.request('GET', '/projects?archived=true');
  }
  addTask(input: NewTask, options?: CreateOptions): Promise<Task> {
    return this.api.request('POST', '/tasks', input, this.keyed(options));
  }
  updateTask(id: string, patch: TaskPatch): Promise<UpdatedTask> {
    return this.api.request('PATCH', `/tasks/${enc(id)}`, patch);
  }
  deleteTask(id: string): Promise<void> {
    return this.api.request('DELETE', `/tasks/${enc(id)}`);
  }
  addProject(name: string, color: string, options?: CreateOptions): Promise<Project> {
    return this.api.request('POST', '/projects', { name, color }, this.keyed(options));
  }
  updateProject(id: string, patch: ProjectPatch): Promise<Project> {
    return this.api.request('PATCH', `/projects/${enc(id)}`, patch);
  }
  deleteProject(id: string): Promise<void> {
    return this.api.request('DELETE', `/projects/${enc(id)}`);
  }

  readonly sections: SectionStore & {
    add(projectId: string, name: string, options?: CreateOptions): Promise<Section>;
    update(id: string, patch: Partial<Section>): Promise<Section>;
  } = {
    list: () => this.api.request('GET', '/sections'),
    add: (projectId: string, name: string, options?: CreateOptions) =>
      this.api.request(
        'POST',
        `/projects/${enc(projectId)}/sections`,
        { name },
        this.keyed(options),
      ),
    update: (id, patch) => this.api.request('PATCH', `/sections/${enc(id)}`, patch),
    delete: (id) => this.api.request('DELETE', `/sections/${enc(id)}`),
  };

  readonly search: TaskSearch = {
    tasks: (query) => this.api.request('GET', `/search?q=${enc(query)}`),
  };

  readonly lookup: TaskLookup = {
    task: (id) => this.api.request('GET', `/tasks/${enc(id)}`),
  };

  readonly settings: SettingsStore = {
    load: async () => (await this.api.request<Settings | null>('GET', '/me/settings')) ?? {},
    save: (settings) => this.api.request('PUT', '/me/settings', settings),
  };

  readonly goals: GoalStore & {
    add(input: NewGoal, options?: CreateOptions): Promise<DailyGoal>;
  } = {
    list: () => this.api.request('GET', '/goals'),
    add: (input: NewGoal, options?: CreateOptions) =>
      this.api.request('POST', '/goals', input, this.keyed(options)),
    update: (id: string, patch: GoalPatch) => this.api.request('PATCH', `/goals/${enc(id)}`, patch),
    delete: (id) => this.api.request('DELETE', `/goals/${enc(id)}`),
    setCheck: async (goalId, day, count) => {
      await this.api.request('PUT', `/goals/${enc(goalId)}/checks/${enc(day)}`, { count });
    },
  };

  readonly notes: NoteStore & { add(input: NewNote, options?: CreateOptions): Promise<Note> } = {
    list: () => this.api.request('GET', '/notes'),
    add: (input: NewNote, options?: CreateOptions) =>
      this.api.request('POST', '/notes', input, this.keyed(options)),
    update: (id: string, patch: NotePatch) => this.api.request('PATCH', `/notes/${enc(id)}`, patch),
    delete: (id) => this.api.request('DELETE', `/notes/${enc(id)}`),
  };

  readonly images: ImageStore = {
    upload: async (picture) =>
      (await this.api.request<{ url: string }>('POST', '/images', picture)).url,
  };

  /** The person's whole data in one call (a 404 means the server has no such call). */
  snapshot(): Promise<SyncSnapshot> {
    return this.api.request('GET', '/sync');
  }

  readonly remote: RemoteLink = {
    instanceId: () => this.api.instance,
    assetUrl: (path) => this.api.assetUrl(path),
    subscribe: (onEvent: (event: StoreEvent) => void, onLive?: (up: boolean) => void) =>
      subscribeEvents(this.api, onEvent, onLive),
  };

  readonly account: AccountStore = {
    updateProfile: (name) => this.api.updateProfile(name),
    avatar: async () => this.api.assetUrl(this.api.user?.avatarUrl) ?? null,
    setAvatar: async (picture) => this.api.assetUrl((await this.api.setAvatar(picture)).avatarUrl),
    removeAvatar: (): Promise<User> => this.api.removeAvatar(),
  };

  readonly notifications: NotificationStore = {
    list: () => this.api.request('GET', '/notifications'),
    read: (which) =>
      this.api.request(
        'POST',
        '/notifications/read',
        which === 'all' ? { all: true } : { ids: which },
      ),
    pushKey: async () => {
      const answer: unknown = await this.api.request('GET', '/push/key');
      const key = (answer as { publicKey?: unknown } | null)?.publicKey;
      if (typeof key !== 'string' || key === '') throw new Error('the server sent no push key');
      return key;
    },
    pushSubscribe: (subscription) => this.api.request('POST', '/push/subscribe', subscription),
    pushUnsubscribe: (endpoint) => this.api.request('POST', '/push/unsubscribe', { endpoint }),
  };

  readonly calendar: CalendarFeedStore = {
    feed: () => this.api.request('GET', '/me/calendar'),
  };

  /** Days are counted in the computer's zone, which the server is told by name. */
  readonly stats: StatsSource = {
    summary: (days) =>
      this.api.request('GET', `/stats?days=${days}&tz=${enc(systemZone() ?? 'UTC')}`),
  };
}
