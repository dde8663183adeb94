// @vitest-environment node
// The synchronised store against the real vantle-server on loopback; "offline" is a cut
// link between the client and the server.
import { describe, expect, it, vi } from 'vitest';
import type { ApiClient } from './api-client';
import type { CacheFile } from './cache-file';
import { link, type Link } from './model/link';
import { vantleServer, type TestServer, useTestServer } from './model/test-server';
import type { Task } from './records';
import { ServerStore } from './server-store';
import { acceptCache, isTemporary, SyncedStore } from './synced-store';

// Sign-ups hash passwords with argon2id: slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });

let server: TestServer;
useTestServer((started) => (server = started));

function memoryFile(): CacheFile & { text: string | null } {
  const file = {
    text: null as string | null,
    load: async () => file.text,
    save: async (text: string) => {
      file.text = text;
    },
  };
  return file;
}

interface Device {
  store: SyncedStore;
  net: Link;
  api: ApiClient;
  file: CacheFile & { text: string | null };
  refused: string[];
  email: string;
}

async function device(email?: string, file = memoryFile()): Promise<Device> {
  const net = link();
  let api: ApiClient;
  if (email) {
    api = await server.signIn(email, net.fetch);
  } else {
    const made = await server.account(net.fetch);
    api = made.api;
    email = made.email;
  }
  const refused: string[] = [];
  const store = new SyncedStore(new ServerStore(api), {
    userId: api.user!.id,
    file,
    triggers: false,
    onRefused: (m) => refused.push(m),
  });
  await store.ready;
  net.sent.length = 0;
  return { store, net, api, file, refused, email };
}

const serverTasks = (d: Device) => new ServerStore(d.api).listTasks();

