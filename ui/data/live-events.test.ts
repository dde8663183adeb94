// @vitest-environment node
// Live events from the real vantle-server: a second device hears a change made by the
// first through the event stream, syncs, and has the change without being asked to.
import { expect, it, vi } from 'vitest';
import { vantleServer, type TestServer, useTestServer } from './model/test-server';
import { ServerStore } from './server-store';
import type { StoreEvent } from './store';
import { SyncedStore } from './synced-store';

vi.setConfig({ testTimeout: 60_000 });
let server: TestServer;
useTestServer((started) => (server = started));

const noFile = { load: async () => null, save: async () => undefined };

it.skipIf(!vantleServer)(
  'a change on one device reaches the other through the stream',
  async () => {
    const { api: first, email } = await server.account();
    const second = await server.signIn(email);
    const a = new SyncedStore(new ServerStore(first), {
      userId: first.user!.id,
      file: noFile,
      triggers: false,
    });
    const b = new SyncedStore(new ServerStore(second), {
      userId: second.user!.id,
      file: noFile,
      triggers: false,
    });
    await Promise.all([a.ready, b.ready]);
    const heard: StoreEvent[] = [];
    let live = false;
    const stop = b.subscribe(
      (event) => heard.push(event),
      (up) => (live = up),
    );
    await vi.waitFor(() => expect(live).toBe(true), { timeout: 10_000 });

    await a.addTask({ title: 'From the laptop' });
    await a.sync();
    await vi.waitFor(
      async () => {
        expect(heard.some((e) => e.type === 'changed')).toBe(true);
        expect((await b.listTasks()).map((t) => t.title)).toEqual(['From the laptop']);
      },
      { timeout: 10_000 },
    );
    // The first device's own change is not news to it.
    const own: StoreEvent[] = [];
    const stopOwn = a.subscribe((event) => own.push(event));
    await a.addTask({ title: 'Second' });
    await a.sync();
    await vi.waitFor(async () => expect(await b.listTasks()).toHaveLength(2), { timeout: 10_000 });
    expect(own.filter((e) => e.origin)).toEqual([]);
    stop();
    stopOwn();
    await a.close();
    await b.close();
  },
);
