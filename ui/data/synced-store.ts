// The account's ClientStore: views read and change a cached copy at once; every change
// also joins a queue that a sync sends to the server before it pulls the server's data
// and merges it. The cache (queue included) survives restarts, so the app opens with
// the last known data and works offline.
import { ApiError, isPermanent } from './api-error';
import type { CacheFile } from './cache-file';
import { tasksCompletedSince, type ListTasksOptions } from './model/completed-window';
import { todayKey } from './model/dates';
import { completeRepeat, shiftReminder } from './model/repeat';
import { computeStats } from './model/stats';
import {
  definedOnly,
  inboxId,
  makeGoal,
  makeNote,
  nowInstant,
  patchGoal,
  patchNote,
  type DailyGoal,
  type GoalCheck,
  type GoalPatch,
  type NewGoal,
  type NewNote,
  type NewTask,
  type Note,
  type NotePatch,
  type Project,
  type ProjectPatch,
  type Section,
  type Task,
  type TaskPatch,
  type TaskUpdateOptions,
  type UpdatedTask,
} from './records';
import { SERVER_CAPABILITIES, type ServerStore, type SyncSnapshot } from './server-store';
import type { Settings } from './settings';
import type {
  ClientStore,
  GoalStore,
  NoteStore,
  SectionStore,
  SettingsStore,
  StatsSource,
  StoreEvent,
  TaskLookup,
  TaskSearch,
} from './store';

export const TEMP_PREFIX = 'local-';
export const isTemporary = (id: string): boolean => id.startsWith(TEMP_PREFIX);
const temporaryId = () => `${TEMP_PREFIX}${crypto.randomUUID()}`;

export type OpKind =
  | 'task.create'
  | 'task.update'
  | 'task.delete'
  | 'project.create'
  | 'project.update'
  | 'project.delete'
  | 'section.create'
  | 'section.update'
  | 'section.delete'
  | 'goal.create'
  | 'goal.update'
  | 'goal.delete'
  | 'goal.check'
  | 'note.create'
  | 'note.update'
  | 'note.delete';

export interface PendingOp {
  kind: OpKind;
  id: string;
  body: Record<string, unknown>;
  /** The record's title or name when the change was made: what a refusal names. */
  label?: string;
  /** A creation sent at least once: the server may have made it even if no answer came back. */
  sent?: true;
  /** Its record was deleted meanwhile: delete it once the creation lands. */
  thenDelete?: true;
}

export interface AccountCache {
  v: 1;
  userId: string;
  tasks: Task[];
  projects: Project[];
  sections: Section[];
  goals: DailyGoal[];
  checks: GoalCheck[];
  notes: Note[];
  ops: PendingOp[];
  settings: Settings | null;
  settingsDirty: boolean;
  settingsDirtyKeys?: string[];
  lastSync: number;
}

export interface SyncStatus {
  online: boolean;
  syncing: boolean;
  pending: number;
  /** Milliseconds since 1970; 0 = never. */
  lastSync: number;
  error: string | null;
}

export interface SyncedStoreOptions {
  userId: string;
  file: CacheFile;
  /** Told once per sync, in one text, of the changes the server refused for good. */
  onRefused?: (message: string) => void;
  /** The automatic syncs (after changes, every minute, on wake); tests drive `sync` alone. */
  triggers?: boolean;
}

/** What a pull brings; the settings are undefined when they could not be read. */
type Pulled = Omit<SyncSnapshot, 'settings'> & { settings: Settings | null | undefined };

const REFERENCE_FIELDS = ['projectId', 'parentId', 'sectionId', 'seriesId', 'epicId'] as const;
const SAVE_DELAY = 250;
const SYNC_DELAY = 1200;
const SYNC_EVERY = 60_000;
const MAX_HOPS = 10;

const NOUNS: Record<string, string> = {
  task: 'task',
  project: 'project',
  section: 'section',
  goal: 'goal',
  note: 'note',
};

function emptyCache(userId: string): AccountCache {
  return {
    v: 1,
    userId,
    tasks: [],
    projects: [],
    sections: [],
    goals: [],
    checks: [],
    notes: [],
    ops: [],
    settings: null,
    settingsDirty: false,
    lastSync: 0,
  };
}

/** The cache as saved, when it is version 1 of this user; anything else gives none. */
export function acceptCache(text: string | null, userId: string): AccountCache | undefined {
  if (!text) return undefined;
  try {
    const value = JSON.parse(text) as Partial<AccountCache> | null;
    if (!value || value.v !== 1 || value.userId !== userId) return undefined;
    return {
      ...emptyCache(userId),
      ...value,
      goals: value.goals ?? [],
      checks: value.checks ?? [],
      notes: value.notes ?? [],
      ops: value.ops ?? [],
    } as AccountCache;
  } catch {
    return undefined;
  }
}

const taskCopy = (t: Task): Task => ({ ...t, labels: [...t.labels] });
const isCreate = (kind: OpKind) => kind.endsWith('.create');

/**
 * A list as the server has it, except that records with queued changes keep their local
 * version (or stay away, when their deletion is queued) and records not yet created
 * stay. A temporary record without a queued creation was refused (and reported): it
 * goes, as the server has no such record. Reports whether anything differs.
 */
