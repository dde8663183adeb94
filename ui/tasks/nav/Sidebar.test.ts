import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it } from 'vitest';
import { createAppContext } from '../../app/create-app-context';
import { AppRootState } from '../../app/app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import type { Platform } from '../../data/platform';
import { TodayClock } from '../../data/today-clock.svelte';
import { UiState } from '../../data/ui-state.svelte';
import { addDays, todayKey } from '../../data/model/dates';
import { makeTask } from '../../data/model/test-records';
import NavHarness from './NavHarness.svelte';

const today = todayKey();

const platform: Platform = {
  chrome: 'windows',
  desktop: false,
  windowControls: {
    minimize: () => undefined,
    toggleMaximize: () => undefined,
    close: () => undefined,
    startDrag: () => undefined,
  },
  onQuickAdd: () => () => undefined,
};

async function setup(projectCount: number, shell: Platform = platform) {
  const store = new BrowserStore(`vantle-nav-test-${Math.random()}`);
  const root = new AppRootState(store, { report: () => undefined, url: 'http://127.0.0.1/' });
  const clock = new TodayClock();
  clock.today = today;
  const ui = new UiState();
  const ctx = createAppContext(root, clock, new ConfirmState(), new SvelteSet(), {}, ui);
  const ids: string[] = [];
  for (let i = 1; i <= projectCount; i += 1)
    ids.push((await store.addProject(`P${i}`, '#3b82f6')).id);
  await root.reload();
  render(NavHarness, { props: { ctx, platform: shell } });
  return { store, root, ui, ids };
}

const sidebar = () => screen.getByRole('complementary', { name: 'Sidebar' });
const views = () => within(sidebar()).getByRole('navigation', { name: 'Views' });
const projectGroup = () => within(sidebar()).getByRole('group', { name: 'Projects' });
const crumb = () =>
  screen.getByRole('navigation', { name: 'Breadcrumb' }).textContent?.replace(/\s+/g, ' ').trim();

