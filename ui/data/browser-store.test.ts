import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BrowserStore } from './browser-store';

const KEY = 'vantle-browser-store-test';

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('BrowserStore keeps its parsed blob', () => {
  it('parses the stored text again only when it changed, outside writes included', async () => {
    const store = new BrowserStore(KEY);
    await store.addTask({ title: 'Kept' });
    const parse = vi.spyOn(JSON, 'parse');
    await store.listTasks();
    await store.listProjects();
    await store.updateTask((await store.listTasks())[0]!.id, { priority: 1 });
    expect(await store.listTasks()).toMatchObject([{ title: 'Kept', priority: 1 }]);
    // Its own writes need no parsing back (the store's record copies aside).
    const blobParses = () =>
      parse.mock.calls.filter(([text]) => String(text).includes('"projects"')).length;
    expect(blobParses()).toBe(0);

    // Another writer's text is read as written.
    const outside = JSON.parse(localStorage.getItem(KEY)!) as { tasks: { title: string }[] };
    outside.tasks[0]!.title = 'Written elsewhere';
    localStorage.setItem(KEY, JSON.stringify(outside));
    expect((await store.listTasks())[0]?.title).toBe('Written elsewhere');
    expect(blobParses()).toBeGreaterThan(0);
  });

  it('shares nothing with what callers hand in or get back', async () => {
    const store = new BrowserStore(KEY);
    const labels = ['home'];
    const task = await store.addTask({ title: 'Shop', labels });
    labels.push('handed-in');

    const [listed] = await store.listTasks();
    listed!.labels.push('listed');
    listed!.title = 'Changed';

    const patch = { labels: ['work'] };
    await store.updateTask(task.id, patch);
    patch.labels.push('patched');
    (await store.lookup.task(task.id)).labels.push('got');
    (await store.search.tasks('shop'))[0]!.labels.push('found');

    expect(await store.listTasks()).toMatchObject([{ title: 'Shop', labels: ['work'] }]);

    const settings = { labelColors: { work: '#111111' } };
    await store.settings.save(settings);
    settings.labelColors.work = '#222222';
    const got = await store.settings.load();
    (got.labelColors as Record<string, string>).work = '#333333';
    expect((await store.settings.load()).labelColors).toEqual({ work: '#111111' });
  });
});

describe('BrowserStore lists recent completions', () => {
  it('leaves older completions out when asked, and refuses a cut-off that is no instant', async () => {
    const store = new BrowserStore(KEY);
    const old = await store.addTask({ title: 'Old' });
    await store.updateTask(old.id, { completedAt: '2020-01-01T00:00:00.000Z' });
    await store.addTask({ title: 'Open' });
    const since = { completedSince: '2026-01-01T00:00:00.000Z' };
    expect((await store.listTasks(since)).map((t) => t.title)).toEqual(['Open']);
    await expect(store.listTasks({ completedSince: 'soon' })).rejects.toThrow(
      'completedSince is not an instant: "soon"',
    );
    expect((await store.listTasks()).map((t) => t.title)).toEqual(['Old', 'Open']);
  });
});

/** A storage whose writes can be made to fail, counting the writes of one key. */
function flakyStorage(key: string) {
  const state = { failing: false, writes: 0 };
  const storage: Storage = {
    get length() {
      return localStorage.length;
    },
    clear: () => localStorage.clear(),
    key: (i) => localStorage.key(i),
    getItem: (k) => localStorage.getItem(k),
    removeItem: (k) => localStorage.removeItem(k),
    setItem: (k, v) => {
      if (state.failing) throw new DOMException('full', 'QuotaExceededError');
      if (k === key) state.writes += 1;
      localStorage.setItem(k, v);
    },
  };
  return { storage, state };
}

const titles = (tasks: { title: string }[]) => tasks.map((t) => t.title).sort();

