// Both local back ends against the same cases where their rules agree. The native
// one runs over the real core through `vantle-cmd` when it has been built.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { addDays, todayKey } from './model/dates';
import { BrowserStore } from './browser-store';
import { hostBridge, type DesktopHost } from './host';
import { NativeStore } from './native-store';
import { makeGoal, makeNote, type Task } from './records';
import type { ClientStore } from './store';

const CMD_CANDIDATES = [
  process.env['VANTLE_CMD'],
  resolve(__dirname, '../../build/vantle-cmd'),
  resolve(__dirname, '../../build/src/cmd/vantle-cmd'),
  resolve(__dirname, '../../build-core/src/cmd/vantle-cmd'),
].filter((p): p is string => !!p);
const vantleCmd = CMD_CANDIDATES.find((p) => existsSync(p));

/** A host whose commands run in the real core, one process per call, on a private data folder. */
function cmdHost(cmd: string, dataHome: string): DesktopHost {
  return {
    async invoke(name, args) {
      try {
        const out = execFileSync(cmd, [name, JSON.stringify(args)], {
          env: { ...process.env, XDG_DATA_HOME: dataHome },
          encoding: 'utf8',
          stdio: ['ignore', 'pipe', 'pipe'],
        });
        return JSON.parse(out);
      } catch (err) {
        const stderr = (err as { stderr?: string }).stderr ?? String(err);
        throw new Error(stderr.trim());
      }
    },
    listen: () => () => undefined,
  };
}

interface Backend {
  name: string;
  make(): ClientStore;
  cleanup?(): void;
}

const backends: Backend[] = [{ name: 'BrowserStore', make: () => new BrowserStore('vantle-test') }];
if (vantleCmd) {
  let dir = '';
  backends.push({
    name: 'NativeStore (vantle-cmd)',
    make: () => {
      dir = mkdtempSync(join(tmpdir(), 'vantle-ui-'));
      return new NativeStore(hostBridge(cmdHost(vantleCmd, dir)));
    },
    cleanup: () => rmSync(dir, { recursive: true, force: true }),
  });
}

const today = todayKey();
// Noon local time: the local and the UTC date agree in every zone within 12 hours of
// UTC. (The core takes the completion day from the UTC date, the browser store from
// the local date; see the BrowserStore-only case below.)
const now = new Date();
const completedNoon = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12).toISOString();

/** Resolves once the clock reads later than `stamp`, so a change shows in `updatedAt`. */
async function clockPast(stamp: string): Promise<void> {
  while (new Date().toISOString() <= stamp) await new Promise((r) => setTimeout(r, 1));
}

// Shows in the summary when the native half of the table did not run.
if (!vantleCmd) {
  describe('NativeStore over the core', () => {
    it.skip('needs vantle-cmd (build the core or set VANTLE_CMD)', () => undefined);
  });
}

