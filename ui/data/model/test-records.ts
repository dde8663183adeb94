// Record factories for unit tests: complete records with quiet defaults, so each test
// names only the fields it is about.
import type { Project, Task } from '../records';

let seq = 0;

/**
 * An open Inbox task with no dates. Without an id it gets the next `t<n>` id and the
 * title `Task <n>`; with one, the title is the id.
 */
export function makeTask(fields: Partial<Task> = {}): Task {
  let id = fields.id;
  let title = id;
  if (id === undefined) {
    seq += 1;
    id = `t${seq}`;
    title = `Task ${seq}`;
  }
  return {
    id,
    projectId: 'inbox',
    title: title ?? id,
    description: '',
    priority: 4,
    dueDate: null,
    startDate: null,
    labels: [],
    completedAt: null,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    parentId: null,
    sectionId: null,
    recurrence: null,
    remindAt: null,
    seriesId: null,
    ...fields,
  };
}

/** A plain project; the one with id `inbox` is the Inbox. */
export function makeProject(id: string, name: string, fields: Partial<Project> = {}): Project {
  return { id, name, color: '#3b82f6', isInbox: id === 'inbox', ...fields };
}
