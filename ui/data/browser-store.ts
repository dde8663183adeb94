// The local back end of a plain browser: everything in the page's local storage.
// Every operation reads the whole blob, changes it and writes it back. The parsed blob
// is kept with the text it came from, so a read whose stored text is unchanged skips
// parsing it again (with many tasks parsing costs far more than comparing the text).
// Records in the kept blob are never changed in place: operations replace them, and
// callers only ever get copies.
//
// Writing the blob means serialising all of it, which at ten thousand tasks takes far
// longer than a frame. With `deferWrites` an operation only changes the blob in memory
// and the write happens once the page is idle (a burst of changes writes once), and at
// once when the page is hidden or left. A tab that wrote meanwhile is merged record by
// record, so neither side's changes are lost.
import { tasksCompletedSince, type ListTasksOptions } from './model/completed-window';
import { todayKey } from './model/dates';
import { completeRepeat, shiftReminder } from './model/repeat';
import { LocalGoals } from './local-goals';
import { LocalNotes } from './local-notes';
import { INLINE_IMAGES } from './picture';
import {
  definedOnly,
  inboxProject,
  INBOX_ID,
  newId,
  nowInstant,
  type NewTask,
  type Project,
  type ProjectPatch,
  type Section,
  type Task,
  type TaskPatch,
  type TaskUpdateOptions,
  type UpdatedTask,
} from './records';
import type { Settings } from './settings';
import { isObject, pageStorage, readText, writeText } from './storage';
import { mergeBlobs } from './blob-merge';
import {
  LOCAL_CAPABILITIES,
  type ClientStore,
  type SectionStore,
  type SettingsStore,
  type TaskLookup,
  type TaskSearch,
} from './store';

export interface Blob_ {
  tasks: Task[];
  projects: Project[];
  sections?: Section[];
  settings?: Settings;
}

export interface BrowserStoreOptions {
  /** Write in idle time instead of inside each operation. */
  deferWrites?: boolean;
  /** Told once when a deferred write fails (the changes stay in memory and are retried). */
  onWriteError?: (message: string) => void;
}

export const WRITE_FAILED =
  "Your changes couldn't be saved in this browser's storage (it may be full or blocked).";

const isBlob = (v: unknown): v is Blob_ =>
  isObject(v) && Array.isArray(v['tasks']) && Array.isArray(v['projects']);

function parseBlob(text: string): Blob_ | null {
  try {
    const value: unknown = JSON.parse(text);
    return isBlob(value) ? value : null;
  } catch {
    return null;
  }
}

const copies = <T extends object>(list: readonly T[]): T[] => list.map((x) => ({ ...x }));
/** A record of the store's own, sharing nothing with what the caller handed in. */
const own = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;
/** A task the caller may change freely, its labels list included. */
const taskCopy = (task: Task): Task => ({ ...task, labels: [...(task.labels ?? [])] });

/**
 * Whether `candidate` is an occurrence of `task`'s series that nobody has used yet: open,
 * top-level, without sub-tasks, and unchanged since it was made (a new task has equal
 * createdAt and updatedAt until its first change). Undo only ever takes back such a one.
 */
function untouchedOccurrence(candidate: Task, task: Task, tasks: readonly Task[]): boolean {
  return (
    candidate.id !== task.id &&
    candidate.seriesId === (task.seriesId ?? task.id) &&
    !candidate.parentId &&
    !candidate.completedAt &&
    candidate.updatedAt === candidate.createdAt &&
    !tasks.some((t) => t.parentId === candidate.id)
  );
}

export class BrowserStore implements ClientStore {
  readonly capabilities = LOCAL_CAPABILITIES;
  readonly goals: LocalGoals;
  readonly notes: LocalNotes;
  readonly images = INLINE_IMAGES;