export function mergeList<T extends { id: string }>(
  server: readonly T[],
  cached: readonly T[],
  pending: ReadonlySet<string>,
  deleting: ReadonlySet<string>,
): { list: T[]; changed: boolean } {
  const local = new Map(cached.map((item) => [item.id, item]));
  const list: T[] = [];
  for (const item of server) {
    if (deleting.has(item.id)) continue;
    list.push(pending.has(item.id) ? (local.get(item.id) ?? item) : item);
  }
  const present = new Set(list.map((item) => item.id));
  for (const item of cached) {
    if (!present.has(item.id) && pending.has(item.id)) list.push(item);
  }
  return { list, changed: JSON.stringify(list) !== JSON.stringify(cached) };
}

export class SyncedStore implements ClientStore {
  readonly capabilities = SERVER_CAPABILITIES;
  readonly ready: Promise<void>;

  private cache: AccountCache;
  private readonly userId: string;
  private readonly file: CacheFile;
  private readonly onRefused: ((message: string) => void) | undefined;
  private readonly triggers: boolean;
  /** Temporary id → server id, for views that still hold a temporary id. */
  private readonly replaced = new Map<string, string>();
  /** Completed repeating tasks: their rule and the next task made for them. */
  private readonly repeats = new Map<string, { rule: string; nextId: string | null }>();
  /** Temporary ids deleted while their creation was on its way. */
  private readonly deletedInFlight = new Set<string>();
  private sending: PendingOp | undefined;
  private noSyncEndpoint = false;
  private running: Promise<void> | undefined;
  private saveTimer: ReturnType<typeof setTimeout> | undefined;
  private syncTimer: ReturnType<typeof setTimeout> | undefined;
  private everyTimer: ReturnType<typeof setInterval> | undefined;
  private unwake: (() => void) | undefined;
  private readonly online = () => void this.sync();
  private statusNow: SyncStatus = {
    online: true,
    syncing: false,
    pending: 0,
    lastSync: 0,
    error: null,
  };
  private readonly statusListeners = new Set<(status: SyncStatus) => void>();
  private readonly eventListeners = new Set<(event: StoreEvent) => void>();
  private closed = false;

  constructor(
    readonly server: ServerStore,
    options: SyncedStoreOptions,
  ) {
    this.userId = options.userId;
    this.file = options.file;
    this.onRefused = options.onRefused;
    this.triggers = options.triggers ?? true;
    this.cache = emptyCache(this.userId);
    this.ready = this.start();
  }

  private async start(): Promise<void> {
    let text: string | null = null;
    try {
      text = await this.file.load();
    } catch {
      text = null;
    }
    this.cache = acceptCache(text, this.userId) ?? emptyCache(this.userId);
    this.setStatus({ lastSync: this.cache.lastSync });
    if (this.triggers) {
      this.unwake = this.server.api.onWake(() => {
        void (this.running ?? Promise.resolve()).then(() => this.sync());
      });
      this.everyTimer = setInterval(() => void this.sync(), SYNC_EVERY);
      if (typeof window !== 'undefined') window.addEventListener('online', this.online);
    }
    if (this.cache.lastSync) void this.sync();
    else await this.sync();
  }

  /** Stops the automatic syncs and writes any pending save. */
  async close(): Promise<void> {
    this.closed = true;
    clearTimeout(this.syncTimer);
    clearInterval(this.everyTimer);
    this.unwake?.();
    if (typeof window !== 'undefined') window.removeEventListener('online', this.online);
    await this.running;
    await this.flush();
  }

  /** Writes the cache now when a save is waiting. */
  async flush(): Promise<void> {
    if (this.saveTimer === undefined) return;
    clearTimeout(this.saveTimer);
    this.saveTimer = undefined;
    await this.file.save(JSON.stringify(this.cache)).catch(() => undefined);
  }

  /** Forgets the account on this device: the pending save is dropped and the cache emptied. */
  async clear(): Promise<void> {
    clearTimeout(this.saveTimer);
    this.saveTimer = undefined;
    await this.close();
    await this.file.save('').catch(() => undefined);
  }

  // ---- status ----

  get status(): SyncStatus {
    return { ...this.statusNow };
  }

  onStatus(listener: (status: SyncStatus) => void): () => void {
    this.statusListeners.add(listener);
    listener(this.status);
    return () => this.statusListeners.delete(listener);
  }

  private setStatus(change: Partial<SyncStatus>): void {
    this.statusNow = { ...this.statusNow, ...change, pending: this.cache.ops.length };
    for (const listener of [...this.statusListeners]) listener(this.status);
  }

  /** A change was recorded: save soon, and sync soon when the person made it. */
  private touch(byUser: boolean): void {
    this.setStatus({});
    clearTimeout(this.saveTimer);
    this.saveTimer = setTimeout(() => void this.flush(), SAVE_DELAY);
    if (byUser && this.triggers && !this.closed) {
      clearTimeout(this.syncTimer);
      this.syncTimer = setTimeout(() => void this.sync(), SYNC_DELAY);
    }
  }

