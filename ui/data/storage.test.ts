import { describe, expect, it } from 'vitest';
import { cacheFile, cacheName } from './cache-file';
import { hostBridge, type DesktopHost } from './host';
import { LocalGoals } from './local-goals';
import { LocalNotes, NOTES_FULL } from './local-notes';
import { local } from './storage';

describe('tolerant local-storage reads', () => {
  it('gives the defaults for missing, unreadable and wrongly shaped values', () => {
    expect(local.theme()).toBe('dark');
    expect(local.sidebar()).toBe('open');
    expect(local.reminded()).toEqual({});
    expect(local.announcementDismissed()).toBe('');
    expect(local.welcomeDismissed()).toBe(false);
    localStorage.setItem('vantle-reminded', '{oops');
    localStorage.setItem('vantle-goal-reminded', '["a"]');
    localStorage.setItem('vantle-focus', '42');
    localStorage.setItem('vantle-sidebar', 'sideways');
    expect(local.reminded()).toEqual({});
    expect(local.goalReminded()).toEqual({});
    expect(local.focus()).toBeNull();
    expect(local.sidebar()).toBe('open');
    localStorage.setItem('vantle-reminded', '{"t1":"2030-01-01T09:00:00.000Z"}');
    expect(local.reminded()).toEqual({ t1: '2030-01-01T09:00:00.000Z' });
  });

  it('reads goals and notes as empty when their keys hold junk', async () => {
    localStorage.setItem('vantle-goals', '{"goals":"x"}');
    localStorage.setItem('vantle-notes', '{}');
    expect(await new LocalGoals('vantle-goals').list()).toEqual({ goals: [], checks: [] });
    expect(await new LocalNotes('vantle-notes').list()).toEqual([]);
  });
});

describe('LocalGoals', () => {
  it('builds goals with defaults, keeps targets valid and replaces day checks', async () => {
    const goals = new LocalGoals('vantle-goals');
    const read = await goals.add({ title: '  Read  ', target: 9 });
    expect(read).toMatchObject({ title: 'Read', kind: 'check', target: 1, days: 127, position: 1 });
    const run = await goals.add({ title: 'Run', kind: 'count', target: 0 });
    expect(run).toMatchObject({ target: 1, position: 2 });
    expect(await goals.update(run.id, { target: 5, title: ' Run far ' })).toMatchObject({
      target: 5,
      title: 'Run far',
    });
    expect((await goals.update(run.id, { kind: 'check' })).target).toBe(1);
    await expect(goals.update('nope', {})).rejects.toThrow('Goal not found');

    await goals.setCheck(read.id, '2030-01-01', 1);
    await goals.setCheck(read.id, '2030-01-01', 3);
    await goals.setCheck(run.id, '2030-01-01', 2);
    expect((await goals.list()).checks).toEqual([
      { goalId: read.id, day: '2030-01-01', count: 3 },
      { goalId: run.id, day: '2030-01-01', count: 2 },
    ]);
    await goals.setCheck(run.id, '2030-01-01', 0);
    await goals.delete(read.id);
    expect(await goals.list()).toMatchObject({ goals: [{ id: run.id }], checks: [] });
  });
});

describe('LocalNotes', () => {
  it('numbers positions per kind and deletes a list with its items', async () => {
    const notes = new LocalNotes('vantle-notes');
    const list = await notes.add({ kind: 'list', title: 'Books', parentId: 'ignored' });
    expect(list).toMatchObject({ parentId: null, position: 1, body: '', pinned: false });
    const item = await notes.add({ kind: 'item', title: 'Dune', parentId: list.id });
    expect(item).toMatchObject({ parentId: list.id, position: 1 });
    expect((await notes.add({ kind: 'list', title: 'Films' })).position).toBe(2);
    await expect(notes.update('nope', {})).rejects.toThrow('Note not found');
    await notes.delete(list.id);
    expect((await notes.list()).map((n) => n.title)).toEqual(['Films']);
  });

  it('reports a full storage instead of losing the note', async () => {
    const full = {
      getItem: () => null,
      setItem: () => {
        throw new DOMException('quota', 'QuotaExceededError');
      },
      removeItem: () => undefined,
    } as unknown as Storage;
    await expect(new LocalNotes('vantle-notes', full).add({ kind: 'note' })).rejects.toThrow(
      NOTES_FULL,
    );
    // Goals ignore a failed write, as every other local value does.
    await expect(new LocalGoals('vantle-goals', full).add({ title: 'x' })).resolves.toBeTruthy();
  });
});

describe('cache name', () => {
  it.each([
    ['user-42', 'account-user-42'],
    ['a.b@c_d', 'account-abcd'],
    ['@@@ __ ...', 'account-me'],
    ['', 'account-me'],
    ['x'.repeat(100), `account-${'x'.repeat(60)}`],
  ])('%s → %s', (id, name) => {
    expect(cacheName(id)).toBe(name);
  });
});

describe('CacheFile', () => {
  it('uses local storage under "vantle-" + name without the host', async () => {
    const file = cacheFile('account-u1', undefined);
    expect(await file.load()).toBeNull();
    await file.save('{"v":1}');
    expect(localStorage.getItem('vantle-account-u1')).toBe('{"v":1}');
    expect(await file.load()).toBe('{"v":1}');
  });

  it('uses the host cache commands with the host', async () => {
    const saved = new Map<string, string>();
    const host: DesktopHost = {
      invoke: async (cmd, args) => {
        const { name, data } = args as { name: string; data?: string };
        if (cmd === 'write_cache') {
          if (data) saved.set(name, data);
          else saved.delete(name);
          return null;
        }
        return saved.get(name) ?? null;
      },
      listen: () => () => undefined,
    };
    const file = cacheFile('account-u1', hostBridge(host));
    expect(await file.load()).toBeNull();
    await file.save('{"v":1}');
    expect(await file.load()).toBe('{"v":1}');
    await file.save('');
    expect(await file.load()).toBeNull();
    expect(localStorage.length).toBe(0);
  });
});
