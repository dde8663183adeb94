import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { SvelteSet } from 'svelte/reactivity';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createAppContext } from '../../app/create-app-context';
import { AppRootState } from '../../app/app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import type { NewTask } from '../../data/records';
import { TodayClock } from '../../data/today-clock.svelte';
import ListHarness from './ListHarness.svelte';

const TODAY = '2026-03-10';

async function setup(tasks: NewTask[], options: { sorted?: boolean; showDate?: boolean } = {}) {
  const store = new BrowserStore('vantle-list-test');
  const home = await store.addProject('Home', '#e0663a');
  const root = new AppRootState(store, { report: () => undefined, url: 'http://127.0.0.1/' });
  const clock = new TodayClock();
  clock.today = TODAY;
  clock.now = new Date(2026, 2, 10, 9, 0);
  const ctx = createAppContext(root, clock, new ConfirmState(), new SvelteSet());
  // "home" stands for the Home project's id.
  for (const task of tasks) {
    await store.addTask(task.projectId === 'home' ? { ...task, projectId: home.id } : task);
  }
  await root.reload();
  render(ListHarness, {
    props: { ctx, tasks: () => root.topLevel.filter((t) => !t.completedAt), ...options },
  });
  const list = screen.getByRole('list', { name: 'Tasks' });
  const row = (title: string) => within(list).getByText(title).closest('li') as HTMLElement;
  return { store, root, ctx, list, row };
}

const titles = (list: HTMLElement) =>
  within(list)
    .getAllByRole('listitem')
    .map((li) => li.querySelector('[data-row-body] span')?.textContent?.trim());

afterEach(() => vi.useRealTimers());

describe('task row details', () => {
  it('shows what applies, in order, and hides what does not', async () => {
    const { row } = await setup(
      [
        {
          title: 'Late',
          dueDate: '2026-03-08',
          labels: ['calls'],
          description: 'notes here',
          remindAt: new Date(2026, 2, 10, 17, 30).toISOString(),
        },
        {
          title: 'Away',
          dueDate: '2026-03-11',
          recurrence: 'weekly',
          projectId: 'home',
          remindAt: new Date(2026, 2, 10, 8, 0).toISOString(),
        },
      ],
      { showDate: false },
    );

    // Dates are hidden by the container, but an overdue date still shows, in red.
    const late = row('Late');
    const due = late.querySelector('[data-due]')!;
    expect(due.textContent?.trim()).not.toBe('');
    expect(due.className).toContain('text-destructive');
    expect(within(late).getByTitle('Has notes')).toBeTruthy();
    expect(within(late).getByTitle(/^Reminder /)).toBeTruthy();
    expect(within(late).getByText('calls')).toBeTruthy();
    // The Inbox is never named on a row.
    expect(within(late).queryByText('Inbox')).toBeNull();

    const away = row('Away');
    expect(away.querySelector('[data-due]')).toBeNull();
    expect(within(away).getByTitle('Every week').textContent?.trim()).toBe('week');
    // A reminder already past is not shown.
    expect(within(away).queryByTitle(/^Reminder /)).toBeNull();
    expect(within(away).getByText('Home')).toBeTruthy();
  });

  it('colours a due date today and tomorrow and counts sub-tasks', async () => {
    const { store, root, row } = await setup([
      { title: 'Now', dueDate: TODAY },
      { title: 'Next', dueDate: '2026-03-11' },
    ]);
    const parent = root.tasks.find((t) => t.title === 'Now')!;
    const sub = await store.addTask({ title: 'Step', parentId: parent.id });
    await store.addTask({ title: 'Other step', parentId: parent.id });
    await store.updateTask(sub.id, { completedAt: new Date().toISOString() });
    await root.reload();
    expect(row('Now').querySelector('[data-due]')!.className).toContain('text-primary');
    expect(row('Next').querySelector('[data-due]')!.className).toContain('text-amber');
    expect(within(row('Now')).getByText('1/2')).toBeTruthy();
  });
});

describe('task menu', () => {
  it('schedules and sets the priority through its sub-menus', async () => {
    const { root, row } = await setup([{ title: 'Pay rent', dueDate: TODAY }], { showDate: true });
    const openSub = async (name: string, item: string) => {
      await fireEvent.click(within(row('Pay rent')).getByRole('button', { name: 'Task actions' }));
      const trigger = await screen.findByRole('menuitem', { name });
      trigger.focus();
      await fireEvent.keyDown(trigger, { key: 'ArrowRight' });
      await fireEvent.click(await screen.findByRole('menuitem', { name: item }));
    };

    await openSub('Schedule', 'Next week');
    await vi.waitFor(() => expect(root.tasks[0]!.dueDate).toBe('2026-03-17'));
    await openSub('Schedule', 'No date');
    await vi.waitFor(() => expect(root.tasks[0]!.dueDate).toBeNull());
    await openSub('Priority', 'Priority 2');
    await vi.waitFor(() => expect(root.tasks[0]!.priority).toBe(2));
  }, 20_000);

  it('opens from a right click anywhere on the row, again after closing', async () => {
    const { root, row } = await setup([{ title: 'Call mum' }, { title: 'Water plants' }]);
    const rightClick = async (title: string) => {
      await fireEvent.contextMenu(within(row(title)).getByText(title), {
        clientX: 40,
        clientY: 60,
      });
      return screen.findByRole('menu');
    };

    const menu = await rightClick('Call mum');
    expect(within(menu).getByRole('menuitem', { name: 'Open details' })).toBeTruthy();
    await fireEvent.keyDown(menu, { key: 'Escape' });
    await vi.waitFor(() => expect(screen.queryByRole('menu')).toBeNull());

    // The row the menu came from is the one it acts on.
    const again = await rightClick('Water plants');
    await fireEvent.click(within(again).getByRole('menuitem', { name: 'Open details' }));
    const opened = root.tasks.find((t) => t.title === 'Water plants')!;
    await vi.waitFor(() => expect(root.openTaskId).toBe(opened.id));
  }, 20_000);
});

