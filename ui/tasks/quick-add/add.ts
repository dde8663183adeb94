// From a parsed line to a stored task: project-name matching, the project a word
// resolves to (creating it when none matches) and the add step itself.
import { inboxId, type Project, type Task } from '../../data/records';
import { findProjectsByName } from '../../data/model/names';
import { PROJECT_PALETTE } from '../../data/model/palette';
import type { ClientStore } from '../../data/store';
import type { QuickAddResult } from '../../data/model/quick-add/parse';

export { findProjectsByName };

/** Personal projects (no workspace) before team projects, otherwise in the given order. */
export function personalFirst<T extends Project>(projects: readonly T[]): T[] {
  return [...projects].sort((a, b) => Number(!!a.workspaceId) - Number(!!b.workspaceId));
}

export const writable = (p: Project) => p.role !== 'viewer';

/** A parsed line as the add step takes it, with an optional description and project id. */
export type QuickAddRecord = Pick<
  QuickAddResult,
  'title' | 'priority' | 'project' | 'labels' | 'dueDate' | 'recurrence' | 'remindAt' | 'type'
> & {
  description?: string;
  projectId?: string | null;
};

/** What the add step needs from the application root. */
export interface AddTarget {
  readonly store: ClientStore;
  readonly projects: readonly Project[];
  /** Runs a store change: reloads after success, reports a failure and gives undefined. */
  change<T>(run: () => Promise<T>, options?: { board?: boolean }): Promise<T | undefined>;
  /** The signed-in user, who is assigned the tasks added to team projects. */
  readonly userId?: string | undefined;
}

/** The project id for a project word: the Inbox without one, a writable match, else a new project. */
export async function resolveProjectForAdd(
  target: Pick<AddTarget, 'store' | 'projects'>,
  word: string | null | undefined,
): Promise<string> {
  if (!word) return inboxId(target.projects);
  const found = personalFirst(findProjectsByName(target.projects.filter(writable), word))[0];
  if (found) return found.id;
  const others = target.projects.filter((p) => !p.isInbox).length;
  const made = await target.store.addProject(
    word.replace(/_/g, ' '),
    PROJECT_PALETTE[others % PROJECT_PALETTE.length]!,
  );
  return made.id;
}

/**
 * The add step of the composer and the Brain dump: no toast on success; a failure is
 * reported as "Something went wrong: …" and adds nothing.
 */
export function addTaskFromQuickAdd(
  target: AddTarget,
  record: QuickAddRecord,
  lockedProjectId?: string | null,
  sectionId?: string | null,
): Promise<Task | undefined> {
  return target.change(
    async () => {
      const { recurrence: repeats, reminders } = target.store.capabilities;
      const projectId =
        record.projectId ||
        (record.project ? await resolveProjectForAdd(target, record.project) : null) ||
        lockedProjectId ||
        inboxId(target.projects);
      const team = !!target.projects.find((p) => p.id === projectId)?.workspaceId;
      return target.store.addTask({
        title: record.title,
        description: record.description ?? '',
        priority: record.priority,
        dueDate: record.dueDate,
        labels: record.labels,
        recurrence: repeats ? record.recurrence : null,
        remindAt: reminders ? record.remindAt : null,
        projectId,
        sectionId: lockedProjectId && projectId !== lockedProjectId ? null : (sectionId ?? null),
        ...(team && record.type ? { type: record.type } : {}),
        ...(team && target.userId ? { assigneeId: target.userId } : {}),
      });
    },
    { board: true },
  );
}
