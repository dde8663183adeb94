// Records that cross the store facade. Field names are the wire names of the native
// commands and the server; the client never renames or converts them.

/** A local calendar date, YYYY-MM-DD. */
export type DayKey = string;
/** An ISO 8601 UTC instant with milliseconds and a trailing Z. */
export type Instant = string;

export interface Task {
  id: string;
  projectId: string;
  title: string;
  description: string;
  /** 1 is the most urgent, 4 means none. */
  priority: number;
  dueDate: DayKey | null;
  startDate: DayKey | null;
  labels: string[];
  completedAt: Instant | null;
  createdAt: Instant;
  updatedAt: Instant;
  parentId: string | null;
  sectionId: string | null;
  recurrence: string | null;
  remindAt: Instant | null;
  seriesId: string | null;
  // Present on records from the server or the browser store; absent from the native store.
  type?: string;
  position?: number;
  commentCount?: number;
  attachmentCount?: number;
  assigneeId?: string | null;
  statusId?: string | null;
  epicId?: string | null;
  sprintId?: string | null;
  points?: number | null;
  custom?: Record<string, unknown>;
  issueKey?: string;
}

/** What a caller knows when it adds a task; only the title is required. */
export type NewTask = Partial<Omit<Task, 'id' | 'createdAt' | 'updatedAt' | 'completedAt'>> & {
  title: string;
};

/** Any task fields; a missing key keeps the value, null clears a nullable field. */
export type TaskPatch = Partial<Omit<Task, 'id' | 'createdAt' | 'updatedAt'>>;

/** The task as `updateTask` answers it: a completion names the next occurrence it made. */
export type UpdatedTask = Task & { nextOccurrenceId?: string };

export interface TaskUpdateOptions {
  /**
   * An undo of a completion names the occurrence that completion made. When the change
   * leaves the task open, that occurrence is deleted while it is still untouched (open,
   * unchanged since it was made, without sub-tasks, of the same series); otherwise it stays.
   */
  dropOccurrenceId?: string;
}

export type ProjectRole = 'owner' | 'admin' | 'member' | 'viewer';

export interface Project {
  id: string;
  name: string;
  color: string;
  isInbox: boolean;
  workspaceId?: string | null;
  role?: ProjectRole;
  description?: string;
  isFavorite?: boolean;
  archived?: boolean;
  icon?: string | null;
  logo?: string;
  key?: string;
  restricted?: boolean;
  sprintsEnabled?: boolean;
  sprintWeeks?: number;
}

export type ProjectPatch = Partial<Omit<Project, 'id' | 'isInbox'>>;

export interface Section {
  id: string;
  projectId: string;
  name: string;
  position: number;
}

export type GoalKind = 'check' | 'count';

export interface DailyGoal {
  id: string;
  title: string;
  kind: GoalKind;
  target: number;
  /** Weekdays the goal is due on: bit 0 Monday to bit 6 Sunday. */
  days: number;
  remindAt: string | null;
  position: number;
  archived: boolean;
  createdAt: Instant;
  updatedAt: Instant;
}

export type NewGoal = Partial<Omit<DailyGoal, 'id' | 'createdAt' | 'updatedAt'>> & {
  title: string;
};
export type GoalPatch = Partial<Omit<DailyGoal, 'id' | 'createdAt' | 'updatedAt'>>;

export interface GoalCheck {
  goalId: string;
  day: DayKey;
  count: number;
}

/** The focus timer's run: a countdown bound to one task, at most one at a time. */
export interface FocusRun {
  taskId: string;
  /** The task's title when the run started (shown; not updated). */
  title: string;
  /** Total length in ms; grows by five minutes with each extension. */
  duration: number;
  /** When the run ends (ms since the epoch); null while paused. */
  endsAt: number | null;
  /** Time left while paused; null while running. */
  left: number | null;
}

export interface GoalBook {
  goals: DailyGoal[];
  checks: GoalCheck[];
}

export type NoteKind = 'note' | 'dream' | 'affirmation' | 'gratitude' | 'list' | 'item';

