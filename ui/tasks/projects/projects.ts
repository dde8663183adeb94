// Counting and grouping for the project views: progress over top-level tasks,
// open tasks by section and the overview's groups.
import type { Project, Section, Task } from '../../data/records';

export interface Progress {
  open: number;
  done: number;
  total: number;
  /** done ÷ total to the nearest whole percent; 0 without tasks. */
  percent: number;
}

/** Progress of a project over its top-level tasks. */
export function projectProgress(tasks: readonly Task[], projectId: string): Progress {
  let open = 0;
  let done = 0;
  for (const t of tasks) {
    if (t.projectId !== projectId || t.parentId) continue;
    if (t.completedAt) done += 1;
    else open += 1;
  }
  const total = open + done;
  return { open, done, total, percent: total > 0 ? Math.round((done / total) * 100) : 0 };
}

/** "{open} open" plus " · {done} done" when something is done. */
export function progressText(p: Progress): string {
  return p.done > 0 ? `${p.open} open · ${p.done} done` : `${p.open} open`;
}

/** What a project list shows: unsectioned open tasks, each section's open tasks, completed ones. */
export interface ProjectGroups {
  loose: Task[];
  sections: { section: Section; tasks: Task[] }[];
  completed: Task[];
}

export function projectGroups(
  tasks: readonly Task[],
  sections: readonly Section[],
  projectId: string,
): ProjectGroups {
  const own = sections.filter((s) => s.projectId === projectId);
  const known = new Set(own.map((s) => s.id));
  const top = tasks.filter((t) => t.projectId === projectId && !t.parentId);
  const open = top.filter((t) => !t.completedAt);
  return {
    // A task whose section is gone shows with the unsectioned ones.
    loose: open.filter((t) => !t.sectionId || !known.has(t.sectionId)),
    sections: own.map((section) => ({
      section,
      tasks: open.filter((t) => t.sectionId === section.id),
    })),
    completed: top.filter((t) => !!t.completedAt),
  };
}

export const personalProjects = (projects: readonly Project[]) =>
  projects.filter((p) => !p.workspaceId);

/** "s" when a count is not 1. */
export const s = (n: number) => (n === 1 ? '' : 's');
