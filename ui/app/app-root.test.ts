import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppRootState, SEARCH_DELAY_MS } from './app-root.svelte';
import { BrowserStore } from '../data/browser-store';
import type { ClientStore } from '../data/store';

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