  private queue(op: PendingOp): void {
    this.cache.ops.push(op);
    this.touch(true);
  }

  /** Follows the replacement map, so an id a view kept from before a sync still works. */
  private resolve(id: string): string {
    let current = id;
    for (let hops = 0; hops < MAX_HOPS; hops++) {
      const next = this.replaced.get(current);
      if (next === undefined) break;
      current = next;
    }
    return current;
  }

  private resolveRef(id: string | null | undefined): string | null {
    return id ? this.resolve(id) : null;
  }

  // ---- tasks and projects ----

  async listTasks(options?: ListTasksOptions): Promise<Task[]> {
    await this.ready;
    return tasksCompletedSince(this.cache.tasks, options).map(taskCopy);
  }

  async listProjects(): Promise<Project[]> {
    await this.ready;
    return this.cache.projects.filter((p) => !p.archived).map((p) => ({ ...p }));
  }

  async listArchivedProjects(): Promise<Project[]> {
    return this.server.listArchivedProjects();
  }

  async addTask(input: NewTask): Promise<Task> {
    await this.ready;
    const parentId = this.resolveRef(input.parentId);
    // A parent missing from the cache makes the task a top-level one.
    const parent = parentId ? this.cache.tasks.find((t) => t.id === parentId) : undefined;
    const now = nowInstant();
    const task: Task = {
      id: temporaryId(),
      projectId:
        parent?.projectId ?? this.resolveRef(input.projectId) ?? inboxId(this.cache.projects),
      title: input.title.trim(),
      description: input.description ?? '',
      priority: input.priority ?? 4,
      dueDate: input.dueDate ?? null,
      startDate: input.startDate ?? null,
      labels: [...(input.labels ?? [])],
      completedAt: null,
      createdAt: now,
      updatedAt: now,
      parentId: parent?.id ?? null,
      // A sub-task never gets a section of its own.
      sectionId: parent ? null : this.resolveRef(input.sectionId),
      recurrence: input.recurrence ?? null,
      remindAt: input.remindAt ?? null,
      seriesId: this.resolveRef(input.seriesId),
    };
    this.cache.tasks.push(task);
    const body: Record<string, unknown> = {
      projectId: task.projectId,
      title: task.title,
      description: task.description,
      priority: task.priority,
      dueDate: task.dueDate,
      labels: task.labels,
      parentId: task.parentId,
      sectionId: task.sectionId,
      recurrence: task.recurrence,
      remindAt: task.remindAt,
    };
    if (task.seriesId) body['seriesId'] = task.seriesId;
    if (task.startDate) body['startDate'] = task.startDate;
    this.queue({ kind: 'task.create', id: task.id, body, label: task.title });
    return taskCopy(task);
  }

  async updateTask(
    rawId: string,
    patch: TaskPatch,
    options: TaskUpdateOptions = {},
  ): Promise<UpdatedTask> {
    await this.ready;
    const id = this.resolve(rawId);
    const before = this.cache.tasks.find((t) => t.id === id);
    if (!before) {
      // Not cached (found by a server search): changed on the server at once.
      const answer = await this.server.updateTask(id, patch);
      const index = this.cache.tasks.findIndex((t) => t.id === answer.id);
      if (index >= 0) this.cache.tasks[index] = answer;
      else this.cache.tasks.push(answer);
      this.touch(false);
      return answer;
    }
    const sent: TaskPatch = definedOnly(patch);
    for (const field of REFERENCE_FIELDS) {
      const value = (sent as Record<string, unknown>)[field];
      if (typeof value === 'string') (sent as Record<string, unknown>)[field] = this.resolve(value);
    }
    const task: Task = { ...before, ...sent, id, updatedAt: nowInstant() };

    let nextOccurrenceId: string | undefined;
    const completing = !before.completedAt && !!sent.completedAt;
    if (completing && task.recurrence && !task.parentId) {
      const rule = task.recurrence;
      const completedDay = todayKey(new Date(sent.completedAt!));
      const base = task.dueDate ?? completedDay;
      const next = completeRepeat(rule, base, completedDay);
      let nextId: string | null = null;
      if (next) {
        // Queued before this task's own change, so the server never makes it twice: the
        // completion's patch clears the rule.
        const made = await this.addTask({
          title: task.title,
          description: task.description,
          priority: task.priority,
          labels: task.labels,
          projectId: task.projectId,
          sectionId: task.sectionId,
          dueDate: next.dueDate,
          recurrence: next.rule,
          remindAt: shiftReminder(next.rule, base, next.dueDate, task.remindAt),
          seriesId: task.seriesId ?? task.id,
        });
        nextId = made.id;
        nextOccurrenceId = made.id;
      }
      task.recurrence = null;
      sent.recurrence = null;
      this.repeats.set(id, { rule, nextId });
    } else if (before.completedAt && sent.completedAt === null) {
      const memory = this.repeats.get(id);
      this.repeats.delete(id);
      if (memory) {
        task.recurrence = memory.rule;
        sent.recurrence = memory.rule;
      }
      const made = memory?.nextId ?? options.dropOccurrenceId;
      if (made) this.dropUntouchedOccurrence(this.resolve(made), task);
    }

    this.cache.tasks = this.cache.tasks.map((t) => {
      if (t.id === id) return task;
      if (sent.projectId && t.parentId === id) return { ...t, projectId: sent.projectId };
      return t;
    });
    // A move to another project leaves the old project's section behind (locally only).
    if (sent.projectId && sent.projectId !== before.projectId && !('sectionId' in sent)) {
      task.sectionId = null;
    }
    this.queue({ kind: 'task.update', id, body: { ...sent }, label: task.title });
    const copy: UpdatedTask = taskCopy(task);
    if (nextOccurrenceId) copy.nextOccurrenceId = nextOccurrenceId;
    return copy;
  }

