import { describe, expect, it } from 'vitest';
import { SvelteSet } from 'svelte/reactivity';
import { createAppContext } from './create-app-context';
import { AppRootState } from '../app/app-root.svelte';
import { BrowserStore } from '../data/browser-store';
import { ConfirmState } from '../data/confirm.svelte';
import { TodayClock } from '../data/today-clock.svelte';

function context() {
  const store = new BrowserStore('vantle-test');
  const root = new AppRootState(store, { report: () => undefined, url: 'http://127.0.0.1/' });
  const ctx = createAppContext(root, new TodayClock(), new ConfirmState(), new SvelteSet());
  return { store, root, ctx };
}

describe('AppContext', () => {
  it('counts sub-tasks and reads label colours without regard to case', async () => {
    const { store, root, ctx } = context();
    const parent = await store.addTask({ title: 'Trip', labels: ['Travel'] });
    const a = await store.addTask({ title: 'Tickets', parentId: parent.id });
    await store.addTask({ title: 'Bags', parentId: parent.id });
    await store.updateTask(a.id, { completedAt: new Date().toISOString() });
    await root.reload();
    expect(ctx.subtaskCount(parent.id)).toEqual({ done: 1, total: 2 });
    expect(ctx.subtaskCount(a.id)).toBeUndefined();
    root.settings = { labelColors: { travel: '#ff8800' } };
    expect(ctx.labelColor('TRAVEL')).toBe('#ff8800');
    expect(ctx.labels).toEqual(['Travel']);
  });

  it('offers pictures only when the store takes them and uploads are on', () => {
    const { root, ctx } = context();
    expect(ctx.images?.src('data:image/png;base64,AA')).toBe('data:image/png;base64,AA');
    root.site = { features: { uploads: false } };
    expect(ctx.images).toBeUndefined();
  });

  it('selects tasks and follows the order setting', () => {
    const { ctx } = context();
    expect(ctx.selection.active).toBe(false);
    ctx.selection.start();
    expect([ctx.selection.active, ctx.selection.ids]).toEqual([true, []]);
    ctx.selection.toggle('t1');
    ctx.selection.toggle('t2');
    ctx.selection.toggle('t1');
    expect([ctx.selection.has('t1'), ctx.selection.ids]).toEqual([false, ['t2']]);
    ctx.selection.stop();
    expect([ctx.selection.active, ctx.selection.ids]).toEqual([false, []]);
    expect(ctx.order.mode).toBe('priority');
    ctx.order.set('manual');
    expect(ctx.order.mode).toBe('manual');
  });
});
