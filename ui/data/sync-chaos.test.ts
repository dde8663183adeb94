// @vitest-environment node
// Two devices of one account make random changes through a proxy that drops connections,
// holds answers past the time limit, answers 5xx and 429, and loses answers after the
// server applied the request; some changes are made offline. Once the faults stop and
// both have synced, both caches equal the server's data, every change the server did not
// refuse is there exactly once, and nothing is duplicated.
// VANTLE_CHAOS_CHANGES sets the changes per device (a long run by hand), VANTLE_CHAOS_SEED
// replays a run.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { ApiClient } from './api-client';
import { chaosProxy, seeded, type ChaosProxy } from './model/chaos-proxy';
import { link, type Link } from './model/link';
import { PASSWORD, startServer, vantleServer, type TestServer } from './model/test-server';
import { ServerStore } from './server-store';
import { memoryVault } from './session-vault';
import { SyncedStore } from './synced-store';

const CHANGES = Number(process.env['VANTLE_CHAOS_CHANGES'] ?? 100);
const SEED = Number(process.env['VANTLE_CHAOS_SEED'] ?? Math.floor(Math.random() * 2 ** 31));
const TIME_LIMIT = 1500;

let server: TestServer;
let proxy: ChaosProxy;
const random = seeded(SEED);

beforeAll(async () => {
  if (!vantleServer) return;
  server = await startServer(vantleServer);
  proxy = await chaosProxy(server.url, random, { rate: 0.3, holdMs: TIME_LIMIT + 300 });
}, 30_000);
afterAll(async () => {
  await proxy?.close();
  await server?.stop();
});

interface Device {
  name: string;
  store: SyncedStore;
  net: Link;
  refused: string[];
}

/** What a device created, by the token at the start of each title or name. */
interface Ledger {
  live: Set<string>;
  deleted: Set<string>;
}

const pickOf = <T>(items: readonly T[]): T | undefined =>
  items.length ? items[Math.floor(random() * items.length)] : undefined;
const token = (text: string | undefined) => (text ?? '').split(' ')[0]!;

async function device(name: string, email: string): Promise<Device> {
  const net = link();
  // Signed in straight at the server with no time limit: hashing the password can take
  // longer than the chaos limit on a busy machine, and the sign-in is not under test.
  const vault = memoryVault();
  await (
    await ApiClient.open({ baseUrl: server.url, client: 'chaos', version: '0', vault })
  ).login(email, PASSWORD);
  const api = await ApiClient.open({
    baseUrl: proxy.url,
    client: 'chaos',
    version: '0',
    vault,
    fetch: net.fetch,
    callTimeout: TIME_LIMIT,
  });
  const refused: string[] = [];
  const file = { text: '', load: async () => null, save: async () => undefined };
  const store = new SyncedStore(new ServerStore(api), {
    userId: api.user!.id,
    file,
    triggers: false,
    onRefused: (m) => refused.push(m),
  });
  await store.ready;
  return { name, store, net, refused };
}

async function change(d: Device, n: number, ledger: Ledger): Promise<void> {
  const s = d.store;
  const mine = (items: { title?: string; name?: string; id: string }[]) =>
    items.filter((x) => (x.title ?? x.name ?? '').startsWith(`${d.name}-`));
  const fresh = () => `${d.name}-${n}`;
  const born = (t: string) => ledger.live.add(t);
  const died = (t: string) => {
    ledger.live.delete(t);
    ledger.deleted.add(t);
  };
  const tasks = mine(await s.listTasks());
  const projects = mine(await s.listProjects());
  const roll = random();
  if (roll < 0.25) {
    const project = random() < 0.5 ? pickOf(projects) : undefined;
    const repeating = random() < 0.3;
    await s.addTask({
      title: fresh(),
      ...(project ? { projectId: project.id } : {}),
      ...(repeating ? { dueDate: '2026-03-02', recurrence: 'daily' } : {}),
    });
    born(fresh());
  } else if (roll < 0.33) {
    const parent = pickOf((await s.listTasks()).filter((t) => !t.parentId && mine([t]).length));
    if (!parent) return;
    await s.addTask({ title: fresh(), parentId: parent.id });
    born(fresh());
  } else if (roll < 0.48) {
    const task = pickOf(tasks);
    if (!task) return;
    await s.updateTask(task.id, { title: `${token(task.title)} v${n}`, priority: 1 + (n % 4) });
  } else if (roll < 0.56) {
    const task = pickOf((await s.listTasks()).filter((t) => !t.completedAt && mine([t]).length));
    if (!task) return;
    const done = await s.updateTask(task.id, { completedAt: new Date().toISOString() });
    if (done.nextOccurrenceId) {
      // The next occurrence gets a token of its own, so each token names one record.
      await s.updateTask(done.nextOccurrenceId, { title: fresh() });
      born(fresh());
    }
  } else if (roll < 0.64) {
    const task = pickOf(tasks);
    if (!task) return;
    const all = await s.listTasks();
    for (const sub of all.filter((t) => t.parentId === task.id)) died(token(sub.title));
    await s.deleteTask(task.id);
    died(token(task.title));
  } else if (roll < 0.7) {
    await s.addProject(fresh(), '#336699');
    born(fresh());
  } else if (roll < 0.74) {
    const project = pickOf(projects);
    if (!project) return;
    for (const t of (await s.listTasks()).filter((t) => t.projectId === project.id)) {
      died(token(t.title));
    }
    for (const x of (await s.sections!.list()).filter((x) => x.projectId === project.id)) {
      died(token(x.name));
    }
    await s.deleteProject(project.id);
    died(token(project.name));
  } else if (roll < 0.8) {
    const project = pickOf(projects);
    if (!project) return;
    await s.sections!.add(project.id, fresh());
    born(fresh());
  } else if (roll < 0.86) {
    const goals = mine((await s.goals!.list()).goals);
    const goal = pickOf(goals);
    if (goal && random() < 0.6) {
      await s.goals!.setCheck(goal.id, '2026-03-02', 1 + Math.floor(random() * 5));
    } else {
      await s.goals!.add({ title: fresh(), kind: 'count', target: 5 });
      born(fresh());
    }
  } else {
    const notes = mine(await s.notes!.list());
    const note = pickOf(notes);
    const what = random();
    if (note && what < 0.3) {
      await s.notes!.update(note.id, { body: `edited ${n}` });
    } else if (note && what < 0.45) {
      await s.notes!.delete(note.id);
      died(token(note.title));
    } else {
      await s.notes!.add({ kind: 'note', title: fresh(), body: 'text' });
      born(fresh());
    }
  }
}

