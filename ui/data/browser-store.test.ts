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
