// How a parsed line meets the values picked in a form's own controls: in the composer
// the typed tokens win, in the "New task" sheet the picked values win.
import type { DayKey, Instant, Project } from '../../data/records';
import type { Capabilities } from '../../data/store';
import { reminderAt } from '../../data/model/repeat';
import { findProjectsByName, personalFirst, writable } from './add';
import type { QuickAddResult } from '../../data/model/quick-add/parse';

export const ISSUE_TYPES = ['task', 'story', 'bug', 'epic'] as const;

const unique = (items: readonly string[]) => items.filter((item, i) => items.indexOf(item) === i);

/** What the composer's chips picked. */
export interface ComposerPicks {
  dueDate: DayKey | null;
  priority: number;
  labels: string[];
  projectId: string | null;
  type: string | null;
}

export interface ComposerDefaults {
  /** Today in My day, none in a project. */
  dueDate: DayKey | null;
  projectId?: string | null | undefined;
  /** Looked up among personal projects when no id is given; "Inbox" by default. */
  projectName?: string | undefined;
}

export interface ComposerMerge {
  dueDate: DayKey | null;
  priority: number;
  labels: string[];
  /** The chosen project, or undefined when a new one will be made. */
  project: Project | undefined;
  /** The name of the project to create (underscores as spaces), when the word matches none. */
  newProject: string | null;
  /** Only for team projects. */
  type: string | null;
}

/** Projects a composer may add to: not archived, not read-only, personal ones first. */
export function composerProjects(projects: readonly Project[]): Project[] {
  return personalFirst(projects.filter((p) => !p.archived && writable(p)));
}

/** The composer's merged values: typed tokens first, then the picks, then the list's defaults. */
export function mergeComposer(
  parsed: QuickAddResult,
  picks: ComposerPicks,
  defaults: ComposerDefaults,
  projects: readonly Project[],
  knownTypes: readonly string[] = [],
): ComposerMerge {
  const candidates = composerProjects(projects);
  let project: Project | undefined;
  let newProject: string | null = null;
  if (parsed.project) {
    project = findProjectsByName(candidates, parsed.project)[0];
    if (!project) newProject = parsed.project.replace(/_/g, ' ');
  } else {
    project =
      (picks.projectId ? projects.find((p) => p.id === picks.projectId) : undefined) ??
      (defaults.projectId ? projects.find((p) => p.id === defaults.projectId) : undefined) ??
      findProjectsByName(
        projects.filter((p) => !p.workspaceId),
        defaults.projectName ?? 'Inbox',
      )[0];
  }
  let type: string | null = null;
  if (project?.workspaceId) {
    const parsedType = parsed.type;
    const known =
      parsedType !== null &&
      ((ISSUE_TYPES as readonly string[]).includes(parsedType) || knownTypes.includes(parsedType));
    type = known ? parsedType : (picks.type ?? 'task');
  }
  return {
    dueDate: parsed.dueDate ?? picks.dueDate ?? defaults.dueDate,
    priority: parsed.priority <= 3 ? parsed.priority : picks.priority,
    labels: unique([...parsed.labels, ...picks.labels]),
    project,
    newProject,
    type,
  };
}

/** What the "New task" sheet's own controls hold when it is submitted. */
export interface SheetPicks {
  dueDate: DayKey | null;
  recurrence: string | null;
  remindAt: Instant | null;
  priority: number;
  /** The comma-separated labels field. */
  labels: string;
  projectId: string;
  type: string | null;
}

export interface SheetTask {
  title: string;
  dueDate: DayKey | null;
  recurrence: string | null;
  remindAt: Instant | null;
  priority: number;
  labels: string[];
  projectId: string;
  type: string | null;
}

/**
 * The "New task" sheet's merge, where picked values win over typed ones. An empty
 * title gives the message to show instead of a task. The sheet never creates a project.
 */
export function mergeNewTask(
  parsed: QuickAddResult,
  picks: SheetPicks,
  options: {
    today: DayKey;
    capabilities: Pick<Capabilities, 'recurrence' | 'reminders'>;
    projects: readonly Project[];
    /** Issue types the project's board knows beyond the four built-in ones. */
    knownTypes?: readonly string[];
  },
): SheetTask | { error: string } {
  if (parsed.title.trim() === '') return { error: 'Give the task a title' };
  const { capabilities, today } = options;
  const recurrence = capabilities.recurrence ? (picks.recurrence ?? parsed.recurrence) : null;
  let dueDate = picks.dueDate ?? parsed.dueDate;
  if (dueDate === null && recurrence) dueDate = today;
  const remindAt = capabilities.reminders
    ? (picks.remindAt ??
      (recurrence ? reminderAt(recurrence, dueDate ?? today) : undefined) ??
      parsed.remindAt)
    : null;
  const typed = picks.labels
    .split(',')
    .map((l) => l.trim().replace(/^[@#]/, '').trim())
    .filter((l) => l !== '');
  const matched = parsed.project
    ? findProjectsByName(
        options.projects.filter((p) => writable(p) && !p.archived),
        parsed.project,
      )[0]
    : undefined;
  const projectId = matched?.id ?? picks.projectId;
  const team = !!options.projects.find((p) => p.id === projectId)?.workspaceId;
  let type: string | null = null;
  if (team) {
    type = picks.type ?? 'task';
    const known =
      parsed.type !== null &&
      ((ISSUE_TYPES as readonly string[]).includes(parsed.type) ||
        (options.knownTypes ?? []).includes(parsed.type));
    if (known && type === 'task') type = parsed.type;
  }
  return {
    title: parsed.title,
    dueDate,
    recurrence,
    remindAt,
    priority: picks.priority !== 4 ? picks.priority : parsed.priority,
    labels: unique([...typed, ...parsed.labels]),
    projectId,
    type,
  };
}
