// Creates a confirmed preview in whichever store is active. Everything made is noted in
// a ledger kept with the preview, so a run that stopped halfway can be started again
// and goes on where it stopped instead of making the first part twice.
import type { NewTask, Project } from '../records';
import { errorText } from '../report';
import type { ClientStore } from '../store';
import {
  previewTaskCount,
  type ImportPreview,
  type ImportProject,
  type ImportSection,
  type ImportTask,
} from './preview';

/** What earlier runs of one preview made: each preview node → the id it was given. */
export interface ImportLedger {
  readonly made: Map<ImportProject | ImportSection | ImportTask, string>;
  /** Tasks whose completion is stored too. */
  readonly completed: Set<ImportTask>;
  readonly projects: Project[];
}

export const newLedger = (): ImportLedger => ({
  made: new Map(),
  completed: new Set(),
  projects: [],
});

export interface ImportProgress {
  done: number;
  total: number;
}

export interface ImportResult {
  projects: Project[];
  /** Tasks created, over every run of the preview. */
  count: number;
}

/** The run ended early; what was made stays and is in the ledger. */
export class ImportStopped extends Error {
  override name = 'ImportStopped';
  constructor(
    readonly reason: unknown,
    readonly progress: ImportProgress,
  ) {
    super(`Import stopped: ${errorText(reason)}. Anything already imported stays.`);
  }
}

export interface ImportOptions {
  includeCompleted: boolean;
  onProgress?: (progress: ImportProgress) => void;
  ledger?: ImportLedger;
  now?: () => Date;
}

/** Cut by characters, never through a surrogate pair. */
const cut = (text: string, max: number) =>
  text.length <= max ? text : Array.from(text).slice(0, max).join('');

export async function runImport(
  store: ClientStore,
  preview: ImportPreview,
  options: ImportOptions,
): Promise<ImportResult> {
  const ledger = options.ledger ?? newLedger();
  const now = options.now ?? (() => new Date());
  const { subtasks, recurrence } = store.capabilities;
  const progress: ImportProgress = { done: 0, total: previewTaskCount(preview) };
  const step = (n = 1) => {
    progress.done += n;
    options.onProgress?.({ ...progress });
  };

  async function once<T extends ImportProject | ImportSection | ImportTask>(
    node: T,
    make: () => Promise<string>,
  ): Promise<string> {
    const known = ledger.made.get(node);
    if (known !== undefined) return known;
    const madeId = await make();
    ledger.made.set(node, madeId);
    return madeId;
  }

  async function addTask(
    task: ImportTask,
    projectId: string,
    sectionId: string | null,
    parentId: string | null,
  ): Promise<void> {
    const skip = task.completed && !options.includeCompleted;
    if (skip) {
      step(1 + task.subtasks.length);
      return;
    }
    const input: NewTask = {
      title: cut(task.title, 500),
      description: cut(task.description, 10_000),
      priority: task.priority,
      dueDate: task.dueDate,
      labels: task.labels.slice(0, 20).map((l) => cut(l, 50)),
      // A finished task keeps no rule: completing it would start the next occurrence.
      recurrence: !parentId && recurrence && !task.completed ? task.recurrence : null,
      projectId,
      sectionId: parentId ? null : sectionId,
      parentId,
    };
    const id = await once(task, async () => (await store.addTask(input)).id);
    if (task.completed && !ledger.completed.has(task)) {
      await store.updateTask(id, { completedAt: now().toISOString() });
      ledger.completed.add(task);
    }
    step();
    if (!subtasks) {
      step(task.subtasks.length);
      return;
    }
    for (const sub of task.subtasks) await addTask(sub, projectId, null, id);
  }

  options.onProgress?.({ ...progress });
  try {
    for (const project of preview.projects) {
      const projectId = await once(project, async () => {
        const made = await store.addProject(cut(project.name, 100), project.color);
        ledger.projects.push(made);
        return made.id;
      });
      for (const task of project.tasks) await addTask(task, projectId, null, null);
      for (const section of project.sections) {
        const sections = store.sections;
        const sectionId = sections
          ? await once(
              section,
              async () => (await sections.add(projectId, cut(section.name, 100))).id,
            )
          : null;
        for (const task of section.tasks) await addTask(task, projectId, sectionId, null);
      }
    }
  } catch (err) {
    throw new ImportStopped(err, progress);
  }
  const count = [...ledger.made.keys()].filter((node) => 'subtasks' in node).length;
  return { projects: [...ledger.projects], count };
}