describe('manual order', () => {
  it('Alt+Arrow moves the focused task and the new order is saved', async () => {
    const { ctx, list, row, store } = await setup([
      { title: 'A', priority: 1 },
      { title: 'B', priority: 2 },
      { title: 'C', priority: 3 },
    ]);
    ctx.order.set('manual');
    await vi.waitFor(() => expect(list.querySelector('[data-grip]')).not.toBeNull());
    // No positions yet: the order falls back to the priorities.
    expect(titles(list)).toEqual(['A', 'B', 'C']);

    const body = row('A').querySelector<HTMLElement>('[data-row-body]')!;
    body.focus();
    await fireEvent.keyDown(body, { key: 'ArrowDown', altKey: true });
    await vi.waitFor(() => expect(titles(list)).toEqual(['B', 'A', 'C']));
    await vi.waitFor(() => expect(document.activeElement?.closest('li')).toBe(row('A')));

    await fireEvent.keyDown(row('C').querySelector('[data-row-body]')!, {
      key: 'ArrowUp',
      altKey: true,
    });
    await vi.waitFor(() => expect(titles(list)).toEqual(['B', 'C', 'A']));
    // Moving the first one further up changes nothing.
    await fireEvent.keyDown(row('B').querySelector('[data-row-body]')!, {
      key: 'ArrowUp',
      altKey: true,
    });
    const saved = (await store.listTasks()).sort((a, b) => a.position! - b.position!);
    expect(saved.map((t) => t.title)).toEqual(['B', 'C', 'A']);
  });

  it('offers no reordering when the container keeps its own order', async () => {
    const { ctx, list, row } = await setup(
      [
        { title: 'A', priority: 1 },
        { title: 'B', priority: 2 },
      ],
      { sorted: false },
    );
    ctx.order.set('manual');
    await fireEvent.keyDown(row('A').querySelector('[data-row-body]')!, {
      key: 'ArrowDown',
      altKey: true,
    });
    expect(list.querySelector('[data-grip]')).toBeNull();
    expect(row('A').getAttribute('draggable')).toBeNull();
    expect(titles(list)).toEqual(['A', 'B']);
  });
});

describe('completion', () => {
  it('waits for the burst, ignores clicks meanwhile, and toggles once', async () => {
    vi.useFakeTimers();
    const { root, ctx, row } = await setup([{ title: 'Pay rent' }]);
    const toggle = vi.spyOn(ctx.actions, 'toggle');
    const check = within(row('Pay rent')).getByRole('button', { name: 'Complete task' });
    await fireEvent.click(check);
    await fireEvent.click(check);
    await vi.advanceTimersByTimeAsync(500);
    expect(toggle).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(30);
    expect(toggle).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
    await vi.waitFor(() => expect(root.tasks[0]!.completedAt).not.toBeNull());
  });
});

describe('selection mode', () => {
  it('rows toggle selection and the toolbar reschedules the selected tasks', async () => {
    const { root, ctx, row } = await setup([
      { title: 'A' },
      { title: 'B' },
      { title: 'C', dueDate: '2026-03-20' },
    ]);
    ctx.selection.start();
    const toolbar = await screen.findByRole('toolbar', { name: 'Bulk actions' });
    expect(within(toolbar).getByRole('button', { name: /Today/ })).toHaveProperty('disabled', true);
    await fireEvent.click(within(row('A')).getByRole('button', { name: /^A$/ }));
    await fireEvent.click(within(row('C')).getByRole('checkbox', { name: 'Select C' }));
    expect(within(toolbar).getByText('2 selected')).toBeTruthy();
    expect(within(row('B')).queryByRole('button', { name: 'Task actions' })).toBeNull();

    await fireEvent.click(within(toolbar).getByRole('button', { name: /Today/ }));
    await vi.waitFor(() => expect(ctx.selection.active).toBe(false));
    const due = Object.fromEntries(root.tasks.map((t) => [t.title, t.dueDate]));
    expect(due.B).toBeNull();
    expect(due.A).toBe(due.C);
    expect(due.A).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });
});
