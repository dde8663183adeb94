// A full backup as JSON: `projects`, `sections` and `items` (or `tasks`) linked by ids,
// priorities counted the other way round (4 is the most urgent there), sub-tasks at any
// depth. Pure: text in, projects out.
import type { DayKey } from '../records';
import {
  ImportFileError,
  NAMED_COLORS,
  paletteColor,
  readDateText,
  taskText,
  validDay,
  type ImportProject,
  type ImportSection,
  type ImportTask,
} from './preview';

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const objects = (value: unknown): Json[] => (Array.isArray(value) ? value.filter(isObject) : []);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
/** Ids are numbers in older backups and texts in newer ones. */
const id = (value: unknown): string | null =>
  typeof value === 'string' || typeof value === 'number' ? String(value) : null;

/** How far up a parent chain is followed; a longer (or circular) chain is not trusted. */
const MAX_DEPTH = 10;

function readTask(item: Json, today: DayKey): ImportTask {
  const { title, labels } = taskText(text(item.content));
  const more = Array.isArray(item.labels)
    ? item.labels.filter((l): l is string => typeof l === 'string' && l.trim() !== '')
    : [];
  const due = isObject(item.due) ? item.due : {};
  let dueDate = validDay(text(due.date).slice(0, 10));
  let recurrence: string | null = null;
  if (item.is_recurring === true || due.is_recurring === true) {
    const read = readDateText(text(due.string), today);
    recurrence = read.recurrence;
    if (recurrence) dueDate ??= read.dueDate;
  }
  const raw = item.priority == null ? 1 : Number(item.priority);
  const priority = 5 - raw;
  return {
    title,
    description: text(item.description),
    labels: [...new Set([...labels, ...more.map((l) => l.trim())])],
    priority: [1, 2, 3, 4].includes(priority) ? priority : 4,
    dueDate,
    recurrence,
    completed: !!item.checked || !!item.is_completed,
    subtasks: [],
  };
}

/** Reads a backup's projects; throws the person's message when it holds none. */
export function readJsonBackup(source: string, today: DayKey): ImportProject[] {
  let data: unknown;
  try {
    data = JSON.parse(source);
  } catch {
    throw new ImportFileError('The file is not valid JSON');
  }
  const root = isObject(data) ? data : {};
  const items = objects(root.items ?? root.tasks).filter(
    (t) => !t.is_deleted && text(t.content).trim() !== '',
  );
  const projectRows = objects(root.projects);
  if (projectRows.length === 0 && items.length === 0) {
    throw new ImportFileError('No Todoist projects or tasks found in this file');
  }

  const projects = new Map<string, ImportProject>();
  const order: ImportProject[] = [];
  for (const row of projectRows.filter((p) => !p.is_deleted)) {
    const named = NAMED_COLORS[text(row.color)];
    const project: ImportProject = {
      name: row.inbox_project ? 'Inbox (Todoist)' : text(row.name).trim() || 'Imported',
      color: named ?? paletteColor(order.length),
      tasks: [],
      sections: [],
    };
    order.push(project);
    const key = id(row.id);
    if (key !== null) projects.set(key, project);
  }

  const sections = new Map<string, ImportSection>();
  for (const row of objects(root.sections)) {
    const project = projects.get(id(row.project_id) ?? '');
    const key = id(row.id);
    if (!project || row.is_deleted || key === null) continue;
    const section: ImportSection = { name: text(row.name).trim() || 'Section', tasks: [] };
    project.sections.push(section);
    sections.set(key, section);
  }

  const byId = new Map<string, Json>();
  for (const item of items) {
    const key = id(item.id);
    if (key !== null) byId.set(key, item);
  }
  /** The top-level task a task goes under, or null when it is top-level itself. */
  const ancestor = (item: Json): Json | null => {
    let top: Json | null = null;
    let at = item;
    for (let step = 0; step < MAX_DEPTH; step++) {
      const parent = byId.get(id(at.parent_id) ?? '');
      if (!parent || parent === item) break;
      top = parent;
      at = parent;
    }
    // A chain that never reaches a top-level task (a loop, or deeper than we follow)
    // would hide the task under one that is itself hidden: it stays top-level instead.
    if (top && byId.has(id(top.parent_id) ?? '')) return null;
    return top;
  };

  const read = new Map<Json, ImportTask>(items.map((item) => [item, readTask(item, today)]));
  let loose: ImportProject | null = null;
  for (const item of items) {
    const top = ancestor(item);
    if (top) continue;
    const task = read.get(item)!;
    const section = sections.get(id(item.section_id) ?? '');
    const project = projects.get(id(item.project_id) ?? '');
    if (section) section.tasks.push(task);
    else if (project) project.tasks.push(task);
    else {
      loose ??= { name: 'Imported', color: paletteColor(0), tasks: [], sections: [] };
      loose.tasks.push(task);
    }
  }
  // Sub-tasks in file order, every depth directly under its top-level ancestor.
  for (const item of items) {
    const top = ancestor(item);
    if (top) read.get(top)!.subtasks.push(read.get(item)!);
  }
  if (loose) order.push(loose);
  return order.filter((p) => p.tasks.length > 0 || p.sections.length > 0);
}