  /**
   * Undoing a completion takes back the occurrence it made, but only while nobody has
   * touched it: an edited or completed occurrence, or one with sub-tasks, is the
   * person's work and stays.
   */
  private dropUntouchedOccurrence(occurrenceId: string, task: Task): void {
    const occurrence = this.cache.tasks.find((t) => t.id === occurrenceId);
    if (!occurrence) return;
    const untouched =
      !occurrence.completedAt &&
      occurrence.updatedAt === occurrence.createdAt &&
      occurrence.seriesId === (task.seriesId ?? task.id) &&
      !this.cache.tasks.some((t) => t.parentId === occurrenceId);
    if (untouched) this.removeTask(occurrenceId);
  }

  async deleteTask(rawId: string): Promise<void> {
    await this.ready;
    this.removeTask(this.resolve(rawId));
  }

  private removeTask(id: string): void {
    const task = this.cache.tasks.find((t) => t.id === id);
    const gone = new Set([
      id,
      ...this.cache.tasks.filter((t) => t.parentId === id).map((t) => t.id),
    ]);
    this.cache.tasks = this.cache.tasks.filter((t) => !gone.has(t.id));
    // Queued changes of deleted records are moot; the server deletes sub-tasks with their parent.
    this.dropQueued(gone, (op) => op.kind.startsWith('task.'));
    this.forgetInFlight(gone);
    if (isTemporary(id)) this.touch(true);
    else this.queue({ kind: 'task.delete', id, body: {}, label: task?.title });
  }

  /**
   * Drops the queued changes of deleted records. A creation sent before stays queued: its answer
   * may have been lost after the server made the record, so it goes again under the same key and
   * its record is deleted once it lands. Dropping it would leave that record on the server.
   */
  private dropQueued(gone: ReadonlySet<string>, matches: (op: PendingOp) => boolean): void {
    this.cache.ops = this.cache.ops.filter((op) => {
      if (!gone.has(op.id) || !matches(op)) return true;
      if (isCreate(op.kind) && op.sent) {
        op.thenDelete = true;
        return true;
      }
      return false;
    });
  }

  /** A creation already on its way cannot be taken back: delete its record once it lands. */
  private forgetInFlight(ids: ReadonlySet<string>): void {
    const op = this.sending;
    if (op && isCreate(op.kind) && ids.has(op.id)) this.deletedInFlight.add(op.id);
  }

  async addProject(name: string, color: string): Promise<Project> {
    await this.ready;
    const project: Project = {
      id: temporaryId(),
      name: name.trim(),
      color,
      isInbox: false,
      workspaceId: null,
    };
    this.cache.projects.push(project);
    this.queue({
      kind: 'project.create',
      id: project.id,
      body: { name: project.name, color },
      label: project.name,
    });
    return { ...project };
  }

  async updateProject(rawId: string, patch: ProjectPatch): Promise<Project> {
    await this.ready;
    const id = this.resolve(rawId);
    const before = this.cache.projects.find((p) => p.id === id);
    if (!before) return this.server.updateProject(id, patch);
    if (
      before.isInbox &&
      ((typeof patch.name === 'string' && patch.name !== before.name) || patch.archived === true)
    ) {
      throw new Error("The Inbox can't be renamed or archived");
    }
    const sent = definedOnly(patch);
    const project: Project = { ...before, ...sent, id, isInbox: before.isInbox };
    if (sent.archived === true) {
      this.cache.projects = this.cache.projects.filter((p) => p.id !== id);
      this.cache.tasks = this.cache.tasks.filter((t) => t.projectId !== id);
    } else {
      this.cache.projects = this.cache.projects.map((p) => (p.id === id ? project : p));
    }
    this.queue({ kind: 'project.update', id, body: { ...sent }, label: project.name });
    return { ...project };
  }

  async deleteProject(rawId: string): Promise<void> {
    await this.ready;
    const id = this.resolve(rawId);
    const project = this.cache.projects.find((p) => p.id === id);
    if (project?.isInbox) throw new Error("The Inbox can't be deleted");
    const gone = new Set([
      ...this.cache.tasks.filter((t) => t.projectId === id).map((t) => t.id),
      ...this.cache.sections.filter((s) => s.projectId === id).map((s) => s.id),
    ]);
    this.cache.projects = this.cache.projects.filter((p) => p.id !== id);
    this.cache.tasks = this.cache.tasks.filter((t) => t.projectId !== id);
    this.cache.sections = this.cache.sections.filter((s) => s.projectId !== id);
    // The server deletes them with the project: their queued changes would only be refused.
    this.dropQueued(gone, () => true);
    this.forgetInFlight(gone);
    this.queue({ kind: 'project.delete', id, body: {}, label: project?.name });
  }

