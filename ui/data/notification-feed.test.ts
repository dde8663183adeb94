// @vitest-environment node
// The bell's list over the real server: notifications are put into its database file (no
// route makes them), read through the client, announced and marked read; and the push key and
// subscription routes the web build's switch uses.
import { execFileSync } from 'node:child_process';
import { createECDH, randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { ApiClient } from './api-client';
import { vantleServer, type TestServer, useTestServer } from './model/test-server';
import { NotificationFeed } from './notification-feed.svelte';
import type { ServerNotification } from './notifications';
import { keyBytes } from './push';
import { ServerStore } from './server-store';

let server: TestServer;
useTestServer((started) => (server = started));

/** Notification rows for the account, with ids from `first` on. */
function put(api: ApiClient, first: number, count: number, kind = 'comment') {
  const rows = Array.from({ length: count }, (_, i) => {
    const id = first + i;
    return `(${id}, '${api.user!.id}', '${kind}', 'Bo', 'Task ${id}', '{}', '2026-03-02T10:00:0${i % 10}.000Z')`;
  });
  execFileSync('sqlite3', [
    join(server.dir, 'server.db'),
    `INSERT INTO notifications (id, owner_id, kind, actor_name, task_title, data, created_at) VALUES ${rows.join(', ')};`,
  ]);
}

async function feedOf() {
  const { api } = await server.account();
  const store = new ServerStore(api);
  const feed = new NotificationFeed(store.notifications);
  const announced: number[] = [];
  feed.announce = (item: ServerNotification) => announced.push(item.id);
  return { api, store, feed, announced };
}

describe.skipIf(!vantleServer)('the notification list over the real server', () => {
  it('announces nothing already unread at start, then at most three new ones, oldest first, once', async () => {
    const { api, feed, announced } = await feedOf();
    put(api, 1, 2);
    await feed.refresh(true);
    expect(announced).toEqual([]);
    expect([feed.items.length, feed.unread]).toEqual([2, 2]);

    put(api, 3, 4);
    await feed.refresh(false);
    expect(announced).toEqual([]);
    put(api, 7, 4);
    await feed.refresh(true);
    expect(announced).toEqual([8, 9, 10]);
    await feed.refresh(true);
    expect(announced).toEqual([8, 9, 10]);
    expect(feed.items.map((i) => i.id)).toEqual([10, 9, 8, 7, 6, 5, 4, 3, 2, 1]);
    expect(feed.unread).toBe(10);
  });

  it('marks one and then all read at once here and on the server', async () => {
    const { api, store, feed } = await feedOf();
    put(api, 101, 3);
    await feed.refresh(false);

    const one = feed.markRead([102]);
    expect(feed.unread).toBe(2);
    await one;
    const afterOne = (await store.notifications.list()) as {
      unread: number;
      items: ServerNotification[];
    };
    expect(afterOne.unread).toBe(2);
    expect(afterOne.items.find((i) => i.id === 102)?.readAt).not.toBeNull();

    const all = feed.markRead('all');
    expect(feed.unread).toBe(0);
    expect(feed.items.every((i) => i.readAt !== null)).toBe(true);
    await all;
    expect(((await store.notifications.list()) as { unread: number }).unread).toBe(0);
  });

  it('a refused mark-read puts the server list back', async () => {
    const { api, store } = await feedOf();
    put(api, 201, 2);
    const feed = new NotificationFeed({
      list: () => store.notifications.list(),
      read: () => Promise.reject(new Error('offline')),
    });
    await feed.refresh(false);
    await feed.markRead('all');
    expect(feed.unread).toBe(2);
    expect(feed.items.every((i) => i.readAt === null)).toBe(true);
  });

  it('opening an unread item marks it read and shows its task; the day’s end without one shows My day', async () => {
    const { api, store, feed } = await feedOf();
    put(api, 301, 1, 'day_end');
    await feed.refresh(false);
    const shown: string[] = [];
    const show = { task: (id: string) => shown.push(id), myDay: () => shown.push('my day') };
    feed.open(feed.items[0]!, show);
    feed.open({ ...feed.items[0]!, taskId: 't1' }, show);
    expect(shown).toEqual(['my day', 't1']);
    expect(feed.unread).toBe(0);
    await expect
      .poll(async () => ((await store.notifications.list()) as { unread: number }).unread)
      .toBe(0);
  });

  it('gives the push key and keeps, refuses and forgets a subscription', async () => {
    const { api, store } = await feedOf();
    const key = keyBytes(await store.notifications.pushKey());
    expect([key.length, key[0]]).toEqual([65, 4]);

    const device = createECDH('prime256v1');
    const endpoint = `https://push.example.test/${api.user!.id}`;
    const subscription = {
      endpoint,
      expirationTime: null,
      keys: {
        p256dh: device.generateKeys().toString('base64url'),
        auth: randomBytes(16).toString('base64url'),
      },
    };
    const kept = () =>
      execFileSync('sqlite3', [
        join(server.dir, 'server.db'),
        `SELECT count(*) FROM push_subscriptions WHERE owner_id = '${api.user!.id}';`,
      ])
        .toString()
        .trim();
    await store.notifications.pushSubscribe(subscription);
    expect(kept()).toBe('1');
    await expect(
      store.notifications.pushSubscribe({
        ...subscription,
        keys: { ...subscription.keys, p256dh: 'AQ' },
      }),
    ).rejects.toThrow(/p256dh/);
    await store.notifications.pushUnsubscribe(endpoint);
    expect(kept()).toBe('0');
  });
});