describe('BrowserStore with deferred writes', () => {
  it('answers from memory at once and writes a burst of changes once', async () => {
    const { storage, state } = flakyStorage(KEY);
    const store = new BrowserStore(KEY, storage, { deferWrites: true });
    const a = await store.addTask({ title: 'A' });
    await store.addTask({ title: 'B' });
    await store.updateTask(a.id, { priority: 1 });
    expect(titles(await store.listTasks())).toEqual(['A', 'B']);
    expect(state.writes).toBe(0);

    expect(store.flush()).toBe(true);
    expect(state.writes).toBe(1);
    const fresh = new BrowserStore(KEY, storage);
    expect(await fresh.listTasks()).toMatchObject([
      { title: 'A', priority: 1 },
      { title: 'B', priority: 4 },
    ]);
  });

  it('writes by itself once the page is idle', async () => {
    const store = new BrowserStore(KEY, localStorage, { deferWrites: true });
    await store.addTask({ title: 'Soon' });
    await vi.waitFor(() => expect(localStorage.getItem(KEY)).toContain('"Soon"'));
  });

  it("merges another tab's write record by record", async () => {
    const seed = new BrowserStore(KEY);
    const kept = await seed.addTask({ title: 'Kept' });
    const editedHere = await seed.addTask({ title: 'Edited here' });
    const editedThere = await seed.addTask({ title: 'Edited there' });
    const deletedHere = await seed.addTask({ title: 'Deleted here' });
    const deletedThere = await seed.addTask({ title: 'Deleted there' });

    const here = new BrowserStore(KEY, localStorage, { deferWrites: true });
    const there = new BrowserStore(KEY, localStorage, { deferWrites: true });
    await here.listTasks();
    await there.listTasks();
    await here.addTask({ title: 'Added here' });
    await here.updateTask(editedHere.id, { priority: 1 });
    await here.deleteTask(deletedHere.id);
    await there.addTask({ title: 'Added there' });
    await there.updateTask(editedThere.id, { priority: 2 });
    await there.deleteTask(deletedThere.id);
    await there.settings.save({ dailyGoal: 7 });
    there.flush();
    here.flush();

    const after = await new BrowserStore(KEY).listTasks();
    expect(titles(after)).toEqual(
      ['Added here', 'Added there', 'Edited here', 'Edited there', 'Kept'].sort(),
    );
    expect(after.find((t) => t.id === editedHere.id)?.priority).toBe(1);
    expect(after.find((t) => t.id === editedThere.id)?.priority).toBe(2);
    expect(after.find((t) => t.id === kept.id)).toBeDefined();
    expect(await new BrowserStore(KEY).settings.load()).toEqual({ dailyGoal: 7 });
  });

  it('keeps changes in memory when storage refuses them, says so once, and writes them later', async () => {
    const { storage, state } = flakyStorage(KEY);
    const told: string[] = [];
    const store = new BrowserStore(KEY, storage, {
      deferWrites: true,
      onWriteError: (m) => told.push(m),
    });
    state.failing = true;
    await store.addTask({ title: 'Not lost' });
    expect(store.flush()).toBe(false);
    await store.addTask({ title: 'Nor this' });
    expect(store.flush()).toBe(false);
    expect(told).toHaveLength(1);
    expect(titles(await store.listTasks())).toEqual(['Nor this', 'Not lost']);

    state.failing = false;
    expect(store.flush()).toBe(true);
    expect(titles(await new BrowserStore(KEY, storage).listTasks())).toEqual([
      'Nor this',
      'Not lost',
    ]);
  });

  it('refuses a change it cannot store when writing at once', async () => {
    const { storage, state } = flakyStorage(KEY);
    const store = new BrowserStore(KEY, storage);
    await store.addTask({ title: 'Stored' });
    state.failing = true;
    await expect(store.addTask({ title: 'Refused' })).rejects.toThrow(/couldn't be saved/);
    state.failing = false;
    expect(titles(await store.listTasks())).toEqual(['Stored']);
  });
});