  // ---- sections, search, lookup, settings ----

  readonly sections: SectionStore = {
    list: async () => {
      await this.ready;
      return this.cache.sections.map((s) => ({ ...s }));
    },
    add: async (rawProjectId, name) => {
      await this.ready;
      const section: Section = {
        id: temporaryId(),
        projectId: this.resolve(rawProjectId),
        name: name.trim(),
        position: Date.now(),
      };
      this.cache.sections.push(section);
      this.queue({
        kind: 'section.create',
        id: section.id,
        body: { projectId: section.projectId, name: section.name },
        label: section.name,
      });
      return { ...section };
    },
    delete: async (rawId) => {
      await this.ready;
      const id = this.resolve(rawId);
      const section = this.cache.sections.find((s) => s.id === id);
      this.cache.sections = this.cache.sections.filter((s) => s.id !== id);
      this.cache.tasks = this.cache.tasks.map((t) =>
        t.sectionId === id ? { ...t, sectionId: null } : t,
      );
      this.queue({ kind: 'section.delete', id, body: {}, label: section?.name });
    },
  };

  readonly search: TaskSearch = {
    tasks: async (query) => {
      await this.ready;
      const text = query.trim();
      const word = /^\S+$/.test(text) ? text : '';
      if (word.startsWith('@')) {
        const name = word.slice(1).toLowerCase();
        const ids = new Set(
          this.cache.projects
            .filter((p) => p.name.toLowerCase().includes(name) || p.key?.toLowerCase() === name)
            .map((p) => p.id),
        );
        return this.cache.tasks.filter((t) => ids.has(t.projectId)).map(taskCopy);
      }
      if (word.startsWith('#')) {
        const label = word.slice(1).toLowerCase();
        return this.cache.tasks
          .filter((t) => t.labels.some((l) => l.toLowerCase() === label))
          .map(taskCopy);
      }
      const needle = text.toLowerCase();
      const found = this.cache.tasks
        .filter((t) => `${t.title} ${t.description}`.toLowerCase().includes(needle))
        .map(taskCopy);
      try {
        const seen = new Set(found.map((t) => t.id));
        for (const t of await this.server.search.tasks(query)) {
          if (!seen.has(t.id)) found.push(t);
        }
      } catch {
        // Offline: the cached results alone.
      }
      return found;
    },
  };

  readonly lookup: TaskLookup = {
    task: async (rawId) => {
      await this.ready;
      const id = this.resolve(rawId);
      const task = this.cache.tasks.find((t) => t.id === id);
      return task ? taskCopy(task) : this.server.lookup.task(id);
    },
  };

  readonly settings: SettingsStore = {
    load: async () => {
      await this.ready;
      return { ...(this.cache.settings ?? {}) };
    },
    save: async (settings) => {
      await this.ready;
      const old: Record<string, unknown> = this.cache.settings ?? {};
      const dirty = new Set(this.cache.settingsDirtyKeys ?? []);
      for (const key of new Set([...Object.keys(old), ...Object.keys(settings)])) {
        if (JSON.stringify(old[key]) !== JSON.stringify(settings[key])) dirty.add(key);
      }
      this.cache.settings = { ...settings };
      this.cache.settingsDirty = true;
      this.cache.settingsDirtyKeys = [...dirty];
      this.touch(true);
      return { ...settings };
    },
  };

  // ---- goals and notes ----

  readonly goals: GoalStore = {
    list: async () => {
      await this.ready;
      return {
        goals: this.cache.goals.map((g) => ({ ...g })),
        checks: this.cache.checks.map((c) => ({ ...c })),
      };
    },
    add: async (input: NewGoal) => {
      await this.ready;
      const goal = makeGoal(input, temporaryId(), nowInstant(), this.cache.goals);
      this.cache.goals.push(goal);
      const { title, kind, target, days, remindAt } = goal;
      this.queue({
        kind: 'goal.create',
        id: goal.id,
        body: { title, kind, target, days, remindAt },
        label: goal.title,
      });
      return { ...goal };
    },
    update: async (rawId: string, patch: GoalPatch) => {
      await this.ready;
      const id = this.resolve(rawId);
      const before = this.cache.goals.find((g) => g.id === id);
      if (!before) throw new Error('Goal not found');
      const goal = patchGoal(before, patch, nowInstant());
      this.cache.goals = this.cache.goals.map((g) => (g.id === id ? goal : g));
      this.queue({ kind: 'goal.update', id, body: { ...definedOnly(patch) }, label: goal.title });
      return { ...goal };
    },
    delete: async (rawId) => {
      await this.ready;
      const id = this.resolve(rawId);
      const goal = this.cache.goals.find((g) => g.id === id);
      this.cache.goals = this.cache.goals.filter((g) => g.id !== id);
      this.cache.checks = this.cache.checks.filter((c) => c.goalId !== id);
      this.forgetInFlight(new Set([id]));
      if (isTemporary(id)) {
        this.dropQueued(new Set([id]), () => true);
        this.touch(true);
        return;
      }
      this.cache.ops = this.cache.ops.filter((op) => !(op.kind === 'goal.check' && op.id === id));
      this.queue({ kind: 'goal.delete', id, body: {}, label: goal?.title });
    },
    setCheck: async (rawId, day, count) => {
      await this.ready;
      const goalId = this.resolve(rawId);
      const goal = this.cache.goals.find((g) => g.id === goalId);
      this.cache.checks = this.cache.checks.filter((c) => !(c.goalId === goalId && c.day === day));
      if (count > 0) this.cache.checks.push({ goalId, day, count });
      // Only the last count of a day matters.
      this.cache.ops = this.cache.ops.filter(
        (op) => !(op.kind === 'goal.check' && op.id === goalId && op.body['day'] === day),
      );
      this.queue({ kind: 'goal.check', id: goalId, body: { day, count }, label: goal?.title });
    },
  };