  constructor(
    private readonly key: string,
    private readonly storage: Storage | undefined = pageStorage(),
    private readonly options: BrowserStoreOptions = {},
  ) {
    this.goals = new LocalGoals(`${key}-goals`, storage);
    this.notes = new LocalNotes(`${key}-notes`, storage);
    if (options.deferWrites && typeof window !== 'undefined') {
      const now = () => this.flush();
      window.addEventListener('pagehide', now);
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') now();
      });
    }
  }

  /** The last text read or written and its parsed blob; callers get a fresh copy. */
  private cached: { text: string; blob: Blob_ } | undefined;
  /** Changes made in memory and not yet written (deferred writes only). */
  private pending: Blob_ | undefined;
  private flushTimer: (() => void) | undefined;
  private failureTold = false;

  /** The blob with lists of its own, so an operation can add, drop and replace records. */
  private read(): Blob_ {
    const blob = this.pending ?? this.stored();
    if (!blob) return { tasks: [], projects: [inboxProject()] };
    return {
      ...blob,
      tasks: [...blob.tasks],
      projects: [...blob.projects],
      ...(blob.sections ? { sections: [...blob.sections] } : {}),
    };
  }

  /** What storage holds now, parsed only when its text changed since the last look. */
  private stored(): Blob_ | undefined {
    const text = readText(this.key, this.storage);
    let blob = text !== null && this.cached?.text === text ? this.cached.blob : undefined;
    if (!blob && text !== null) {
      blob = parseBlob(text) ?? undefined;
      this.cached = blob ? { text, blob } : undefined;
    }
    return blob;
  }

  private write(blob: Blob_): void {
    if (this.options.deferWrites) {
      this.pending = blob;
      this.scheduleFlush();
      return;
    }
    const text = JSON.stringify(blob);
    // A change that did not reach storage would vanish at the next read; say so instead.
    if (!writeText(this.key, text, this.storage)) {
      this.cached = undefined;
      throw new Error(WRITE_FAILED);
    }
    this.cached = { text, blob };
  }

  private scheduleFlush(): void {
    if (this.flushTimer) return;
    const run = () => {
      this.flushTimer = undefined;
      this.flush();
    };
    if (typeof requestIdleCallback === 'function') {
      const handle = requestIdleCallback(run, { timeout: 250 });
      this.flushTimer = () => cancelIdleCallback(handle);
    } else {
      const handle = setTimeout(run, 50);
      this.flushTimer = () => clearTimeout(handle);
    }
  }

  /**
   * Writes changes made in memory now. Another tab's write since our last look is merged
   * in first. Returns false when the write failed; the changes then stay in memory and
   * the next change or flush tries again.
   */
  flush(): boolean {
    this.flushTimer?.();
    this.flushTimer = undefined;
    const ours = this.pending;
    if (!ours) return true;
    const started = performance.now();
    const base = this.cached;
    const now = readText(this.key, this.storage);
    let blob = ours;
    if (now !== null && now !== base?.text) {
      const theirs = parseBlob(now);
      if (theirs) blob = mergeBlobs(base?.blob, ours, theirs);
    }
    const text = JSON.stringify(blob);
    if (!writeText(this.key, text, this.storage)) {
      this.pending = blob;
      if (!this.failureTold) this.options.onWriteError?.(WRITE_FAILED);
      this.failureTold = true;
      return false;
    }
    this.failureTold = false;
    this.cached = { text, blob };
    this.pending = undefined;
    // Named so a benchmark can tell the idle write apart from the change that caused it.
    performance.measure('vantle-store-write', { start: started });
    return true;
  }

  async listTasks(options?: ListTasksOptions): Promise<Task[]> {
    return tasksCompletedSince(this.read().tasks, options).map(taskCopy);
  }

  readonly lookup: TaskLookup = {
    task: async (id) => {
      const task = this.read().tasks.find((t) => t.id === id);
      if (!task) throw new Error('Task not found');
      return taskCopy(task);
    },
  };

  async listProjects(): Promise<Project[]> {
    return copies(this.read().projects.filter((p) => !p.archived));
  }

  async listArchivedProjects(): Promise<Project[]> {
    return copies(this.read().projects.filter((p) => p.archived));
  }

  async addTask(input: NewTask): Promise<Task> {
    const blob = this.read();
    const parent = input.parentId ? blob.tasks.find((t) => t.id === input.parentId) : undefined;
    // A sub-task whose parent is missing would be shown nowhere; refuse it.
    if (input.parentId && !parent) throw new Error('Parent task not found');
    if (parent?.parentId) throw new Error("Sub-tasks can't have their own sub-tasks");
    const now = nowInstant();
    const task: Task = {
      id: newId(),
      projectId: parent?.projectId ?? input.projectId ?? INBOX_ID,
      title: input.title,
      description: input.description ?? '',
      priority: input.priority ?? 4,
      dueDate: input.dueDate ?? null,
      startDate: input.startDate ?? null,
      labels: [...(input.labels ?? [])],
      completedAt: null,
      createdAt: now,
      updatedAt: now,
      parentId: input.parentId ?? null,
      sectionId: parent ? parent.sectionId : (input.sectionId ?? null),
      recurrence: input.recurrence ?? null,
      remindAt: input.remindAt ?? null,
      seriesId: input.seriesId ?? null,
      type: 'task',
    };
    blob.tasks.push(task);
    this.write(blob);
    return taskCopy(task);
  }

  async updateTask(
    id: string,
    patch: TaskPatch,
    options: TaskUpdateOptions = {},
  ): Promise<UpdatedTask> {
    const blob = this.read();
    const index = blob.tasks.findIndex((t) => t.id === id);
    const before = blob.tasks[index];
    if (!before) throw new Error(`task ${id} not found`);
    const now = nowInstant();
    const task: Task = own({ ...before, ...definedOnly(patch), id, updatedAt: now });
    blob.tasks[index] = task;

    const projectId = patch.projectId;
    if (projectId) {
      blob.tasks = blob.tasks.map((sub) => (sub.parentId === id ? { ...sub, projectId } : sub));
    }

    const completedNow = !before.completedAt && !!task.completedAt;
    let made: Task | undefined;
    if (completedNow && task.recurrence && !task.parentId) {
      made = this.nextInSeries(task, now);
      if (made) blob.tasks.push(made);
    }
    const drop = options.dropOccurrenceId;
    if (drop && !task.completedAt) {
      const occurrence = blob.tasks.find((t) => t.id === drop);
      if (occurrence && untouchedOccurrence(occurrence, task, blob.tasks)) {
        blob.tasks = blob.tasks.filter((t) => t !== occurrence);
      }
    }
    this.write(blob);
    return made ? { ...taskCopy(task), nextOccurrenceId: made.id } : taskCopy(task);
  }

  /** The next task of a repeating series, or undefined when the series has ended. */
  private nextInSeries(task: Task, now: string): Task | undefined {
    const completedDay = todayKey(new Date(task.completedAt!));
    const base = task.dueDate ?? completedDay;
    const next = completeRepeat(task.recurrence, base, completedDay);
    if (!next) return undefined;
    return {
      ...task,
      id: newId(),
      completedAt: null,
      dueDate: next.dueDate,
      recurrence: next.rule,
      seriesId: task.seriesId ?? task.id,
      createdAt: now,
      updatedAt: now,
      remindAt: shiftReminder(next.rule, base, next.dueDate, task.remindAt),
    };
  }

  async deleteTask(id: string): Promise<void> {
    const blob = this.read();
    blob.tasks = blob.tasks.filter((t) => t.id !== id && t.parentId !== id);
    this.write(blob);
  }

  async addProject(name: string, color: string): Promise<Project> {
    const blob = this.read();
    const project: Project = { id: newId(), name, color, isInbox: false };
    blob.projects.push(project);
    this.write(blob);
    return { ...project };
  }

  async updateProject(id: string, patch: ProjectPatch): Promise<Project> {
    const blob = this.read();
    const index = blob.projects.findIndex((p) => p.id === id);
    const before = blob.projects[index];
    if (!before) throw new Error('Project not found');
    if (
      before.isInbox &&
      ((typeof patch.name === 'string' && patch.name !== '') || patch.archived === true)
    ) {
      throw new Error("The Inbox can't be renamed or archived");
    }
    const project: Project = own({ ...before, ...definedOnly(patch), id, isInbox: before.isInbox });
    blob.projects[index] = project;
    this.write(blob);
    return { ...project };
  }

  async deleteProject(id: string): Promise<void> {
    const blob = this.read();
    if (blob.projects.find((p) => p.id === id)?.isInbox || id === INBOX_ID) {
      throw new Error("The Inbox can't be deleted");
    }
    blob.projects = blob.projects.filter((p) => p.id !== id);
    blob.tasks = blob.tasks.filter((t) => t.projectId !== id);
    blob.sections = (blob.sections ?? []).filter((s) => s.projectId !== id);
    this.write(blob);
  }

  readonly sections: SectionStore = {
    list: async () => copies(this.read().sections ?? []),
    add: async (projectId, name) => {
      const blob = this.read();
      const sections = blob.sections ?? [];
      const section: Section = { id: newId(), projectId, name, position: sections.length + 1 };
      blob.sections = [...sections, section];
      this.write(blob);
      return { ...section };
    },
    delete: async (id) => {
      const blob = this.read();
      blob.sections = (blob.sections ?? []).filter((s) => s.id !== id);
      blob.tasks = blob.tasks.map((task) =>
        task.sectionId === id ? { ...task, sectionId: null } : task,
      );
      this.write(blob);
    },
  };

  readonly search: TaskSearch = {
    tasks: async (query) => {
      const needle = query.toLowerCase();
      return this.read()
        .tasks.filter((t) => `${t.title} ${t.description ?? ''}`.toLowerCase().includes(needle))
        .map(taskCopy);
    },
  };

  readonly settings: SettingsStore = {
    load: async () => own(this.read().settings ?? {}),
    save: async (settings) => {
      const blob = this.read();
      blob.settings = own(settings);
      this.write(blob);
      return { ...settings };
    },
  };
}
