import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppRootState, RECENT_DAYS, SEARCH_DELAY_MS } from './app-root.svelte';
import { BrowserStore } from '../data/browser-store';
import { recentSince, tasksCompletedSince } from '../data/model/completed-window';
import { addDays, todayKey } from '../data/model/dates';
import { makeTask } from '../data/model/test-records';
import type { Task } from '../data/records';
import type { ClientStore } from '../data/store';
import { myDaySets } from '../tasks/home/my-day';
import { weekReview } from '../tasks/review/week-review';

const noQuickAdd = () => () => undefined;

function setup(store: ClientStore = new BrowserStore('vantle-test'), url = 'http://127.0.0.1/') {
  const reported: string[] = [];
  const root = new AppRootState(store, { report: (m) => reported.push(m), url });
  return { root, store, reported };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('change wrapper', () => {
  it('reloads after a change and returns its result', async () => {
    const { root, store } = setup();
    await root.start(noQuickAdd);
    const task = await root.change(() =>
      store.addTask({ title: 'Buy milk', dueDate: '2000-01-01' }),
    );
    expect(task?.title).toBe('Buy milk');
    expect(root.tasks.map((t) => t.title)).toEqual(['Buy milk']);
    expect(root.dueCount('2030-01-01')).toBe(1);
  });

  it('shows one error toast and does not reload when the change fails', async () => {
    const { root, store, reported } = setup();
    await root.start(noQuickAdd);
    const listTasks = vi.spyOn(store, 'listTasks');
    const result = await root.change(() => store.updateTask('gone', { title: 'x' }));
    expect(result).toBeUndefined();
    expect(reported).toEqual(['Something went wrong: task gone not found']);
    expect(listTasks).not.toHaveBeenCalled();

    await root.change(() => Promise.reject('plain text'));
    expect(reported[1]).toBe('Something went wrong: plain text');
  });

  it('keeps the loaded goals and notes when only they fail to reload', async () => {
    const { root, store } = setup();
    await store.goals!.add({ title: 'Read' });
    await root.start(noQuickAdd);
    expect(root.goalBook.goals).toHaveLength(1);
    vi.spyOn(store.goals!, 'list').mockRejectedValue(new Error('boom'));
    await root.reload();
    expect(root.goalBook.goals).toHaveLength(1);
  });

  it('applies a task patch at once and keeps it when the store refuses', async () => {
    const { root, store, reported } = setup();
    const task = await store.addTask({ title: 'Old' });
    await root.start(noQuickAdd);
    vi.spyOn(store, 'updateTask').mockRejectedValue(new Error('offline'));
    const pending = root.update(task, { title: 'New' });
    expect(root.tasks[0]?.title).toBe('New');
    await pending;
    expect(root.tasks[0]?.title).toBe('New');
    expect(reported).toEqual(['Something went wrong: offline']);
  });
});

describe('search', () => {
  it('asks the store 220 ms after the last keystroke and keeps only current results', async () => {
    vi.useFakeTimers();
    const { root, store } = setup();
    await store.addTask({ title: 'Pay rent', description: 'landlord' });
    await store.addTask({ title: 'Call mum' });
    await root.start(noQuickAdd);
    const search = vi.spyOn(store.search!, 'tasks');

    root.setSearch('land');
    // While results are missing the loaded titles are searched.
    expect(root.matches).toEqual([]);
    vi.advanceTimersByTime(SEARCH_DELAY_MS - 1);
    root.setSearch('landl');
    vi.advanceTimersByTime(SEARCH_DELAY_MS - 1);
    expect(search).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    await vi.waitFor(() => expect(root.matches.map((t) => t.title)).toEqual(['Pay rent']));
    expect(search).toHaveBeenCalledTimes(1);
    expect(search).toHaveBeenCalledWith('landl');

    root.setSearch('call');
    expect(root.matches.map((t) => t.title)).toEqual(['Call mum']);
    root.setSearch('  ');
    expect(root.searching).toBe(false);
  });

  it('drops results for a text that is no longer current', async () => {
    vi.useFakeTimers();
    const { root, store } = setup();
    await root.start(noQuickAdd);
    let answer: (tasks: never[]) => void = () => undefined;
    vi.spyOn(store.search!, 'tasks').mockImplementationOnce(
      () => new Promise((resolve) => (answer = resolve)),
    );
    root.setSearch('first');
    vi.advanceTimersByTime(SEARCH_DELAY_MS);
    root.searchQuery = 'second';
    answer([]);
    await Promise.resolve();
    expect(root.searchResults).toBeUndefined();
  });
});

describe('start and views', () => {
  it('takes the store settings, migrates saved filters once and opens the start view', async () => {
    const store = new BrowserStore('vantle-test');
    await store.settings.save({
      startView: 'settings',
      filters: [{ id: 'f', name: 'W', query: '#w' }],
    });
    const { root } = setup(store);
    expect(root.settingsLoaded).toBe(false);
    await root.start(noQuickAdd);
    expect(root.settingsLoaded).toBe(true);
    expect(root.view).toBe('settings');
    expect(root.settings.filters?.[0]?.query).toBe('@w');
    expect((await store.settings.load()).filterMarks).toBe(2);
    expect(root.loading).toBe(false);
    expect(root.projects.map((p) => p.name)).toEqual(['Inbox']);
  });

  it.each([
    ['plan', 'plan'],
    ['stats', 'stats'],
    ['boards', 'home'],
    ['project', 'home'],
    ['no-such-view', 'home'],
  ])('opens on a stored %s as %s, quietly', async (startView, view) => {
    const store = new BrowserStore('vantle-test');
    await store.settings.save({ startView });
    const { root, reported } = setup(store);
    await root.start(noQuickAdd);
    expect(root.view).toBe(view);
    expect(root.shownView).toBe(view);
    expect(reported).toEqual([]);
  });

  it('lets the address choose the view and open a task', async () => {
    const store = new BrowserStore('vantle-test');
    await store.settings.save({ startView: 'settings' });
    const task = await store.addTask({ title: 'Linked' });
    const { root } = setup(store, `http://127.0.0.1/?view=home&task=${task.id}`);
    await root.start(noQuickAdd);
    expect(root.view).toBe('home');
    expect(root.shownTask?.title).toBe('Linked');
  });

  it('fetches a task that is not loaded, and says so when it is gone', async () => {
    const store = new BrowserStore('vantle-test');
    const hidden = await store.addTask({ title: 'Elsewhere' });
    const { root, reported } = setup(store);
    vi.spyOn(store, 'listTasks').mockResolvedValue([]);
    await root.start(noQuickAdd);
    await root.openTask(hidden.id);
    expect(root.shownTask?.title).toBe('Elsewhere');
    expect(root.knownTasks).toHaveLength(1);
    await root.openTask('gone');
    expect(reported).toEqual(['That task is no longer available']);
    expect(root.openTaskId).toBe(hidden.id);
  });

  it.each([
    ['with', true],
    ['without', false],
  ])('opens nothing for an unknown task in the address, %s a store lookup', async (_, lookup) => {
    const store = new BrowserStore('vantle-test');
    if (!lookup) Object.defineProperty(store, 'lookup', { value: undefined });
    const known = await store.addTask({ title: 'Known' });
    const { root, reported } = setup(store, 'http://127.0.0.1/?task=gone');
    await root.start(noQuickAdd);
    expect(reported).toEqual(['That task is no longer available']);
    expect([root.openTaskId, root.shownTask]).toEqual([null, undefined]);
    // A loaded task still opens by its id.
    await root.openTask(known.id);
    expect(root.shownTask?.title).toBe('Known');
  });

  it('falls back to home for a view whose feature is off', () => {
    const { root } = setup();
    root.view = 'notes';
    expect(root.shownView).toBe('home');
    root.settings = { notes: true };
    expect(root.shownView).toBe('notes');
    root.site = { features: { notes: false } };
    expect(root.shownView).toBe('home');
    root.view = 'boards';
    root.site = undefined;
    expect(root.shownView).toBe('home');
  });

  it('going to a view closes the open task and clears the search', () => {
    const { root } = setup();
    root.openTaskId = 't1';
    root.setSearch('milk');
    root.go('settings');
    expect([root.view, root.openTaskId, root.searchQuery]).toEqual(['settings', null, '']);
  });

  it('the quick-add shortcut brings the user to My day, and stopping unsubscribes', async () => {
    const { root } = setup();
    let fire = () => undefined as void;
    const unsubscribe = vi.fn();
    const stop = await root.start((handler) => {
      fire = handler;
      return unsubscribe;
    });
    root.go('settings');
    fire();
    expect(root.view).toBe('home');
    stop();
    expect(unsubscribe).toHaveBeenCalledOnce();
  });

  it('reports a failed settings save and keeps the new settings', async () => {
    const store = new BrowserStore('vantle-test');
    vi.spyOn(store.settings, 'save').mockRejectedValue(new Error('full'));
    const { root, reported } = setup(store);
    await root.setSettings({ theme: 'light' });
    expect(root.settings.theme).toBe('light');
    expect(reported).toEqual(["Couldn't save settings: full"]);
  });
});

describe('the account’s notifications', () => {
  /** A local store with a remote link and a notification list, both driven by the test. */
  function accountLike() {
    const store = new BrowserStore('vantle-test');
    let emit: (event: { type: string }) => void = () => undefined;
    let live: (up: boolean) => void = () => undefined;
    const items: { id: number; kind: string; readAt: null; createdAt: string; data: object }[] = [];
    const notifications = {
      list: vi.fn(async () => ({ items: [...items].reverse(), unread: items.length })),
      read: vi.fn(async () => undefined),
    };
    const remote = {
      instanceId: () => 'me',
      assetUrl: () => undefined,
      subscribe: (on: typeof emit, onLive?: typeof live) => {
        emit = on;
        live = onLive ?? live;
        return () => undefined;
      },
    };
    const account = Object.assign(Object.create(store) as ClientStore, { remote, notifications });
    const add = (id: number) =>
      items.push({
        id,
        kind: 'comment',
        readAt: null,
        createdAt: '2026-03-02T10:00:00.000Z',
        data: {},
      });
    return {
      store,
      account,
      add,
      notifications,
      emit: (t: string) => emit({ type: t }),
      live: (up: boolean) => live(up),
    };
  }

  it('a "notification" event announces the new items without reloading; "notifications_read" refreshes quietly; a reconnection announces', async () => {
    const a = accountLike();
    const { root } = setup(a.account);
    const announced: number[] = [];
    root.notificationFeed!.announce = (item) => announced.push(item.id);
    a.add(1);
    await root.start(noQuickAdd);
    await vi.waitFor(() => expect(root.notificationFeed!.unread).toBe(1));
    const listTasks = vi.spyOn(a.store, 'listTasks');

    a.add(2);
    a.emit('notification');
    await vi.waitFor(() => expect(announced).toEqual([2]));
    a.add(3);
    a.emit('notifications_read');
    await vi.waitFor(() => expect(root.notificationFeed!.unread).toBe(3));
    expect(announced).toEqual([2]);

    a.live(false);
    expect(root.notificationFeed!.live).toBe(false);
    a.add(4);
    a.live(true);
    await vi.waitFor(() => expect(announced).toEqual([2, 4]));
    await new Promise((r) => setTimeout(r, 400));
    expect(listTasks).not.toHaveBeenCalled();
  });

  it('without a server there is no notification list', () => {
    expect(setup().root.notificationFeed).toBeUndefined();
  });
});

describe('completed history', () => {
  const DAY = 86_400_000;
  const ago = (days: number) => new Date(Date.now() - days * DAY).toISOString();

  /** An open task with an old done sub-task, one done today and one done 40 days ago. */
  async function history(store = new BrowserStore('vantle-test')) {
    const open = await store.addTask({ title: 'Open' });
    const sub = await store.addTask({ title: 'Old sub', parentId: open.id });
    await store.updateTask(sub.id, { completedAt: ago(40) });
    const today = await store.addTask({ title: 'Done today' });
    await store.updateTask(today.id, { completedAt: new Date().toISOString() });
    const old = await store.addTask({ title: 'Done long ago' });
    await store.updateTask(old.id, { completedAt: ago(40) });
    return store;
  }
  const titles = (tasks: readonly Task[]) => tasks.map((t) => t.title).sort();
  const RECENT = ['Done today', 'Old sub', 'Open'];
  const ALL = ['Done long ago', ...RECENT];

  it('loads the recent tasks at start and after changes until a view asks for all, then keeps all', async () => {
    const store = await history();
    const { root } = setup(store);
    const listTasks = vi.spyOn(store, 'listTasks');
    await root.start(noQuickAdd);
    expect(titles(root.tasks)).toEqual(RECENT);
    expect(root.completedHistory).toBe(false);
    expect(listTasks.mock.calls).toEqual([[{ completedSince: recentSince(RECENT_DAYS) }]]);

    await root.change(() => store.addTask({ title: 'New' }));
    expect(titles(root.tasks)).toEqual([...RECENT, 'New'].sort());
    expect(root.completedHistory).toBe(false);

    await root.loadCompletedHistory();
    expect(titles(root.tasks)).toEqual([...ALL, 'New'].sort());
    expect(root.completedHistory).toBe(true);
    listTasks.mockClear();
    // Asking again loads nothing; a change reloads everything.
    await root.loadCompletedHistory();
    expect(listTasks).not.toHaveBeenCalled();
    await root.change(() => store.addTask({ title: 'Newer' }));
    expect(listTasks.mock.calls).toEqual([[]]);
    expect(titles(root.tasks)).toEqual([...ALL, 'New', 'Newer'].sort());
    expect(root.completedHistory).toBe(true);
  });

  it('reads everything when no top-level task is recent, so "no tasks yet" stays true to the store', async () => {
    const store = new BrowserStore('vantle-test');
    const old = await store.addTask({ title: 'Done long ago' });
    await store.updateTask(old.id, { completedAt: ago(40) });
    const { root } = setup(store);
    await root.start(noQuickAdd);
    expect(titles(root.tasks)).toEqual(['Done long ago']);
    expect(root.completedHistory).toBe(true);
    // Once something recent exists the window is enough again.
    await root.change(() => store.addTask({ title: 'Open' }));
    expect(titles(root.tasks)).toEqual(['Open']);
    expect(root.completedHistory).toBe(false);
  });

  it('asked for before the first load, that load reads everything once', async () => {
    const store = await history();
    const { root } = setup(store, 'http://127.0.0.1/?view=stats');
    const listTasks = vi.spyOn(store, 'listTasks');
    await root.loadCompletedHistory();
    expect(listTasks).not.toHaveBeenCalled();
    await root.start(noQuickAdd);
    expect(listTasks.mock.calls).toEqual([[]]);
    expect(titles(root.tasks)).toEqual(ALL);
    expect(root.completedHistory).toBe(true);
  });

  it('never lets an older recent-only answer replace the history that landed first', async () => {
    const store = await history();
    const { root } = setup(store);
    await root.start(noQuickAdd);
    const listTasks = store.listTasks.bind(store);
    let release = () => undefined as void;
    vi.spyOn(store, 'listTasks').mockImplementationOnce(
      (options) =>
        new Promise((done) => {
          release = () => done(listTasks(options));
        }),
    );
    const slow = root.reload();
    await root.loadCompletedHistory();
    expect(root.completedHistory).toBe(true);
    release();
    await slow;
    expect(titles(root.tasks)).toEqual(ALL);
    expect(root.completedHistory).toBe(true);
  });

  it('reports a failed history load, keeps the recent tasks and tries again when asked', async () => {
    const store = await history();
    const { root, reported } = setup(store);
    await root.start(noQuickAdd);
    vi.spyOn(store, 'listTasks').mockRejectedValueOnce(new Error('disk I/O error'));
    await root.loadCompletedHistory();
    expect(reported).toEqual(["Couldn't load completed tasks: disk I/O error"]);
    expect([titles(root.tasks), root.completedHistory]).toEqual([RECENT, false]);
    await root.loadCompletedHistory();
    expect([titles(root.tasks), root.completedHistory]).toEqual([ALL, true]);
  });

  it("starts the window at local midnight, far enough back for My day and the week's review", () => {
    const now = new Date();
    const since = recentSince(RECENT_DAYS, now);
    expect(todayKey(new Date(since))).toBe(addDays(todayKey(now), 1 - RECENT_DAYS));
    expect(new Date(since).getHours() * 60 + new Date(since).getMinutes()).toBe(0);

    // A completion every six hours for three weeks, around the window's first day too.
    const today = todayKey(now);
    const tasks = Array.from({ length: 21 * 4 }, (_, i) =>
      makeTask({ completedAt: new Date(now.getTime() - i * 6 * 3_600_000).toISOString() }),
    );
    tasks.push(makeTask({ completedAt: new Date(Date.parse(since) - 1).toISOString() }));
    tasks.push(makeTask({ completedAt: since }));
    const recent = tasksCompletedSince(tasks, { completedSince: since });
    expect(recent.length).toBeLessThan(tasks.length);
    const review = (list: Task[]) => {
      const r = weekReview(list, today);
      return [r.done.map((t) => t.id), r.previousDone, r.byDay];
    };
    expect(review(recent)).toEqual(review(tasks));
    expect(myDaySets(recent, today).completedToday).toEqual(myDaySets(tasks, today).completedToday);
  });
});