  readonly notes: NoteStore = {
    list: async () => {
      await this.ready;
      return this.cache.notes.map((n) => ({ ...n }));
    },
    add: async (input: NewNote) => {
      await this.ready;
      const note = makeNote(
        { ...input, parentId: this.resolveRef(input.parentId) },
        temporaryId(),
        nowInstant(),
        this.cache.notes,
      );
      this.cache.notes.push(note);
      const { kind, parentId, title, body, cover, area, targetDate, achievedOn, day, pinned } =
        note;
      this.queue({
        kind: 'note.create',
        id: note.id,
        body: { kind, parentId, title, body, cover, area, targetDate, achievedOn, day, pinned },
        label: note.title,
      });
      return { ...note };
    },
    update: async (rawId: string, patch: NotePatch) => {
      await this.ready;
      const id = this.resolve(rawId);
      const before = this.cache.notes.find((n) => n.id === id);
      if (!before) throw new Error('Note not found');
      const note = patchNote(before, patch, nowInstant());
      this.cache.notes = this.cache.notes.map((n) => (n.id === id ? note : n));
      this.queue({ kind: 'note.update', id, body: { ...definedOnly(patch) }, label: note.title });
      return { ...note };
    },
    delete: async (rawId) => {
      await this.ready;
      const id = this.resolve(rawId);
      const note = this.cache.notes.find((n) => n.id === id);
      const gone = new Set([
        id,
        ...this.cache.notes.filter((n) => n.parentId === id).map((n) => n.id),
      ]);
      this.cache.notes = this.cache.notes.filter((n) => !gone.has(n.id));
      this.forgetInFlight(gone);
      if (isTemporary(id)) {
        this.dropQueued(gone, () => true);
        this.touch(true);
        return;
      }
      this.cache.ops = this.cache.ops.filter((op) => op.id === id || !gone.has(op.id));
      this.queue({ kind: 'note.delete', id, body: {}, label: note?.title });
    },
  };

  get images() {
    return this.server.images;
  }
  get account() {
    return this.server.account;
  }
  get notifications() {
    return this.server.notifications;
  }
  get calendar() {
    return this.server.calendar;
  }

  readonly stats: StatsSource = {
    summary: async (days) => {
      await this.ready;
      // While changes wait to be sent the server's count is behind the cache's.
      if (this.cache.ops.length === 0) {
        try {
          return await this.server.stats.summary(days);
        } catch {
          // Offline or refused: the cache counts the same rows.
        }
      }
      return computeStats(
        this.cache.tasks,
        this.cache.projects.filter((p) => !p.archived),
        days,
      );
    },
  };

  // ---- live events ----

  readonly remote = {
    instanceId: () => this.server.api.instance,
    assetUrl: (path: string) => this.server.api.assetUrl(path),
    subscribe: (onEvent: (event: StoreEvent) => void, onLive?: (up: boolean) => void) =>
      this.subscribe(onEvent, onLive),
  };

  /** Remote changes become a sync; the sync's own "changed" and "settings" reach `onEvent`. */
  subscribe(onEvent: (event: StoreEvent) => void, onLive?: (up: boolean) => void): () => void {
    this.eventListeners.add(onEvent);
    const stop = this.server.remote.subscribe((event) => {
      const own = event.origin
        ? event.origin === this.server.api.instance
        : event.actorId === this.userId;
      if (event.type === 'settings' || event.type === 'changed') {
        if (own) return;
        void this.sync().then(() => {
          if (event.type === 'changed') onEvent(event);
        });
        return;
      }
      onEvent(event);
    }, onLive);
    return () => {
      this.eventListeners.delete(onEvent);
      stop();
    };
  }

  private emit(event: StoreEvent): void {
    for (const listener of [...this.eventListeners]) listener(event);
  }

  // ---- sync ----

  /** Runs a sync or joins the running one; never rejects (failures go into the status). */
  sync(): Promise<void> {
    this.running ??= this.runSync().finally(() => {
      this.running = undefined;
    });
    return this.running;
  }