describe('sidebar', () => {
  it('counts open top-level tasks due by today on My day and open Inbox tasks on Inbox', async () => {
    const { store, root } = await setup(1);
    const overdue = await store.addTask({ title: 'Late', dueDate: addDays(today, -2) });
    await store.addTask({ title: 'Now', dueDate: today });
    await store.addTask({ title: 'Later', dueDate: addDays(today, 3) });
    await store.addTask({ title: 'Sub', dueDate: today, parentId: overdue.id });
    const done = await store.addTask({ title: 'Done', dueDate: today });
    await store.updateTask(done.id, { completedAt: new Date().toISOString() });
    await root.reload();
    flushSync();
    // Two due by today (the sub-task and the completed one do not count); three open top-level ones
    // in the Inbox.
    expect(within(views()).getByRole('button', { name: /^My day/ }).textContent).toMatch(/2\s*$/);
    expect(within(views()).getByRole('button', { name: /^Inbox/ }).textContent).toMatch(/3\s*$/);
    expect(within(views()).getByRole('button', { name: /^My day/ }).title).toBe('My day (1)');
  });

  it("counts an account's Inbox, whose id is the server's, by its flag", async () => {
    const { root } = await setup(0);
    const inbox = { id: 'srv-7f3a', name: 'Inbox', color: '#9aa3a8', isInbox: true };
    const task = (id: string) => makeTask({ id, projectId: inbox.id });
    root.projects = [inbox];
    root.tasks = [task('t1'), task('t2')];
    flushSync();
    expect(within(views()).getByRole('button', { name: /^Inbox/ }).textContent).toMatch(/2\s*$/);
  });

  it('shows the first 8 projects, "{n} more" / "Show fewer", and all while a later one is open', async () => {
    const { root, ids } = await setup(10);
    const names = () =>
      within(projectGroup())
        .getAllByRole('button')
        .map((b) => b.textContent?.trim());
    // The "+" button has an icon only, so its empty text is left out.
    expect(names().filter(Boolean)).toEqual([
      'Projects',
      ...['P1', 'P2', 'P3', 'P4', 'P5', 'P6', 'P7', 'P8'],
      '2 more',
      'All projects',
    ]);
    await fireEvent.click(within(projectGroup()).getByRole('button', { name: '2 more' }));
    expect(names()).toContain('P10');
    expect(names()).toContain('Show fewer');
    await fireEvent.click(within(projectGroup()).getByRole('button', { name: 'Show fewer' }));
    expect(names()).not.toContain('P10');

    root.openProject(ids[9]!);
    flushSync();
    expect(names()).toContain('P10');
    expect(names()).not.toContain('2 more');
    expect(crumb()).toBe('Projects P10');
  });

  it('lists favourites, follows navOrder and hiddenNav, and opens the dialogs', async () => {
    const { root, ui, ids } = await setup(2);
    expect(within(sidebar()).queryByRole('group', { name: 'Favourites' })).toBeNull();
    await root.store.updateProject(ids[1]!, { isFavorite: true });
    await root.setSettings({ navOrder: ['plan'], hiddenNav: ['inbox'] });
    await root.reload();
    flushSync();
    const favourites = within(sidebar()).getByRole('group', { name: 'Favourites' });
    expect(within(favourites).getByRole('button').textContent?.trim()).toBe('P2');
    expect(
      within(views())
        .getAllByRole('button')
        .map((b) => b.textContent?.trim()),
    ).toEqual([
      'Plan',
      'My day',
      'Priority matrix',
      'Daily goals',
      'Weekly review',
      'Stats',
      'Filters & labels',
    ]);
    await fireEvent.click(within(projectGroup()).getByRole('button', { name: 'New project' }));
    expect(ui.newProject).toEqual({ where: 'personal' });
    await fireEvent.click(within(sidebar()).getByRole('button', { name: 'New task' }));
    expect(ui.newTask).toEqual({ projectId: null });
  });

  it('marks the current view and names it in the breadcrumb, or "Search" while searching', async () => {
    const { root } = await setup(0);
    await fireEvent.click(within(views()).getByRole('button', { name: 'Plan' }));
    expect(root.view).toBe('plan');
    expect(within(views()).getByRole('button', { name: 'Plan' }).getAttribute('aria-current')).toBe(
      'page',
    );
    expect(crumb()).toBe('Plan');
    root.setSearch('rent');
    flushSync();
    expect(crumb()).toBe('Search');
    expect(within(views()).getByRole('button', { name: 'Plan' }).getAttribute('aria-current')).toBe(
      null,
    );
  });

  it('collapses to icons from the header and remembers it', async () => {
    const { ui } = await setup(0);
    await fireEvent.click(screen.getByRole('button', { name: 'Collapse sidebar' }));
    expect(sidebar().dataset['collapsed']).toBe('true');
    expect(localStorage.getItem('vantle-sidebar')).toBe('collapsed');
    expect(
      within(views())
        .getByRole('button', { name: /^My day/ })
        .textContent?.trim(),
    ).toBe('');
    ui.toggleSidebar();
    flushSync();
    expect(localStorage.getItem('vantle-sidebar')).toBe('open');
  });

  it('shows the window buttons on the desktop; double-clicking the empty header maximises', async () => {
    const calls: string[] = [];
    const desktop: Platform = {
      ...platform,
      desktop: true,
      windowControls: {
        minimize: () => calls.push('minimize'),
        toggleMaximize: () => calls.push('maximize'),
        close: () => calls.push('close'),
        startDrag: () => calls.push('drag'),
      },
    };
    await setup(0, desktop);
    const bar = document.querySelector('header')!;
    await fireEvent.mouseDown(bar, { button: 0, detail: 1 });
    await fireEvent.mouseDown(bar, { button: 0, detail: 2 });
    // A press on a button is the button's, not a move of the window.
    await fireEvent.mouseDown(screen.getByRole('button', { name: 'Restore' }), {
      button: 0,
      detail: 1,
    });
    expect(calls).toEqual(['drag', 'maximize']);
    await fireEvent.click(screen.getByRole('button', { name: 'Restore' }));
    screen.getByRole('button', { name: 'Maximise' });
    await fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(calls).toEqual(['drag', 'maximize', 'maximize', 'close']);
  });
});
