import { describe, expect, it } from 'vitest';
import { createAppContext } from '../../app/create-app-context';
import { AppRootState } from '../../app/app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import { todayClock } from '../../data/today-clock.svelte';
import { UiState } from '../../data/ui-state.svelte';
import { goTo, quickAdd, runAction, runPaletteCommand, runShortcut } from './commands';
import { assignKey } from './keyboard';

async function setup() {
  const store = new BrowserStore(`vantle-nav-${Math.random()}`);
  const root = new AppRootState(store, { report: () => undefined, url: 'http://127.0.0.1/' });
  const ui = new UiState();
  const ctx = createAppContext(root, todayClock, new ConfirmState(), new Set(), {}, ui);
  let shellHandler: (() => void) | undefined;
  const stop = await root.start(
    (handler) => {
      shellHandler = handler;
      return () => (shellHandler = undefined);
    },
    () => quickAdd(ctx),
  );
  const task = await store.addTask({ title: 'Pay rent', labels: ['home'] });
  await root.reload();
  return { root, ui, ctx, task, stop, shell: () => shellHandler?.() };
}

describe('quick add', () => {
  it('from the shell: clears the search, closes the panel and the palette, shows My day and asks for the composer', async () => {
    const { root, ui, ctx, task, stop, shell } = await setup();
    root.go('plan');
    root.openTaskId = task.id;
    root.setSearch('rent');
    ui.paletteOpen = true;
    shell();
    expect([root.view, root.searchQuery, root.openTaskId, ui.paletteOpen]).toEqual([
      'home',
      '',
      null,
      false,
    ]);
    expect(ui.composerRequest).toBe(1);
    // The add key runs the same step.
    runShortcut(ctx, 'add');
    expect(ui.composerRequest).toBe(2);
    // Once the frame stops, the shell's event reaches nothing.
    stop();
    shell();
    expect(ui.composerRequest).toBe(2);
  });
});

describe('palette and shortcut commands', () => {
  it('going to a view closes the palette and the task panel and clears the search', async () => {
    const { root, ui, ctx, task } = await setup();
    ui.paletteOpen = true;
    root.openTaskId = task.id;
    root.setSearch('x');
    goTo(ctx, 'inbox');
    expect([root.view, ui.paletteOpen, root.openTaskId, root.searchQuery]).toEqual([
      'inbox',
      false,
      null,
      '',
    ]);
  });

  it('runs the actions on the interface state and the settings', async () => {
    const { root, ui, ctx } = await setup();
    runAction(ctx, 'new-task-details');
    expect(ui.newTask).toEqual({ projectId: null });
    runAction(ctx, 'new-project');
    expect(ui.newProject).toEqual({ where: 'personal' });
    runAction(ctx, 'month');
    expect([ui.planMode, root.view]).toEqual(['month', 'plan']);
    runAction(ctx, 'new-filter');
    expect(root.view).toBe('filters');
    runAction(ctx, 'matrix');
    expect(root.view).toBe('matrix');
    runAction(ctx, 'review');
    expect(root.view).toBe('review');
    runAction(ctx, 'density');
    expect(root.settings.density).toBe('compact');
    runAction(ctx, 'theme');
    expect(root.settings.theme).toBe('light');
    runAction(ctx, 'brain-dump');
    expect(ui.brainDumpOpen).toBe(true);
    runAction(ctx, 'shortcuts');
    expect(ui.shortcutsOpen).toBe(true);
    runAction(ctx, 'whats-new');
    expect(ui.whatsNew).toEqual({ title: 'What’s new' });
    runAction(ctx, 'select');
    expect(ctx.selection.active).toBe(true);
    // The select key toggles, so a second press ends selection mode.
    runShortcut(ctx, 'select');
    expect(ctx.selection.active).toBe(false);
  });

  it('opens a project, a task or the search from palette entries', async () => {
    const { root, ctx, task } = await setup();
    runPaletteCommand(ctx, { kind: 'project', id: 'inbox' });
    expect([root.view, root.projectId]).toEqual(['project', 'inbox']);
    runPaletteCommand(ctx, { kind: 'task', id: task.id });
    expect(root.openTaskId).toBe(task.id);
    runPaletteCommand(ctx, { kind: 'search', query: 'rent' });
    expect([root.searchQuery, root.openTaskId, root.matches.map((t) => t.title)]).toEqual([
      'rent',
      null,
      ['Pay rent'],
    ]);
  });
});

describe('changing a key in the settings card', () => {
  const LISTED = [
    'add',
    'search',
    'select',
    'help',
    'home',
    'inbox',
    'plan',
    'projects',
    'settings',
  ];
  const key = (
    k: string,
    mods: { ctrlKey?: boolean; altKey?: boolean; metaKey?: boolean } = {},
  ) => ({
    key: k,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    ...mods,
  });

  it.each([
    ['Escape cancels', key('Escape'), undefined, { kind: 'cancel' }],
    [
      'a named key is refused',
      key('Enter'),
      undefined,
      { kind: 'error', message: 'Use a single letter, number or symbol.' },
    ],
    [
      'a blank is refused',
      key(' '),
      undefined,
      { kind: 'error', message: 'Use a single letter, number or symbol.' },
    ],
    [
      'Ctrl with a letter is refused',
      key('a', { ctrlKey: true }),
      undefined,
      { kind: 'error', message: 'Use a single letter, number or symbol.' },
    ],
    [
      'a key in use names its action',
      key('X'),
      undefined,
      { kind: 'error', message: 'X is already used for “Select tasks”.' },
    ],
    [
      'a free key is stored lower-cased',
      key('A'),
      undefined,
      { kind: 'set', shortcuts: { add: 'a' } },
    ],
    [
      'going back to the default drops the override',
      key('q'),
      { add: 'a' },
      { kind: 'set', shortcuts: {} },
    ],
    // Boards is not in this build, so its "4" is free to take.
    [
      'a key of an absent view is free',
      key('4'),
      undefined,
      { kind: 'set', shortcuts: { add: '4' } },
    ],
  ])('%s', (_name, press, shortcuts, expected) => {
    expect(assignKey('add', press, shortcuts, LISTED)).toEqual(expected);
  });
});