  private async runSync(): Promise<void> {
    this.setStatus({ syncing: true });
    const refused: string[] = [];
    try {
      await this.sendQueue(refused);
      const settingsRefused = await this.sendSettings(refused);
      const snapshot = await this.pull();
      this.merge(snapshot, settingsRefused);
      this.setStatus({ online: true, error: null, lastSync: this.cache.lastSync });
    } catch (err) {
      if (err instanceof ApiError) this.setStatus({ online: true, error: err.message });
      else this.setStatus({ online: false, error: null });
    } finally {
      this.setStatus({ syncing: false });
      if (refused.length > 0) this.onRefused?.(refusalText(refused));
    }
  }

  private async sendQueue(refused: string[]): Promise<void> {
    for (;;) {
      const op = this.cache.ops[0];
      if (!op) return;
      // A series whose first task was deleted before it reached the server goes on
      // without it: the series link is a label, not something this task depends on.
      const series = op.body['seriesId'];
      if (typeof series === 'string' && isTemporary(series) && series !== op.id) {
        op.body['seriesId'] = null;
      }
      const missing = REFERENCE_FIELDS.map((f) => op.body[f]).find(
        (v): v is string => typeof v === 'string' && isTemporary(v) && v !== op.id,
      );
      if (missing !== undefined) {
        // What it belongs to was never created (refused, or deleted before it was sent).
        refused.push(`${describe(op)} (what it belonged to was not saved)`);
      } else if (!(isTemporary(op.id) && !isCreate(op.kind))) {
        this.sending = op;
        if (isCreate(op.kind)) op.sent = true;
        try {
          await this.send(op);
        } catch (err) {
          if (!isPermanent(err)) throw err;
          refused.push(`${describe(op)} (${err.message})`);
        } finally {
          this.sending = undefined;
        }
      }
      const index = this.cache.ops.indexOf(op);
      if (index >= 0) this.cache.ops.splice(index, 1);
      this.touch(false);
    }
  }

  private async send(op: PendingOp): Promise<void> {
    const s = this.server;
    const key = { key: op.id };
    const body = op.body;
    const path = encodeURIComponent(op.id);
    switch (op.kind) {
      case 'task.create':
        return this.created(op, (await s.addTask(body as NewTask, key)).id);
      case 'task.update':
        await s.updateTask(op.id, body);
        return;
      case 'task.delete':
        return this.deleted(() => s.deleteTask(op.id));
      case 'project.create':
        return this.created(
          op,
          (await s.addProject(String(body['name']), String(body['color']), key)).id,
        );
      case 'project.update':
        await s.updateProject(op.id, body);
        return;
      case 'project.delete':
        return this.deleted(() => s.deleteProject(op.id));
      case 'section.create':
        return this.created(
          op,
          (await s.sections.add(String(body['projectId']), String(body['name']), key)).id,
        );
      case 'section.update':
        await s.sections.update(op.id, body);
        return;
      case 'section.delete':
        return this.deleted(() => s.sections.delete(op.id));
      case 'goal.create':
        return this.created(op, (await s.goals.add(body as NewGoal, key)).id);
      case 'goal.update':
        await s.goals.update(op.id, body);
        return;
      case 'goal.delete':
        return this.deleted(() => s.goals.delete(op.id));
      case 'goal.check':
        await s.api.request(
          'PUT',
          `/goals/${path}/checks/${encodeURIComponent(String(body['day']))}`,
          {
            count: body['count'],
          },
        );
        return;
      case 'note.create':
        return this.created(op, (await s.notes.add(body as NewNote, key)).id);
      case 'note.update':
        await s.notes.update(op.id, body);
        return;
      case 'note.delete':
        return this.deleted(() => s.notes.delete(op.id));
    }
  }

  /** A deletion the server no longer needs (the record is already gone) has succeeded. */
  private async deleted(call: () => Promise<void>): Promise<void> {
    try {
      await call();
    } catch (err) {
      if (!(err instanceof ApiError && err.status === 404)) throw err;
    }
  }

  private created(op: PendingOp, serverId: string): void {
    this.replaceId(op.id, serverId);
    const inFlight = this.deletedInFlight.delete(op.id);
    if (inFlight || op.thenDelete) {
      const kind = op.kind.replace('.create', '.delete') as OpKind;
      this.cache.ops.push({ kind, id: serverId, body: {}, label: op.label });
    }
  }

  /** Rewrites a temporary id to the server's everywhere in the cache. */
  private replaceId(temp: string, real: string): void {
    this.replaced.set(temp, real);
    const swap = <T>(value: T): T => (value === temp ? (real as T) : value);
    const c = this.cache;
    c.tasks = c.tasks.map((t) => ({
      ...t,
      id: swap(t.id),
      parentId: swap(t.parentId),
      seriesId: swap(t.seriesId),
      projectId: swap(t.projectId),
      sectionId: swap(t.sectionId),
      ...(t.epicId !== undefined ? { epicId: swap(t.epicId) } : {}),
    }));
    c.projects = c.projects.map((p) => ({ ...p, id: swap(p.id) }));
    c.sections = c.sections.map((s) => ({ ...s, id: swap(s.id), projectId: swap(s.projectId) }));
    c.goals = c.goals.map((g) => ({ ...g, id: swap(g.id) }));
    c.checks = c.checks.map((k) => ({ ...k, goalId: swap(k.goalId) }));
    c.notes = c.notes.map((n) => ({ ...n, id: swap(n.id), parentId: swap(n.parentId) }));
    // In place: the queue loop knows the operation it is sending by its object.
    for (const op of c.ops) {
      op.id = swap(op.id);
      for (const field of REFERENCE_FIELDS) {
        if (field in op.body) op.body[field] = swap(op.body[field]);
      }
    }
    for (const [taskId, memory] of this.repeats) {
      if (memory.nextId === temp) memory.nextId = real;
      if (taskId === temp) {
        this.repeats.delete(temp);
        this.repeats.set(real, memory);
      }
    }
  }

