import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it } from 'vitest';
import { createAppContext } from '../../app/create-app-context';
import { AppRootState } from '../../app/app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import type { NewTask } from '../../data/records';
import { TodayClock } from '../../data/today-clock.svelte';
import { addDays, todayKey } from '../../data/model/dates';
import HomeHarness from './HomeHarness.svelte';

// The actions work on the real calendar day, so the view's clock shows it too.
const today = todayKey();

async function setup(tasks: NewTask[], hour = 9, user?: { name: string }, keys = false) {
  const store = new BrowserStore('vantle-home-test');
  const root = new AppRootState(store, { report: () => undefined, url: 'http://127.0.0.1/' });
  const clock = new TodayClock();
  clock.today = today;
  clock.hour = hour;
  const ctx = createAppContext(root, clock, new ConfirmState(), new SvelteSet());
  for (const task of tasks) await store.addTask(task);
  await root.reload();
  const view = render(HomeHarness, { props: { ctx, keys, ...(user ? { user } : {}) } });
  return { store, root, clock, ctx, view };
}

const wrapUp = () => screen.queryByRole('region', { name: 'Wrap up your day' });

describe('My day', () => {
  it('greets by the hour with the first name, and starts a new day at midnight', async () => {
    const { clock, ctx } = await setup([{ title: 'Write', dueDate: today }], 4, {
      name: 'Ada Lovelace',
    });
    expect(screen.getByRole('heading', { level: 1 }).textContent?.trim()).toBe('Good evening, Ada');
    await ctx.actions.setTop3([ctx.root.topLevel[0]!.id]);
    flushSync();
    const top = screen.getByRole('region', { name: "Today's top 3" });
    expect(within(top).getByText('0 of 1 done')).toBeTruthy();

    // The clock rolls over: the pins and the "today" sets follow without a reload.
    clock.today = addDays(today, 1);
    clock.hour = 5;
    flushSync();
    expect(screen.getByRole('heading', { level: 1 }).textContent?.trim()).toBe('Good morning, Ada');
    expect(within(top).getByText(/Pick up to three tasks/)).toBeTruthy();
    expect(screen.getByText('1 task to go, 1 overdue.')).toBeTruthy();
    expect(screen.getByRole('region', { name: 'Overdue' })).toBeTruthy();
  });

  it('offers the wrap-up from 17:00 and moves what is left to tomorrow', async () => {
    const { root, clock } = await setup(
      [
        { title: 'Late', dueDate: addDays(today, -2) },
        { title: 'Now', dueDate: today },
        { title: 'Later', dueDate: addDays(today, 4) },
      ],
      16,
    );
    expect(wrapUp()).toBeNull();
    clock.hour = 17;
    flushSync();
    const card = wrapUp()!;
    expect(within(card).getByText('Time to wrap up the day. 2 still open.')).toBeTruthy();
    await fireEvent.click(within(card).getByRole('button', { name: 'Move 2 to tomorrow' }));
    await waitUntil(() => wrapUp() === null);
    const tomorrow = addDays(today, 1);
    expect(root.topLevel.map((t) => [t.title, t.dueDate])).toEqual([
      ['Late', tomorrow],
      ['Now', tomorrow],
      ['Later', addDays(today, 4)],
    ]);
    // Closed for today on this device.
    expect(localStorage.getItem(`vantle-wrapup-${today}`)).toBe('1');
  });

  it('keeps the wrap-up closed for the rest of the day once closed', async () => {
    await setup([{ title: 'Now', dueDate: today }], 20);
    await fireEvent.click(screen.getByRole('button', { name: 'Close for today' }));
    expect(wrapUp()).toBeNull();
    document.body.innerHTML = '';
    // The stored task is still to go, so only the device key keeps the card away.
    const again = await setup([], 21);
    expect(again.root.topLevel).toHaveLength(1);
    expect(wrapUp()).toBeNull();
  });

  it('opens the composer with the focus in it on every quick-add request', async () => {
    const { ctx, view } = await setup([{ title: 'Now', dueDate: today }]);
    expect(screen.queryByRole('combobox', { name: 'Task name' })).toBeNull();
    ctx.ui.composerRequest += 1;
    flushSync();
    await waitUntil(() => !!screen.queryByRole('combobox', { name: 'Task name' }));
    const name = screen.getByRole('combobox', { name: 'Task name' });
    expect(document.activeElement).toBe(name);
    // A request that comes while it is open puts the focus back.
    name.blur();
    ctx.ui.composerRequest += 1;
    flushSync();
    await waitUntil(() => document.activeElement === name);

    // Mounted after a request (quick add from another view): open at once.
    view.unmount();
    ctx.ui.composerRequest += 1;
    const second = render(HomeHarness, { props: { ctx } });
    await waitUntil(
      () => document.activeElement === screen.queryByRole('combobox', { name: 'Task name' }),
    );
    // A later visit without a new request leaves the composer closed and the keys free.
    second.unmount();
    render(HomeHarness, { props: { ctx } });
    flushSync();
    await new Promise((r) => setTimeout(r, 50));
    expect(screen.queryByRole('combobox', { name: 'Task name' })).toBeNull();
  });

  it('keeps "Completed" and "Coming up" in store order, without drag grips', async () => {
    const tomorrow = addDays(today, 1);
    const { store, root } = await setup([
      { title: 'Low later', priority: 4, dueDate: tomorrow },
      { title: 'High later', priority: 1, dueDate: tomorrow },
      { title: 'Low done', priority: 4, dueDate: today },
      { title: 'High done', priority: 1, dueDate: today },
    ]);
    for (const task of root.topLevel.filter((t) => t.dueDate === today)) {
      await store.updateTask(task.id, { completedAt: new Date().toISOString() });
    }
    root.settings = { ...root.settings, taskOrder: 'manual' };
    await root.reload();
    flushSync();
    await fireEvent.click(screen.getByRole('button', { name: /Completed · 2/ }));
    const rows = (name: string) =>
      within(screen.getByRole('list', { name }))
        .getAllByRole('listitem')
        .map((li) => [li.querySelector('[data-row-body] span')?.textContent?.trim(), li]);
    for (const [name, expected] of [
      ['Completed today', ['Low done', 'High done']],
      ['Tomorrow', ['Low later', 'High later']],
    ] as const) {
      const items = rows(name);
      expect(items.map(([title]) => title)).toEqual(expected);
      for (const [, li] of items) {
        expect((li as HTMLElement).querySelector('[data-grip]')).toBeNull();
        expect((li as HTMLElement).getAttribute('draggable')).toBeNull();
      }
    }
  });

  it('Escape in the composer closes only the composer, even in selection mode', async () => {
    const { ctx } = await setup([{ title: 'Now', dueDate: today }], 9, undefined, true);
    ctx.selection.start();
    await fireEvent.click(screen.getByRole('button', { name: /^Add task/ }));
    await waitUntil(() => !!screen.queryByRole('combobox', { name: 'Task name' }));
    await fireEvent.keyDown(screen.getByRole('combobox', { name: 'Task name' }), {
      key: 'Escape',
    });
    expect(screen.queryByRole('combobox', { name: 'Task name' })).toBeNull();
    expect(ctx.selection.active).toBe(true);
    // The description line closes it the same way.
    await fireEvent.click(screen.getByRole('button', { name: /^Add task/ }));
    await waitUntil(() => !!screen.queryByRole('textbox', { name: 'Description' }));
    await fireEvent.keyDown(screen.getByRole('textbox', { name: 'Description' }), {
      key: 'Escape',
    });
    expect(screen.queryByRole('combobox', { name: 'Task name' })).toBeNull();
    expect(ctx.selection.active).toBe(true);
    // The next Escape, outside any field, ends selection mode.
    await fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(ctx.selection.active).toBe(false);
  });

  it('welcomes an empty store until the card is closed on this device', async () => {
    const { view } = await setup([]);
    const welcome = screen.getByRole('region', { name: 'Welcome to Vantle' });
    expect(screen.queryByRole('region', { name: 'Overview' })).toBeNull();
    expect(screen.queryByRole('region', { name: "Today's top 3" })).toBeNull();
    await fireEvent.click(within(welcome).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('region', { name: 'Welcome to Vantle' })).toBeNull();
    expect(screen.getByText('A clear day')).toBeTruthy();
    view.unmount();
    await setup([]);
    expect(screen.queryByRole('region', { name: 'Welcome to Vantle' })).toBeNull();
  });

  it('offers the weekly review on Sunday and Monday until this week is closed or seen', async () => {
    const { clock, root } = await setup([{ title: 'Write', dueDate: today }]);
    const prompt = () => screen.queryByRole('region', { name: 'Weekly review' });
    clock.today = '2026-11-01'; // a Sunday: the week of Monday 26 October
    flushSync();
    expect(prompt()?.textContent).toContain('Your weekly review is ready');
    await fireEvent.click(screen.getByRole('button', { name: 'Not this week' }));
    expect([root.settings.reviewSeen, localStorage.getItem('vantle-review-seen')]).toEqual([
      '2026-10-26',
      '2026-10-26',
    ]);
    expect(prompt()).toBeNull();

    clock.today = '2026-11-02'; // Monday starts a new week
    flushSync();
    await fireEvent.click(within(prompt()!).getByRole('button', { name: 'Start review' }));
    expect(root.view).toBe('review');

    // A Tuesday never offers it; a Monday already marked as seen does not either.
    clock.today = '2026-11-03';
    flushSync();
    expect(prompt()).toBeNull();
    await root.setSettings({ reviewSeen: '2026-11-09' });
    clock.today = '2026-11-09';
    flushSync();
    expect(prompt()).toBeNull();
  });
});

/** Waits for a condition, letting the store's promises and the view's updates run. */
async function waitUntil(check: () => boolean) {
  for (let i = 0; i < 100; i += 1) {
    flushSync();
    if (check()) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error('condition not met');
}
