import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { BrowserStore } from '../browser-store';
import { hostBridge } from '../host';
import { openCore, vantleCmd } from '../model/core-cmd';
import { NativeStore } from '../native-store';
import type { NewTask, Task } from '../records';
import type { ClientStore } from '../store';
import type { ImportPreview, ImportTask } from './preview';
import { readImportFiles } from './read-files';
import { ImportStopped, newLedger, runImport, type ImportProgress } from './run';
import { sample } from './samples';

const KEY = 'vantle-import-test';
const TODAY = '2026-12-14';
const NOW = new Date('2026-12-14T12:00:00.000Z');

beforeEach(() => localStorage.clear());

const samples = () =>
  readImportFiles([sample('work_stuff-2024.csv'), sample('backup.json')], TODAY);

const task = (over: Partial<ImportTask>): ImportTask => ({
  title: 'T',
  description: '',
  labels: [],
  priority: 4,
  dueDate: null,
  recurrence: null,
  completed: false,
  subtasks: [],
  ...over,
});

/** A store whose addTask fails on its nth call (counting from 1). */
function failingOn(store: ClientStore, nth: number): ClientStore {
  let calls = 0;
  return Object.assign(Object.create(store) as ClientStore, {
    addTask: (input: NewTask) => {
      calls += 1;
      return calls === nth ? Promise.reject(new Error('disk full')) : store.addTask(input);
    },
  });
}

const byTitle = (tasks: Task[], title: string) => tasks.find((t) => t.title === title)!;

describe('runImport into the browser store', () => {
  it('creates projects, sections, sub-tasks, dates, repeats, priorities and labels, skipping completed tasks', async () => {
    const store = new BrowserStore(KEY);
    const seen: ImportProgress[] = [];
    const result = await runImport(store, samples(), {
      includeCompleted: false,
      onProgress: (p) => seen.push(p),
      now: () => NOW,
    });

    const projects = await store.listProjects();
    const sections = await store.sections.list();
    const tasks = await store.listTasks();
    expect(result.projects.map((p) => p.name)).toEqual([
      'work stuff 2024',
      'Inbox (Todoist)',
      'Garden',
      'Someday',
      'Imported',
    ]);
    expect(projects.filter((p) => !p.isInbox).map((p) => [p.name, p.color])).toEqual(
      result.projects.map((p) => [p.name, p.color]),
    );
    // "Learn the cello" is completed and its sub-task goes with it: counted, not created.
    expect(result.count).toBe(17 - 2);
    expect(tasks).toHaveLength(15);
    expect(seen[0]).toEqual({ done: 0, total: 17 });
    expect(seen.at(-1)).toEqual({ done: 17, total: 17 });
    expect(seen.map((p) => p.done)).toEqual([...seen.map((p) => p.done)].sort((a, b) => a - b));

    const work = result.projects[0]!;
    const plan = byTitle(tasks, 'Plan the offsite');
    expect(plan).toMatchObject({
      projectId: work.id,
      sectionId: null,
      parentId: null,
      priority: 1,
      dueDate: '2026-12-20',
      labels: ['work', 'planning'],
      description: 'Venue, catering, and "fun" stuff',
    });
    expect(byTitle(tasks, 'Book the venue')).toMatchObject({
      parentId: plan.id,
      projectId: work.id,
      sectionId: null,
      dueDate: '2026-12-31',
    });
    const reports = sections.find((s) => s.name === 'Reports')!;
    expect(reports.projectId).toBe(work.id);
    expect(byTitle(tasks, 'Quarterly report')).toMatchObject({
      sectionId: reports.id,
      recurrence: 'weekly',
      dueDate: '2026-12-21',
    });

    const bulbs = byTitle(tasks, 'Plant bulbs');
    const spring = sections.find((s) => s.name === 'Spring')!;
    expect(bulbs).toMatchObject({ sectionId: spring.id, priority: 2, recurrence: 'weekly' });
    const subs = tasks.filter((t) => t.parentId === bulbs.id);
    // Every depth under the top-level task; repeats stay with the top-level task only.
    expect(subs.map((t) => [t.title, t.priority, t.recurrence])).toEqual([
      ['Buy bulbs', 3, null],
      ['Compare prices', 4, null],
      ['Ask a neighbour', 4, null],
    ]);
    expect(tasks.some((t) => t.title === 'Learn the cello' || t.title === 'Find a teacher')).toBe(
      false,
    );
  });

  it('with completed tasks included marks them done now and starts no next occurrence', async () => {
    const store = new BrowserStore(KEY);
    const preview: ImportPreview = {
      source: 'todoist-json',
      projects: [
        {
          name: 'Done things',
          color: '#22c55e',
          sections: [],
          tasks: [
            task({
              title: 'Finished',
              completed: true,
              recurrence: 'daily',
              dueDate: TODAY,
              subtasks: [task({ title: 'Step' })],
            }),
          ],
        },
      ],
    };
    const result = await runImport(store, preview, { includeCompleted: true, now: () => NOW });
    const tasks = await store.listTasks();
    expect(result.count).toBe(2);
    expect(tasks.map((t) => [t.title, t.completedAt, t.recurrence])).toEqual([
      ['Finished', NOW.toISOString(), null],
      ['Step', null, null],
    ]);
  });

  it('cuts names, titles, descriptions and labels to what the stores take', async () => {
    const store = new BrowserStore(KEY);
    const long = (n: number) => 'x'.repeat(n);
    const preview: ImportPreview = {
      source: 'todoist-csv',
      projects: [
        {
          name: long(150),
          color: '#3b82f6',
          tasks: [],
          sections: [
            {
              name: long(120),
              tasks: [
                task({
                  title: `${long(499)}😀tail`,
                  description: long(12_000),
                  labels: Array.from({ length: 25 }, (_, i) => `${i}${long(60)}`),
                }),
              ],
            },
          ],
        },
      ],
    };
    await runImport(store, preview, { includeCompleted: false });
    const [project] = (await store.listProjects()).filter((p) => !p.isInbox);
    const [section] = await store.sections.list();
    const [made] = await store.listTasks();
    expect(project!.name).toHaveLength(100);
    expect(section!.name).toHaveLength(120 - 20);
    // 500 characters: the emoji whole, not half a surrogate pair.
    expect(made!.title).toBe(`${long(499)}😀`);
    expect(made!.description).toHaveLength(10_000);
    expect(made!.labels).toHaveLength(20);
    expect(made!.labels.every((l) => l.length === 50)).toBe(true);
  });

  it('puts section tasks in the project, counts sub-tasks and drops repeats where the store has none of these', async () => {
    const inner = new BrowserStore(KEY);
    const plain: ClientStore = Object.assign(Object.create(inner) as ClientStore, {
      capabilities: { subtasks: false, recurrence: false, reminders: false, comments: false },
      sections: undefined,
    });
    const seen: ImportProgress[] = [];
    const result = await runImport(plain, readImportFiles([sample('backup.json')], TODAY), {
      includeCompleted: true,
      onProgress: (p) => seen.push(p),
    });
    const tasks = await inner.listTasks();
    expect(await inner.sections.list()).toEqual([]);
    expect(tasks.every((t) => t.parentId === null && t.sectionId === null && !t.recurrence)).toBe(
      true,
    );
    expect(tasks.map((t) => t.title)).toContain('Plant bulbs');
    expect(tasks.map((t) => t.title)).not.toContain('Buy bulbs');
    expect(result.count).toBe(tasks.length);
    expect(seen.at(-1)).toEqual({ done: 11, total: 11 });
  });
});