  /** Sends changed settings; true when the server refused them for good. */
  private async sendSettings(refused: string[]): Promise<boolean> {
    const local = this.cache.settings;
    if (!this.cache.settingsDirty || !local) return false;
    let body: Record<string, unknown> = local;
    const keys = this.cache.settingsDirtyKeys;
    if (keys) {
      let remote: Settings | undefined;
      try {
        remote = await this.server.settings.load();
      } catch {
        remote = undefined;
      }
      if (remote) {
        // Only the keys changed here travel, so another device's changes to other keys stay.
        body = { ...remote };
        for (const key of keys) {
          if (key in local) body[key] = local[key];
          else delete body[key];
        }
      }
    }
    try {
      this.cache.settings = await this.server.settings.save(body);
    } catch (err) {
      if (!isPermanent(err)) throw err;
      refused.push(`settings (${err.message})`);
      this.cache.settingsDirty = false;
      delete this.cache.settingsDirtyKeys;
      return true;
    }
    this.cache.settingsDirty = false;
    delete this.cache.settingsDirtyKeys;
    this.touch(false);
    return false;
  }

  private async pull(): Promise<Pulled> {
    if (!this.noSyncEndpoint) {
      try {
        return await this.server.snapshot();
      } catch (err) {
        if (!(err instanceof ApiError && err.status === 404)) throw err;
        this.noSyncEndpoint = true;
      }
    }
    const notKept = <T>(p: Promise<T>): Promise<T | null> =>
      p.catch((err: unknown) => {
        if (err instanceof ApiError && err.status === 404) return null;
        throw err;
      });
    const [tasks, projects, sections, settings, goals, notes] = await Promise.all([
      this.server.listTasks(),
      this.server.listProjects(),
      this.server.sections.list(),
      this.server.settings.load().catch(() => undefined),
      notKept(this.server.goals.list()),
      notKept(this.server.notes.list()),
    ]);
    return { tasks, projects, sections, settings, goals, notes };
  }

  private merge(snapshot: Pulled, settingsRefused: boolean): void {
    const c = this.cache;
    const pending = new Set(c.ops.map((op) => op.id));
    const deleting = new Set(c.ops.filter((op) => op.kind.endsWith('.delete')).map((op) => op.id));
    const settingsBefore = JSON.stringify(c.settings);
    let changed = false;
    const take = <T extends { id: string }>(server: T[], cached: T[]): T[] => {
      const merged = mergeList(server, cached, pending, deleting);
      changed ||= merged.changed;
      return merged.list;
    };
    c.tasks = take(snapshot.tasks, c.tasks);
    c.projects = take(
      snapshot.projects.filter((p) => !p.archived),
      c.projects,
    );
    c.sections = take(snapshot.sections, c.sections);
    if (snapshot.notes) c.notes = take(snapshot.notes, c.notes);
    if (snapshot.goals) {
      c.goals = take(snapshot.goals.goals, c.goals);
      const queuedDays = new Set(
        c.ops.filter((op) => op.kind === 'goal.check').map((op) => `${op.id}|${op.body['day']}`),
      );
      const keep = (k: GoalCheck) =>
        queuedDays.has(`${k.goalId}|${k.day}`) || (isTemporary(k.goalId) && pending.has(k.goalId));
      const checks = [
        ...snapshot.goals.checks.filter((k) => !queuedDays.has(`${k.goalId}|${k.day}`)),
        ...c.checks.filter(keep),
      ];
      if (JSON.stringify(checks) !== JSON.stringify(c.checks)) changed = true;
      c.checks = checks;
    }
    if (snapshot.settings && !settingsRefused && !c.settingsDirty) c.settings = snapshot.settings;
    c.lastSync = Date.now();
    this.touch(false);
    if (changed) this.emit({ type: 'changed' });
    if (JSON.stringify(c.settings) !== settingsBefore) this.emit({ type: 'settings' });
  }
}

function describe(op: PendingOp): string {
  const [subject = '', action = ''] = op.kind.split('.');
  const noun = op.kind === 'goal.check' ? 'goal check' : (NOUNS[subject] ?? subject);
  const what = op.label ? `${noun} “${op.label}”` : noun;
  const verb = action === 'create' ? 'new' : action === 'delete' ? 'deletion of' : 'change to';
  return `${verb} ${what}`;
}

/** One text for every change a sync could not save: what it was and the server's reason. */
export function refusalText(items: readonly string[]): string {
  const head =
    items.length === 1 ? 'A change was not saved' : `${items.length} changes were not saved`;
  return `${head}: ${items.join('; ')}.`;
}
