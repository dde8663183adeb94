// The quick-add steps the actions use: reading a template line with the quick-add
// parser, resolving a project word and adding one parsed record.
import { parseQuickAdd } from '../../tasks/quick-add/parse';
import type { AppRootState } from '../app-root.svelte';
import { inboxId, type Project } from '../records';
import type { CaptureSteps } from './root-actions';

export const PROJECT_PALETTE: readonly string[] = [
  '#ef4444',
  '#f97316',
  '#f59e0b',
  '#eab308',
  '#84cc16',
  '#22c55e',
  '#10b981',
  '#14b8a6',
  '#06b6d4',
  '#0ea5e9',
  '#3b82f6',
  '#6366f1',
  '#8b5cf6',
  '#a855f7',
  '#d946ef',
  '#ec4899',
  '#f43f5e',
  '#64748b',
];

const normalise = (text: string) => text.toLowerCase().replace(/[\s_-]+/g, '');

function matching(projects: readonly Project[], name: string): Project[] {
  const wanted = normalise(name);
  if (!wanted) return [];
  return projects.filter(
    (p) => normalise(p.name) === wanted || (!!p.key && p.key.toLowerCase() === wanted),
  );
}

export function captureSteps(root: AppRootState): CaptureSteps {
  const resolveProjectForAdd = async (word: string | null | undefined): Promise<string> => {
    if (!word) return inboxId(root.projects);
    const writable = root.projects.filter((p) => p.role !== 'viewer');
    // Personal projects before team projects; the sort is stable.
    const found = matching(writable, word).sort(
      (a, b) => Number(!!a.workspaceId) - Number(!!b.workspaceId),
    )[0];
    if (found) return found.id;
    const others = root.projects.filter((p) => !p.isInbox).length;
    const made = await root.store.addProject(
      word.replace(/_/g, ' '),
      PROJECT_PALETTE[others % PROJECT_PALETTE.length]!,
    );
    return made.id;
  };

  return {
    resolveProjectForAdd,
    addTaskFromQuickAdd: (record, lockedProjectId, sectionId) =>
      root.change(
        async () => {
          const { recurrence: repeats, reminders } = root.store.capabilities;
          const projectId =
            record.projectId ??
            (record.project ? await resolveProjectForAdd(record.project) : undefined) ??
            lockedProjectId ??
            inboxId(root.projects);
          const team = !!root.projects.find((p) => p.id === projectId)?.workspaceId;
          return root.store.addTask({
            title: record.title,
            description: record.description ?? '',
            priority: record.priority,
            dueDate: record.dueDate,
            labels: record.labels,
            recurrence: repeats ? record.recurrence : null,
            remindAt: reminders ? (record.remindAt ?? null) : null,
            projectId,
            sectionId:
              lockedProjectId && projectId !== lockedProjectId ? null : (sectionId ?? null),
            ...(team && record.type ? { type: record.type } : {}),
          });
        },
        { board: true },
      ),
    parseLine: (line) => {
      const parsed = parseQuickAdd(line);
      return {
        title: parsed.title,
        priority: parsed.priority,
        dueDate: parsed.dueDate,
        labels: parsed.labels,
        recurrence: parsed.recurrence,
      };
    },
  };
}