describe.skipIf(!vantleServer)('SyncedStore against vantle-server', () => {
  it('creates a task and its sub-task offline, in order, the sub-task under the server id', async () => {
    const d = await device();
    d.net.offline = true;
    const parent = await d.store.addTask({ title: ' Plan trip ' });
    const child = await d.store.addTask({ title: 'Book hotel', parentId: parent.id });
    expect(isTemporary(parent.id)).toBe(true);
    expect(child.parentId).toBe(parent.id);
    await d.store.sync();
    expect(d.store.status).toMatchObject({ online: false, pending: 2, error: null });

    d.net.offline = false;
    await d.store.sync();
    expect(d.store.status).toMatchObject({ online: true, pending: 0, error: null });
    const posts = d.net.writes();
    expect(posts.map((r) => `${r.method} ${r.path}`)).toEqual(['POST /v1/tasks', 'POST /v1/tasks']);
    // Every creation carries its temporary id as the key that makes a resend harmless.
    expect(posts.map((r) => r.headers['idempotency-key'])).toEqual([parent.id, child.id]);

    const onServer = await serverTasks(d);
    const p = onServer.find((t) => t.title === 'Plan trip')!;
    expect(onServer.find((t) => t.title === 'Book hotel')?.parentId).toBe(p.id);
    const cached = await d.store.listTasks();
    expect(cached.map((t) => t.id).sort()).toEqual(onServer.map((t) => t.id).sort());
    // A view still holding the temporary id keeps working.
    await d.store.updateTask(parent.id, { priority: 1 });
    expect((await d.store.lookup.task(parent.id)).id).toBe(p.id);
    await d.store.close();
  });

  it('sends nothing for a task made and deleted offline; a project made and deleted is created then deleted', async () => {
    const d = await device();
    d.net.offline = true;
    const task = await d.store.addTask({ title: 'Gone soon' });
    await d.store.deleteTask(task.id);
    const project = await d.store.addProject('Short lived', '#112233');
    await d.store.deleteProject(project.id);
    d.net.offline = false;
    await d.store.sync();
    const writes = d.net
      .writes()
      .map((r) => `${r.method} ${r.path.split('/').slice(0, 3).join('/')}`);
    expect(writes).toEqual(['POST /v1/projects', 'DELETE /v1/projects']);
    const created = d.net.writes()[0]!;
    expect(d.net.writes()[1]!.path).not.toContain('local-');
    expect(created.body).toEqual({ name: 'Short lived', color: '#112233' });
    expect((await serverTasks(d)).some((t) => t.title === 'Gone soon')).toBe(false);
    expect(
      (await new ServerStore(d.api).listProjects()).some((p) => p.name === 'Short lived'),
    ).toBe(false);
    await d.store.close();
  });

  it('sends two offline edits in order, and a refused patch is reported and replaced by the server version', async () => {
    const d = await device();
    const task = await d.store.addTask({ title: 'Write report' });
    await d.store.sync();
    const id = (await d.store.listTasks()).find((t) => t.title === 'Write report')!.id;
    expect(id).not.toBe(task.id);

    d.net.offline = true;
    await d.store.updateTask(id, { title: 'Write the report' });
    await d.store.updateTask(id, { priority: 2 });
    await d.store.updateTask(id, { priority: 9 });
    d.net.offline = false;
    d.net.sent.length = 0;
    await d.store.sync();
    expect(d.net.writes().map((r) => r.body)).toEqual([
      { title: 'Write the report' },
      { priority: 2 },
      { priority: 9 },
    ]);
    // The refusal is told once, naming the task and the server's reason; the server's version wins.
    expect(d.refused).toHaveLength(1);
    expect(d.refused[0]).toMatch(/change to task “Write the report”.*priority must be 1-4/);
    const cached = (await d.store.listTasks()).find((t) => t.id === id)!;
    expect(cached).toMatchObject({ title: 'Write the report', priority: 2 });
    expect(d.store.status.pending).toBe(0);
    await d.store.close();
  });

  it('completes a repeating task offline: the next one is queued first and the server makes no second', async () => {
    const d = await device();
    await d.store.addTask({ title: 'Water plants', dueDate: '2026-03-02', recurrence: 'daily' });
    await d.store.sync();
    const id = (await d.store.listTasks())[0]!.id;

    d.net.sent.length = 0;
    d.net.offline = true;
    const done = await d.store.updateTask(id, { completedAt: '2026-03-02T15:00:00.000Z' });
    expect(done.recurrence).toBeNull();
    expect(done.nextOccurrenceId && isTemporary(done.nextOccurrenceId)).toBe(true);
    d.net.offline = false;
    await d.store.sync();
    expect(d.net.writes().map((r) => r.method)).toEqual(['POST', 'PATCH']);
    expect((d.net.writes()[1]!.body as Record<string, unknown>)['recurrence']).toBeNull();

    const onServer = await serverTasks(d);
    expect(onServer).toHaveLength(2);
    const next = onServer.find((t) => !t.completedAt)!;
    expect(next).toMatchObject({ dueDate: '2026-03-03', seriesId: id });
    expect((await d.store.listTasks()).map((t) => t.id).sort()).toEqual(
      onServer.map((t) => t.id).sort(),
    );
    await d.store.close();
  });

  it('keeps the next task of a series whose first task was deleted before it was sent', async () => {
    const d = await device();
    d.net.offline = true;
    const first = await d.store.addTask({
      title: 'Walk',
      dueDate: '2026-03-02',
      recurrence: 'daily',
    });
    const done = await d.store.updateTask(first.id, { completedAt: '2026-03-02T15:00:00.000Z' });
    await d.store.deleteTask(first.id);
    d.net.offline = false;
    await d.store.sync();
    expect(d.refused).toEqual([]);
    const onServer = await serverTasks(d);
    expect(onServer).toEqual([expect.objectContaining({ title: 'Walk', dueDate: '2026-03-03' })]);
    expect(done.nextOccurrenceId).toBeTruthy();
    await d.store.close();
  });

  it('undoing a completion takes back an untouched next task but keeps one the person edited', async () => {
    const d = await device();
    await d.store.addTask({ title: 'Stretch', dueDate: '2026-03-02', recurrence: 'daily' });
    await d.store.sync();
    const id = (await d.store.listTasks())[0]!.id;
    const when = '2026-03-02T15:00:00.000Z';

    const first = await d.store.updateTask(id, { completedAt: when });
    await d.store.updateTask(
      id,
      { completedAt: null },
      { dropOccurrenceId: first.nextOccurrenceId },
    );
    let tasks = await d.store.listTasks();
    expect(tasks).toHaveLength(1);
    expect(tasks[0]!.recurrence).toBe('daily');

    const second = await d.store.updateTask(id, { completedAt: when });
    await new Promise((r) => setTimeout(r, 5));
    await d.store.updateTask(second.nextOccurrenceId!, { title: 'Stretch longer' });
    await d.store.updateTask(id, { completedAt: null });
    tasks = await d.store.listTasks();
    expect(tasks.map((t) => t.title).sort()).toEqual(['Stretch', 'Stretch longer']);
    await d.store.sync();
    expect((await serverTasks(d)).map((t) => t.title).sort()).toEqual([
      'Stretch',
      'Stretch longer',
    ]);
    await d.store.close();
  });

  it('sends only the last of three counts of a day, and keeps goals and notes in step', async () => {
    const d = await device();
    const goal = await d.store.goals.add({ title: 'Pages read', kind: 'count', target: 30 });
    const list = await d.store.notes.add({ kind: 'list', title: 'Groceries' });
    await d.store.notes.add({ kind: 'item', title: 'Eggs', parentId: list.id });
    d.net.offline = true;
    for (const count of [5, 12, 20]) await d.store.goals.setCheck(goal.id, '2026-03-02', count);
    d.net.offline = false;
    await d.store.sync();
    const puts = d.net.writes().filter((r) => r.method === 'PUT');
    expect(puts.map((r) => r.body)).toEqual([{ count: 20 }]);
    const book = await new ServerStore(d.api).goals.list();
    expect(book.checks).toEqual([expect.objectContaining({ day: '2026-03-02', count: 20 })]);
    const notes = await new ServerStore(d.api).notes.list();
    const parent = notes.find((n) => n.title === 'Groceries')!;
    expect(notes.find((n) => n.title === 'Eggs')?.parentId).toBe(parent.id);
    await d.store.close();
  });

  it('two devices changing different settings keys keep both changes', async () => {
    const a = await device();
    const b = await device(a.email);
    await a.store.settings.save({ theme: 'light', accent: '#123456' });
    await a.store.sync();
    await b.store.sync();

    b.net.offline = true;
    await b.store.settings.save({ ...(await b.store.settings.load()), accent: '#abcdef' });
    await a.store.settings.save({ ...(await a.store.settings.load()), theme: 'dark' });
    await a.store.sync();
    b.net.offline = false;
    await b.store.sync();
    await a.store.sync();
    for (const d of [a, b]) {
      expect(await d.store.settings.load()).toEqual({ theme: 'dark', accent: '#abcdef' });
    }
    await a.store.close();
    await b.store.close();
  });

  it('fetches the lists one by one for good once /sync answers 404', async () => {
    const d = await device();
    d.net.answer(
      (r) => r.path === '/v1/sync',
      () =>
        new Response(JSON.stringify({ error: { code: 'not_found', message: 'Not found' } }), {
          status: 404,
        }),
    );
    await d.store.addTask({ title: 'Still synced' });
    await d.store.sync();
    await d.store.sync();
    const gets = d.net.sent.filter((r) => r.method === 'GET').map((r) => r.path);
    expect(gets.filter((p) => p === '/v1/tasks')).toHaveLength(2);
    for (const p of ['/v1/projects', '/v1/sections', '/v1/me/settings', '/v1/goals', '/v1/notes']) {
      expect(gets).toContain(p);
    }
    expect((await d.store.listTasks()).map((t) => t.title)).toEqual(['Still synced']);
    expect(d.store.status).toMatchObject({ online: true, error: null });
    await d.store.close();
  });

  it('a creation whose answer was lost is sent again with the same key and made once', async () => {
    const d = await device();
    await d.store.addTask({ title: 'Only once' });
    d.net.loseAnswers(1, (r) => r.method === 'POST');
    await d.store.sync();
    expect(d.store.status).toMatchObject({ online: false, pending: 1 });
    await d.store.sync();
    expect(d.store.status.pending).toBe(0);
    const keys = d.net.writes().map((r) => r.headers['idempotency-key']);
    expect(keys).toHaveLength(2);
    expect(keys[0]).toBe(keys[1]);
    expect((await serverTasks(d)).filter((t) => t.title === 'Only once')).toHaveLength(1);
    expect(await d.store.listTasks()).toHaveLength(1);
    await d.store.close();
  });

  it('a task deleted after its creation was sent but unanswered is deleted on the server too', async () => {
    const d = await device();
    const task = await d.store.addTask({ title: 'Made then dropped' });
    await d.store.addTask({ title: 'Kept' });
    d.net.loseAnswers(1, (r) => r.method === 'POST');
    await d.store.sync();
    // The server made it; the device only knows its temporary id.
    expect((await serverTasks(d)).map((t) => t.title)).toContain('Made then dropped');
    await d.store.deleteTask(task.id);
    await d.store.sync();
    await d.store.sync();
    expect(d.store.status.pending).toBe(0);
    expect((await serverTasks(d)).map((t) => t.title)).toEqual(['Kept']);
    expect((await d.store.listTasks()).map((t) => t.title)).toEqual(['Kept']);
    await d.store.close();
  });

  it('keeps the queue across a restart', async () => {
    const file = memoryFile();
    const d = await device(undefined, file);
    d.net.offline = true;
    await d.store.addTask({ title: 'Made before closing' });
    await d.store.close();
    d.net.offline = false;
    expect(JSON.parse(file.text!)).toMatchObject({ v: 1, ops: [{ kind: 'task.create' }] });

    const again = new SyncedStore(new ServerStore(d.api), {
      userId: d.api.user!.id,
      file,
      triggers: false,
    });
    await again.ready;
    await again.sync();
    expect((await serverTasks(d)).map((t: Task) => t.title)).toEqual(['Made before closing']);
    await again.close();
  });
});

describe('acceptCache', () => {
  const good = { v: 1, userId: 'u1', tasks: [], projects: [], sections: [], ops: [], lastSync: 5 };
  it.each([
    ['unreadable text', '{nope'],
    ['another version', JSON.stringify({ ...good, v: 2 })],
    ['another user', JSON.stringify({ ...good, userId: 'u2' })],
    ['nothing saved', ''],
  ])('ignores %s', (_name, text) => {
    expect(acceptCache(text, 'u1')).toBeUndefined();
  });
  it('takes a cache of this user, goals and notes defaulting to empty', () => {
    expect(acceptCache(JSON.stringify(good), 'u1')).toMatchObject({
      lastSync: 5,
      goals: [],
      checks: [],
      notes: [],
    });
  });
});