describe.each(backends)('$name', (backend) => {
  let store: ClientStore;
  beforeEach(() => {
    store = backend.make();
  });
  afterEach(() => backend.cleanup?.());

  it('starts with exactly the Inbox', async () => {
    const projects = await store.listProjects();
    expect(projects).toHaveLength(1);
    expect(projects[0]).toMatchObject({
      id: 'inbox',
      name: 'Inbox',
      color: '#9aa3a8',
      isInbox: true,
    });
    expect(await store.listTasks()).toEqual([]);
  });

  it('adds a task with the defaults and every optional field null', async () => {
    const task = await store.addTask({ title: 'Pay rent', labels: ['home'] });
    expect(task).toMatchObject({
      title: 'Pay rent',
      projectId: 'inbox',
      description: '',
      priority: 4,
      labels: ['home'],
      dueDate: null,
      startDate: null,
      completedAt: null,
      parentId: null,
      sectionId: null,
      recurrence: null,
      remindAt: null,
      seriesId: null,
    });
    expect(task.id).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
    expect(await store.listTasks()).toHaveLength(1);
  });

  it('keeps sub-tasks one level deep and in their parent project', async () => {
    const project = await store.addProject('Home', '#ff0000');
    const parent = await store.addTask({ title: 'Move', projectId: project.id });
    const child = await store.addTask({ title: 'Pack', parentId: parent.id });
    expect(child.projectId).toBe(project.id);
    await expect(store.addTask({ title: 'Tape', parentId: child.id })).rejects.toThrow(
      /sub-tasks can't have their own sub-tasks/i,
    );

    const other = await store.addProject('Work', '#00ff00');
    await store.updateTask(parent.id, { projectId: other.id });
    const moved = (await store.listTasks()).find((t) => t.id === child.id);
    expect(moved?.projectId).toBe(other.id);

    await store.deleteTask(parent.id);
    expect(await store.listTasks()).toEqual([]);
  });

  it('patches: a missing key keeps, null clears, an unknown id is not found', async () => {
    const task = await store.addTask({ title: 'File taxes', dueDate: today, priority: 2 });
    const cleared = await store.updateTask(task.id, { dueDate: null });
    expect(cleared).toMatchObject({ dueDate: null, priority: 2, title: 'File taxes' });
    await expect(store.updateTask('nope', { priority: 1 })).rejects.toThrow('task nope not found');
  });

  it('protects the Inbox but lets its colour change', async () => {
    await expect(store.updateProject('inbox', { name: 'Mail' })).rejects.toThrow(
      /the inbox can't be renamed or archived/i,
    );
    await expect(store.updateProject('inbox', { archived: true })).rejects.toThrow(
      /the inbox can't be renamed or archived/i,
    );
    await expect(store.deleteProject('inbox')).rejects.toThrow(/the inbox can't be deleted/i);
    const recoloured = await store.updateProject('inbox', { color: '#123456' });
    expect(recoloured).toMatchObject({ id: 'inbox', name: 'Inbox', color: '#123456' });
  });

  it('lists archived projects apart and deletes a project with its tasks and sections', async () => {
    const project = await store.addProject('Garden', '#00aa00');
    await store.sections!.add(project.id, 'Spring');
    await store.addTask({ title: 'Plant', projectId: project.id });
    const old = await store.addProject('Old', '#777777');
    await store.updateProject(old.id, { archived: true });
    expect((await store.listProjects()).map((p) => p.name)).toEqual(['Inbox', 'Garden']);
    expect((await store.listArchivedProjects()).map((p) => p.name)).toEqual(['Old']);

    await store.deleteProject(project.id);
    expect(await store.listTasks()).toEqual([]);
    expect(await store.sections!.list()).toEqual([]);
  });

  it('deleting a section leaves its tasks in the project without a section', async () => {
    const project = await store.addProject('Trip', '#0000ff');
    const section = await store.sections!.add(project.id, 'Packing');
    const task = await store.addTask({
      title: 'Passport',
      projectId: project.id,
      sectionId: section.id,
    });
    expect(task.sectionId).toBe(section.id);
    await store.sections!.delete(section.id);
    const [after] = await store.listTasks();
    expect(after).toMatchObject({ projectId: project.id, sectionId: null });
  });

  it('searches titles and descriptions without regard to case', async () => {
    await store.addTask({ title: 'Call the BANK' });
    await store.addTask({ title: 'Groceries', description: 'milk, bread' });
    await store.addTask({ title: 'Gym' });
    expect((await store.search!.tasks('bank')).map((t) => t.title)).toEqual(['Call the BANK']);
    expect((await store.search!.tasks('Bread')).map((t) => t.title)).toEqual(['Groceries']);
  });

  it('completing a repeating task adds exactly one next task, again after reopening', async () => {
    const due = addDays(today, -3);
    const task = await store.addTask({ title: 'Water plants', dueDate: due, recurrence: 'daily' });
    await store.updateTask(task.id, { completedAt: completedNoon });
    let open = (await store.listTasks()).filter((t) => !t.completedAt);
    expect(open).toHaveLength(1);
    // Occurrences already past on the completion day are skipped.
    expect(open[0]).toMatchObject({
      title: 'Water plants',
      dueDate: addDays(today, 1),
      seriesId: task.id,
    });
    const completed = (await store.listTasks()).find((t) => t.id === task.id);
    expect(completed?.recurrence).toBe('daily');

    await store.updateTask(task.id, { completedAt: null });
    await store.updateTask(task.id, { completedAt: completedNoon });
    open = (await store.listTasks()).filter((t) => !t.completedAt);
    expect(open).toHaveLength(2);
  });

  it('undo of a completion takes back the next occurrence it made', async () => {
    const task = await store.addTask({
      title: 'Water plants',
      dueDate: today,
      recurrence: 'daily',
    });
    const done = await store.updateTask(task.id, { completedAt: completedNoon });
    const [next] = (await store.listTasks()).filter((t) => !t.completedAt);
    expect(done.nextOccurrenceId).toBe(next?.id);

    await store.updateTask(
      task.id,
      { completedAt: null },
      { dropOccurrenceId: done.nextOccurrenceId! },
    );
    const tasks = await store.listTasks();
    expect(tasks.map((t) => [t.id, t.completedAt])).toEqual([[task.id, null]]);

    // A change that made no occurrence names none.
    expect(await store.updateTask(task.id, { title: 'Water the plants' })).not.toHaveProperty(
      'nextOccurrenceId',
    );
  });

  it.each<{ used: string; touch: (store: ClientStore, next: Task) => Promise<string> }>([
    {
      used: 'edited',
      touch: async (s, next) => {
        await clockPast(next.createdAt);
        return (await s.updateTask(next.id, { title: 'Water the ferns' })).id;
      },
    },
    {
      used: 'completed',
      touch: async (s, next) => {
        await clockPast(next.createdAt);
        return (await s.updateTask(next.id, { completedAt: completedNoon })).id;
      },
    },
    {
      used: 'given a sub-task',
      touch: async (s, next) => {
        await s.addTask({ title: 'Buy a can', parentId: next.id });
        return next.id;
      },
    },
    {
      used: 'of another series',
      touch: async (s) => {
        const other = await s.addTask({ title: 'Feed cat', dueDate: today, recurrence: 'daily' });
        return (await s.updateTask(other.id, { completedAt: completedNoon })).nextOccurrenceId!;
      },
    },
  ])('undo of a completion leaves an occurrence $used', async ({ touch }) => {
    const task = await store.addTask({
      title: 'Water plants',
      dueDate: today,
      recurrence: 'daily',
    });
    const done = await store.updateTask(task.id, { completedAt: completedNoon });
    const next = (await store.listTasks()).find((t) => t.id === done.nextOccurrenceId)!;
    const named = await touch(store, next);
    const before = (await store.listTasks()).map((t) => t.id).sort();

    const reopened = await store.updateTask(
      task.id,
      { completedAt: null },
      { dropOccurrenceId: named },
    );
    expect(reopened.completedAt).toBeNull();
    expect((await store.listTasks()).map((t) => t.id).sort()).toEqual(before);
  });

  it('ends a series whose COUNT is used up and counts the rule down otherwise', async () => {
    const last = await store.addTask({
      title: 'Last',
      dueDate: today,
      recurrence: 'FREQ=DAILY;COUNT=1',
    });
    await store.updateTask(last.id, { completedAt: completedNoon });
    expect((await store.listTasks()).filter((t) => !t.completedAt)).toEqual([]);

    const more = await store.addTask({
      title: 'More',
      dueDate: today,
      recurrence: 'FREQ=DAILY;COUNT=3',
    });
    await store.updateTask(more.id, { completedAt: completedNoon });
    const next = (await store.listTasks()).filter((t) => !t.completedAt);
    expect(next).toHaveLength(1);
    expect(next[0]).toMatchObject({ dueDate: addDays(today, 1), recurrence: 'FREQ=DAILY;COUNT=2' });
  });

  it('keeps daily goals with their day counts', async () => {
    const goals = store.goals!;
    const water = await goals.add({ title: ' Drink water ', kind: 'count', target: 8 });
    const read = await goals.add({ title: 'Read', kind: 'check', target: 5, days: 31 });
    expect(water).toMatchObject({ title: 'Drink water', target: 8, days: 127, position: 1 });
    expect(read).toMatchObject({ target: 1, days: 31, position: 2, archived: false });
    await goals.setCheck(water.id, today, 3);
    await goals.setCheck(water.id, today, 5);
    await goals.setCheck(read.id, today, 1);
    await goals.setCheck(read.id, today, 0);
    const edited = await goals.update(water.id, { title: ' Water ', archived: true });
    expect(edited).toMatchObject({ title: 'Water', archived: true, target: 8 });
    const book = await goals.list();
    expect(book.goals.map((g) => g.title).sort()).toEqual(['Read', 'Water']);
    expect(book.checks).toEqual([{ goalId: water.id, day: today, count: 5 }]);
    await expect(goals.update('nope', { title: 'x' })).rejects.toThrow('Goal not found');
    await goals.delete(water.id);
    expect(await goals.list()).toEqual({ goals: [read], checks: [] });
  });

  it('keeps notes, and a list goes with its items', async () => {
    const notes = store.notes!;
    const list = await notes.add({ kind: 'list', title: 'Groceries' });
    await notes.add({ kind: 'item', parentId: list.id, title: 'Milk' });
    const idea = await notes.add({ kind: 'note', title: ' Idea ', body: '# Idea\nmore' });
    const renamed = await notes.update(idea.id, { title: 'Better idea' });
    expect(renamed).toMatchObject({ title: 'Better idea', body: '# Idea\nmore' });
    expect(await notes.list()).toHaveLength(3);
    await notes.delete(list.id);
    expect(await notes.list()).toEqual([renamed]);
    await expect(notes.update(list.id, { title: 'x' })).rejects.toThrow('Note not found');
  });
});

describe('BrowserStore only', () => {
  it('gets one task by id and says when there is none', async () => {
    const store = new BrowserStore('vantle-test');
    const task = await store.addTask({ title: 'Read' });
    expect(await store.lookup.task(task.id)).toEqual(task);
    await expect(store.lookup.task('missing')).rejects.toThrow('Task not found');
  });

  it('returns copies, so changing a result changes nothing stored', async () => {
    const store = new BrowserStore('vantle-test');
    await store.addTask({ title: 'Original' });
    const [task] = await store.listTasks();
    task!.title = 'Changed';
    expect((await store.listTasks())[0]?.title).toBe('Original');
  });

  it('starts from the default data when the saved blob is unreadable', async () => {
    for (const text of ['{not json', '"text"', '{"tasks":3}', 'null']) {
      localStorage.setItem('vantle-test', text);
      const store = new BrowserStore('vantle-test');
      expect((await store.listProjects()).map((p) => p.id)).toEqual(['inbox']);
      expect(await store.listTasks()).toEqual([]);
    }
  });

  it('numbers sections by the count of all sections and keeps settings in its blob', async () => {
    const store = new BrowserStore('vantle-test');
    const a = await store.addProject('A', '#111111');
    const b = await store.addProject('B', '#222222');
    expect((await store.sections.add(a.id, 'One')).position).toBe(1);
    expect((await store.sections.add(b.id, 'Two')).position).toBe(2);

    expect(await store.settings.load()).toEqual({});
    await store.settings.save({ theme: 'light' });
    expect(await new BrowserStore('vantle-test').settings.load()).toEqual({ theme: 'light' });
  });

  it('refuses a sub-task whose parent does not exist instead of hiding it', async () => {
    const store = new BrowserStore('vantle-test');
    await expect(store.addTask({ title: 'Orphan', parentId: 'gone' })).rejects.toThrow(
      'Parent task not found',
    );
    expect(await store.listTasks()).toEqual([]);
  });

  it('takes the completion day from the local date of the completion', async () => {
    const store = new BrowserStore('vantle-test');
    const task = await store.addTask({ title: 'Late', dueDate: '2030-01-10', recurrence: 'daily' });
    // 23:30 local; west of UTC that instant already falls on 11 January in UTC.
    await store.updateTask(task.id, { completedAt: new Date(2030, 0, 10, 23, 30).toISOString() });
    const [next] = (await store.listTasks()).filter((t) => !t.completedAt);
    expect(next?.dueDate).toBe('2030-01-11');
  });

  it('moves the reminder with the due day, or to the rule time when it has one', async () => {
    const store = new BrowserStore('vantle-test');
    const remind = new Date(2030, 0, 6, 8, 15).toISOString();
    const plain = await store.addTask({
      title: 'Weekly sync',
      dueDate: '2030-01-06',
      recurrence: 'weekly',
      remindAt: remind,
    });
    const timed = await store.addTask({
      title: 'Stretch',
      dueDate: '2030-01-06',
      recurrence: 'FREQ=DAILY;AT=18:30',
    });
    const done = new Date(2030, 0, 6, 12).toISOString();
    await store.updateTask(plain.id, { completedAt: done });
    await store.updateTask(timed.id, { completedAt: done });
    const open = (await store.listTasks()).filter((t) => !t.completedAt);
    expect(open.find((t) => t.title === 'Weekly sync')).toMatchObject({
      dueDate: '2030-01-13',
      remindAt: new Date(2030, 0, 13, 8, 15).toISOString(),
    });
    expect(open.find((t) => t.title === 'Stretch')).toMatchObject({
      dueDate: '2030-01-07',
      remindAt: new Date(2030, 0, 7, 18, 30).toISOString(),
    });
  });
});

describe('NativeStore', () => {
  it('sends every operation as its command with the arguments unchanged', async () => {
    const calls: [string, object][] = [];
    const host: DesktopHost = {
      invoke: async (cmd, args) => {
        calls.push([cmd, args]);
        return { echoed: cmd };
      },
      listen: () => () => undefined,
    };
    const store = new NativeStore(hostBridge(host));
    const input = { title: 'x', labels: ['a'], extra: 1 };
    expect(await store.addTask(input)).toEqual({ echoed: 'add_task' });
    await store.listTasks();
    await store.listTasks({ completedSince: '2026-12-01T00:00:00.000Z' });
    await store.listProjects();
    await store.listArchivedProjects();
    await store.updateTask('t1', { dueDate: null });
    await store.updateTask('t1', { completedAt: null }, { dropOccurrenceId: 't2' });
    await store.deleteTask('t1');
    await store.addProject('P', '#fff000');
    await store.updateProject('p1', { icon: null });
    await store.deleteProject('p1');
    await store.sections.list();
    await store.sections.add('p1', 'S');
    await store.sections.delete('s1');
    await store.search.tasks('milk');
    expect(calls).toEqual([
      ['add_task', { input }],
      ['list_tasks', {}],
      ['list_tasks', { completedSince: '2026-12-01T00:00:00.000Z' }],
      ['list_projects', {}],
      ['list_archived_projects', {}],
      ['update_task', { id: 't1', patch: { dueDate: null } }],
      ['update_task', { id: 't1', patch: { completedAt: null }, dropOccurrenceId: 't2' }],
      ['delete_task', { id: 't1' }],
      ['add_project', { name: 'P', color: '#fff000' }],
      ['update_project', { id: 'p1', patch: { icon: null } }],
      ['delete_project', { id: 'p1' }],
      ['list_sections', {}],
      ['add_section', { projectId: 'p1', name: 'S' }],
      ['delete_section', { id: 's1' }],
      ['search_tasks', { query: 'milk' }],
    ]);
    expect('lookup' in store || 'settings' in store).toBe(false);
  });

  it("rejects with the host's message unchanged, whether it is an Error or a string", async () => {
    for (const failure of [new Error('database error: disk I/O error'), 'title is required']) {
      const host: DesktopHost = {
        invoke: () => Promise.reject(failure),
        listen: () => () => undefined,
      };
      const message = failure instanceof Error ? failure.message : failure;
      await expect(new NativeStore(hostBridge(host)).addTask({ title: ' ' })).rejects.toThrow(
        message,
      );
    }
  });

  it('takes over the goals and notes an older build kept in local storage, once', async () => {
    const goal = makeGoal({ title: 'Read' }, 'g1', '2026-03-02T14:00:00.000Z', []);
    const note = makeNote({ kind: 'note', title: 'Idea' }, 'n1', '2026-03-02T14:00:00.000Z', []);
    const old = {
      goals: JSON.stringify({ goals: [goal], checks: [{ goalId: 'g1', day: today, count: 1 }] }),
      notes: JSON.stringify([note]),
    };
    const calls: [string, object][] = [];
    let failImport = true;
    const host: DesktopHost = {
      invoke: async (cmd, args) => {
        calls.push([cmd, args]);
        if (cmd === 'import_growth' && failImport) throw new Error('database error: disk full');
        return cmd === 'list_goals' ? { goals: [], checks: [] } : null;
      },
      listen: () => () => undefined,
    };
    localStorage.setItem('vantle-goals', old.goals);
    localStorage.setItem('vantle-notes', old.notes);
    const store = new NativeStore(hostBridge(host));
    // A failed import keeps the old records where they are and fails the read.
    await expect(store.goals.list()).rejects.toThrow('disk full');
    expect(localStorage.getItem('vantle-goals')).toBe(old.goals);
    failImport = false;
    await store.goals.list();
    await store.notes.list();
    await store.goals.setCheck('g1', today, 2);
    expect(calls.filter(([cmd]) => cmd === 'import_growth')).toEqual([
      [
        'import_growth',
        { goals: [goal], checks: [{ goalId: 'g1', day: today, count: 1 }], notes: [note] },
      ],
      [
        'import_growth',
        { goals: [goal], checks: [{ goalId: 'g1', day: today, count: 1 }], notes: [note] },
      ],
    ]);
    expect(calls.slice(-3).map(([cmd]) => cmd)).toEqual([
      'list_goals',
      'list_notes',
      'set_goal_check',
    ]);
    expect(localStorage.getItem('vantle-goals')).toBeNull();
    expect(localStorage.getItem('vantle-notes')).toBeNull();
  });
});
