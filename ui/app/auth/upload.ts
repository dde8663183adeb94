// The one-time copy of this computer's data into a new account: projects (merged by
// name), sections, tasks with their sub-tasks, goals with their checks and notes, with
// inline pictures uploaded. It writes straight to the server, not through the queue.
import type { Project, Section, Task } from '../../data/records';
import type { ServerStore } from '../../data/server-store';
import type { ClientStore, ImageStore } from '../../data/store';

// The alternative text may hold square brackets of its own ("![a [b]](data:…)"), never the
// "](" that ends it, so a line of two pictures is no picture line.
const PICTURE_LINE = /^!\[((?:(?!\]\().)*)\]\((data:image\/[^)\s]+)\)$/;

/**
 * The bytes of an inline data address, decoded here: the window's policy refuses a fetch of
 * one, which would drop every picture.
 */
export function dataBlob(address: string): Blob {
  const found = /^data:([^;,]*)((?:;[^;,]*)*),(.*)$/s.exec(address);
  if (!found) throw new Error('Not an inline picture');
  const type = found[1] || 'application/octet-stream';
  if (!found[2]!.split(';').includes('base64'))
    return new Blob([decodeURIComponent(found[3]!)], { type });
  const text = atob(found[3]!);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return new Blob([bytes], { type });
}

/** A text whose inline pictures are uploaded; a picture that fails to upload leaves an empty line. */
export async function uploadPictures(text: string, images: ImageStore): Promise<string> {
  if (!text.includes('data:image/')) return text;
  const lines: string[] = [];
  for (const line of text.split('\n')) {
    const found = PICTURE_LINE.exec(line.trim());
    if (!found) {
      lines.push(line);
      continue;
    }
    try {
      const url = await images.upload(dataBlob(found[2]!));
      lines.push(`![${found[1]!.replace(/[[\]]/g, '')}](${url})`);
    } catch {
      lines.push('');
    }
  }
  return lines.join('\n');
}

/** Copies the local data; resolves to the number of tasks copied. */
export async function copyLocalData(local: ClientStore, target: ServerStore): Promise<number> {
  const started = Date.now();
  const [projects, tasks, sections, accountProjects] = await Promise.all([
    local.listProjects(),
    local.listTasks(),
    local.sections ? local.sections.list() : Promise.resolve<Section[]>([]),
    target.listProjects(),
  ]);
  const accountInbox = accountProjects.find((p) => p.isInbox);
  const projectMap = new Map<string, string>();
  for (const project of projects) {
    if (project.isInbox) {
      if (accountInbox) projectMap.set(project.id, accountInbox.id);
      continue;
    }
    const same = accountProjects.find(
      (p) => !p.workspaceId && p.name.toLowerCase() === project.name.toLowerCase(),
    );
    if (same) {
      projectMap.set(project.id, same.id);
      continue;
    }
    const made: Project = await target.addProject(project.name, project.color);
    if (project.isFavorite || project.description || project.icon) {
      await target.updateProject(made.id, {
        isFavorite: !!project.isFavorite,
        description: project.description ?? '',
        ...(project.icon ? { icon: project.icon } : {}),
      });
    }
    projectMap.set(project.id, made.id);
  }

  const sectionMap = new Map<string, string>();
  for (const section of sections) {
    const projectId = projectMap.get(section.projectId);
    if (!projectId) continue;
    sectionMap.set(section.id, (await target.sections.add(projectId, section.name)).id);
  }

  const taskMap = new Map<string, string>();
  const ordered = [...tasks.filter((t) => !t.parentId), ...tasks.filter((t) => t.parentId)];
  for (const task of ordered) {
    if (task.parentId && !taskMap.has(task.parentId)) continue;
    const remind = task.remindAt && Date.parse(task.remindAt) > started ? task.remindAt : null;
    const made: Task = await target.addTask({
      title: task.title,
      description: await uploadPictures(task.description, target.images),
      priority: task.priority,
      dueDate: task.dueDate,
      startDate: task.startDate ?? null,
      labels: task.labels,
      projectId: projectMap.get(task.projectId) ?? accountInbox?.id,
      sectionId: (task.sectionId && sectionMap.get(task.sectionId)) || null,
      parentId: task.parentId ? (taskMap.get(task.parentId) ?? null) : null,
      recurrence: task.recurrence ?? null,
      remindAt: remind,
    });
    taskMap.set(task.id, made.id);
    if (task.completedAt) {
      await target.updateTask(made.id, { completedAt: task.completedAt, recurrence: null });
    }
  }

  await copyGoals(local, target);
  await copyNotes(local, target);
  return taskMap.size;
}

async function copyGoals(local: ClientStore, target: ServerStore): Promise<void> {
  if (!local.goals) return;
  const mine = await local.goals.list();
  if (mine.goals.length === 0) return;
  let theirs;
  try {
    theirs = await target.goals.list();
  } catch {
    return;
  }
  for (const goal of mine.goals) {
    let id = theirs.goals.find((g) => g.title.toLowerCase() === goal.title.toLowerCase())?.id;
    if (!id) {
      const { title, kind, target: count, days, remindAt } = goal;
      id = (await target.goals.add({ title, kind, target: count, days, remindAt })).id;
      if (goal.archived) await target.goals.update(id, { archived: true });
    }
    for (const check of mine.checks.filter((c) => c.goalId === goal.id)) {
      const known = theirs.checks.find((c) => c.goalId === id && c.day === check.day)?.count ?? 0;
      if (check.count > known) await target.goals.setCheck(id, check.day, check.count);
    }
  }
}

async function copyNotes(local: ClientStore, target: ServerStore): Promise<void> {
  if (!local.notes) return;
  const mine = await local.notes.list();
  if (mine.length === 0) return;
  let theirs;
  try {
    theirs = await target.notes.list();
  } catch {
    return;
  }
  const noteMap = new Map<string, string>();
  const ordered = [
    ...mine.filter((n) => n.kind !== 'item'),
    ...mine.filter((n) => n.kind === 'item'),
  ];
  for (const note of ordered) {
    const same = theirs.some(
      (n) =>
        n.kind === note.kind &&
        n.title === note.title &&
        n.body === note.body &&
        n.day === note.day,
    );
    if (same) continue;
    let parentId: string | null = null;
    if (note.kind === 'item') {
      parentId = note.parentId ? (noteMap.get(note.parentId) ?? null) : null;
      if (!parentId) continue;
    }
    let cover = note.cover;
    if (cover?.startsWith('data:')) {
      try {
        cover = await target.images.upload(dataBlob(cover));
      } catch {
        cover = null;
      }
    }
    const made = await target.notes.add({
      kind: note.kind,
      title: note.title,
      body: await uploadPictures(note.body, target.images),
      cover,
      area: note.area,
      targetDate: note.targetDate,
      achievedOn: note.achievedOn,
      day: note.day,
      pinned: note.pinned,
      ...(parentId ? { parentId } : {}),
    });
    noteMap.set(note.id, made.id);
    if (note.archived) await target.notes.update(made.id, { archived: true });
  }
}