async function settle(devices: Device[]): Promise<void> {
  for (let round = 0; round < 20; round++) {
    for (const d of devices) await d.store.sync();
    if (devices.every((d) => d.store.status.pending === 0 && d.store.status.online)) break;
  }
  // Each pulls once more, after the other's last change reached the server.
  for (const d of devices) await d.store.sync();
}

const byId = <T extends { id: string }>(items: T[]) =>
  [...items].sort((a, b) => a.id.localeCompare(b.id));

it.skipIf(!vantleServer)(
  'two devices through a faulty network end equal to the server, nothing lost or doubled',
  async () => {
    console.log(`sync chaos: seed ${SEED}, ${CHANGES} changes per device`);
    const { email } = await server.account();
    const devices = [await device('a', email), await device('b', email)];
    const ledger: Ledger = { live: new Set(), deleted: new Set() };
    const running: Promise<void>[] = [];
    for (let n = 0; n < CHANGES; n++) {
      for (const d of devices) {
        if (random() < 0.05) d.net.offline = !d.net.offline;
        await change(d, n, ledger);
        if (random() < 0.3) {
          // Local changes take microseconds: without waiting for some syncs the whole run would
          // be made before the first request ends and reach the faults as one late batch.
          const sync = d.store.sync();
          if (random() < 0.5) await sync;
          else running.push(sync);
        }
      }
    }
    await Promise.all(running);
    // Everyone back online, still through the faults, a few rounds of syncs.
    for (const d of devices) d.net.offline = false;
    for (let round = 0; round < 10; round++) {
      await Promise.all(devices.map((d) => d.store.sync()));
    }
    proxy.faults = false;
    for (const d of devices) d.net.offline = false;
    await settle(devices);

    const direct = new ServerStore(
      await (async () => {
        const api = await ApiClient.open({
          baseUrl: server.url,
          client: 'check',
          version: '0',
          vault: memoryVault(),
        });
        await api.login(email, PASSWORD);
        return api;
      })(),
    );
    const [tasks, projects, sections, book, notes] = await Promise.all([
      direct.listTasks(),
      direct.listProjects(),
      direct.sections.list(),
      direct.goals.list(),
      direct.notes.list(),
    ]);
    const names = [
      ...tasks.map((t) => t.title),
      ...projects.filter((p) => !p.isInbox).map((p) => p.name),
      ...sections.map((s) => s.name),
      ...book.goals.map((g) => g.title),
      ...notes.map((x) => x.title),
    ].map(token);
    const counts = new Map<string, number>();
    for (const t of names) counts.set(t, (counts.get(t) ?? 0) + 1);
    const duplicates = [...counts].filter(([, c]) => c > 1).map(([t]) => t);
    const lost = [...ledger.live].filter((t) => !counts.has(t));
    const revived = [...ledger.deleted].filter((t) => counts.has(t));
    const refused = devices.flatMap((d) => d.refused);
    const faults = Object.values(proxy.injected).reduce((a, b) => a + b, 0);
    console.log(
      `sync chaos: ${CHANGES * devices.length} changes made, ${faults} faults injected ` +
        `(${JSON.stringify(proxy.injected)}), ${duplicates.length} duplicates found, ` +
        `${lost.length} changes lost, ${revived.length} deletions undone, ` +
        `${refused.length} refusals reported, ${ledger.live.size} records expected`,
    );
    for (const message of refused) console.log(`refused: ${message}`);

    expect(duplicates).toEqual([]);
    expect(lost).toEqual([]);
    expect(revived).toEqual([]);
    for (const d of devices) {
      expect(d.store.status).toMatchObject({ pending: 0, online: true, error: null });
      expect(byId(await d.store.listTasks())).toEqual(byId(tasks));
      expect(byId(await d.store.listProjects())).toEqual(byId(projects));
      expect(byId(await d.store.sections.list())).toEqual(byId(sections));
      const cached = await d.store.goals.list();
      expect(byId(cached.goals)).toEqual(byId(book.goals));
      expect(cached.checks.length).toBe(book.checks.length);
      expect(byId(await d.store.notes.list())).toEqual(byId(notes));
      await d.store.close();
    }
  },
  // A long run by hand takes its time on a busy machine.
  Math.max(600_000, CHANGES * 3_000),
);