export interface Note {
  id: string;
  kind: NoteKind;
  parentId: string | null;
  title: string;
  body: string;
  cover: string | null;
  area: string | null;
  targetDate: DayKey | null;
  achievedOn: DayKey | null;
  day: DayKey | null;
  pinned: boolean;
  position: number;
  archived: boolean;
  createdAt: Instant;
  updatedAt: Instant;
}

export type NewNote = Partial<Omit<Note, 'id' | 'createdAt' | 'updatedAt'>> & { kind: NoteKind };
export type NotePatch = Partial<Omit<Note, 'id' | 'createdAt' | 'updatedAt'>>;

export const INBOX_ID = 'inbox';

/** The Inbox record the browser store seeds. */
export function inboxProject(): Project {
  return { id: INBOX_ID, name: 'Inbox', color: '#9aa3a8', isInbox: true };
}

/** The Inbox's id among the loaded projects, or "inbox" when none is loaded. */
export function inboxId(projects: readonly Project[]): string {
  return projects.find((p) => p.isInbox)?.id ?? INBOX_ID;
}

export const WEEKDAYS = 31;
export const WEEKENDS = 96;
export const EVERY_DAY = 127;

function nextPosition(positions: readonly number[]): number {
  return Math.max(0, ...positions) + 1;
}

/** Builds a daily goal with its defaults; `check` goals always have a target of 1. */
export function makeGoal(
  input: NewGoal,
  id: string,
  now: Instant,
  existing: readonly DailyGoal[],
): DailyGoal {
  const kind: GoalKind = input.kind === 'count' ? 'count' : 'check';
  return {
    id,
    title: input.title.trim(),
    kind,
    target: goalTarget(kind, input.target),
    days: input.days ?? EVERY_DAY,
    remindAt: input.remindAt ?? null,
    position: nextPosition(existing.map((g) => g.position)),
    archived: input.archived ?? false,
    createdAt: now,
    updatedAt: now,
  };
}

export function goalTarget(kind: GoalKind, target: number | undefined): number {
  if (kind === 'check') return 1;
  return Math.max(1, Math.round(Number.isFinite(target) ? (target as number) : 1));
}

/** Merges a goal patch: the title is trimmed and the target kept valid for the kind. */
export function patchGoal(goal: DailyGoal, patch: GoalPatch, now: Instant): DailyGoal {
  const next: DailyGoal = { ...goal, ...definedOnly(patch), id: goal.id, updatedAt: now };
  if (typeof patch.title === 'string') next.title = patch.title.trim();
  next.target = goalTarget(next.kind, next.target);
  return next;
}

/** Builds a note with its defaults; only list items keep a parent. */
export function makeNote(
  input: NewNote,
  id: string,
  now: Instant,
  existing: readonly Note[],
): Note {
  const kind = input.kind;
  return {
    id,
    kind,
    parentId: kind === 'item' ? (input.parentId ?? null) : null,
    title: (input.title ?? '').trim(),
    body: input.body ?? '',
    cover: input.cover ?? null,
    area: input.area ?? null,
    targetDate: input.targetDate ?? null,
    achievedOn: input.achievedOn ?? null,
    day: input.day ?? null,
    pinned: input.pinned ?? false,
    position: nextPosition(existing.filter((n) => n.kind === kind).map((n) => n.position)),
    archived: input.archived ?? false,
    createdAt: now,
    updatedAt: now,
  };
}

export function patchNote(note: Note, patch: NotePatch, now: Instant): Note {
  const next: Note = { ...note, ...definedOnly(patch), id: note.id, updatedAt: now };
  if (typeof patch.title === 'string') next.title = patch.title.trim();
  return next;
}

/** Drops keys whose value is undefined, so that spreading a patch keeps those fields. */
export function definedOnly<T extends object>(patch: T): Partial<T> {
  const out: Partial<T> = {};
  for (const [key, value] of Object.entries(patch)) {
    if (value !== undefined) (out as Record<string, unknown>)[key] = value;
  }
  return out;
}

/** The current instant in the record form. */
export function nowInstant(): Instant {
  return new Date().toISOString();
}

/** A random version-4 UUID, lower case with hyphens. */
export function newId(): string {
  return crypto.randomUUID();
}