describe('an import that stops halfway', () => {
  it('keeps what it made, says how far it got, and a second run makes nothing twice', async () => {
    const preview = samples();
    const ledger = newLedger();
    let last: ImportProgress | undefined;
    const stopped = await runImport(failingOn(new BrowserStore(KEY), 4), preview, {
      includeCompleted: true,
      ledger,
      onProgress: (p) => (last = p),
    }).catch((err: unknown) => err);

    expect(stopped).toBeInstanceOf(ImportStopped);
    expect((stopped as ImportStopped).message).toBe(
      'Import stopped: disk full. Anything already imported stays.',
    );
    expect((stopped as ImportStopped).progress).toEqual({ done: 3, total: 17 });
    expect(last).toEqual({ done: 3, total: 17 });

    // What was made is there for a fresh reader of the same storage, as after a reload.
    const reloaded = new BrowserStore(KEY);
    expect((await reloaded.listTasks()).map((t) => t.title)).toEqual([
      'Plan the offsite',
      'Book the venue',
      'Send invites',
    ]);

    const result = await runImport(reloaded, preview, { includeCompleted: true, ledger });
    const tasks = await reloaded.listTasks();
    const titles = tasks.map((t) => t.title);
    expect(titles).toHaveLength(17);
    expect(new Set(titles).size).toBe(17);
    expect((await reloaded.listProjects()).filter((p) => !p.isInbox)).toHaveLength(5);
    expect(await reloaded.sections.list()).toHaveLength(3);
    expect(result).toMatchObject({ count: 17 });
    expect(result.projects).toHaveLength(5);
    // The sub-task made after the stop still hangs under the parent made before it.
    const plan = byTitle(tasks, 'Plan the offsite');
    expect(tasks.filter((t) => t.parentId === plan.id).map((t) => t.title)).toEqual([
      'Book the venue',
      'Send invites',
    ]);
  });
});

describe.skipIf(!vantleCmd)('runImport into the desktop core', () => {
  let core: ReturnType<typeof openCore>;
  afterEach(() => core?.close());

  it('creates the sample backup through the core’s own commands and checks', async () => {
    core = openCore(vantleCmd!);
    const store = new NativeStore(
      hostBridge({ invoke: async (cmd, args) => core.run(cmd, args), listen: () => () => {} }),
      undefined,
    );
    const result = await runImport(store, readImportFiles([sample('backup.json')], TODAY), {
      includeCompleted: true,
      now: () => NOW,
    });
    const tasks = await store.listTasks();
    expect(result.count).toBe(11);
    expect(tasks).toHaveLength(11);
    const bulbs = byTitle(tasks, 'Plant bulbs');
    expect(bulbs).toMatchObject({ priority: 2, dueDate: '2026-12-18', recurrence: 'weekly' });
    expect(tasks.filter((t) => t.parentId === bulbs.id)).toHaveLength(3);
    expect(byTitle(tasks, 'Renew passport').labels).toEqual(['admin', 'travel']);
    expect(byTitle(tasks, 'Learn the cello').completedAt).not.toBeNull();
    const sections = await store.sections.list();
    expect(sections.map((s) => s.name)).toEqual(['Spring']);
    expect(bulbs.sectionId).toBe(sections[0]!.id);
    // One process per command: slow on a loaded machine.
  }, 60_000);
});
