import { describe, expect, it, vi } from 'vitest';
import { addDays, todayKey } from '../../data/model/dates';
import { AppRootState } from '../app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import type { NewTask, Task } from '../../data/records';
import type { ToastButton } from '../../data/feedback';
import type { CaptureSteps } from './capture';
import { STARTER_AFFIRMATIONS } from './growth';
import { rootActions, type RootActions } from './root-actions';
import type { QuickAddRecord } from '../../tasks/quick-add/add';
import { BUILT_IN_TEMPLATES, type TaskTemplate } from '../../data/templates';

const TODAY = todayKey();
const TOMORROW = todayKey(new Date(Date.now() + 86_400_000));
const YESTERDAY = addDays(TODAY, -1);
const noQuickAdd = () => () => undefined;

async function setup(answer = true) {
  const store = new BrowserStore('vantle-test');
  const reported: string[] = [];
  const root = new AppRootState(store, { report: (m) => reported.push(m), url: 'http://x/' });
  const toasts: { text: string; button?: ToastButton | undefined }[] = [];
  const sounds: string[] = [];
  const confetti: number[] = [];
  const asked: string[][] = [];
  let cleared = 0;
  // The capture steps are the quick-add work's; here they add plainly through the wrapper.
  const capture: CaptureSteps = {
    resolveProjectForAdd: async (word) => {
      if (!word) return 'inbox';
      const found = (await store.listProjects()).find((p) => p.name === word);
      return found ? found.id : (await store.addProject(word, '#ef4444')).id;
    },
    addTaskFromQuickAdd: (record) =>
      root.change(() =>
        store.addTask({
          title: record.title,
          description: record.description ?? '',
          priority: record.priority,
          dueDate: record.dueDate,
          labels: record.labels,
        }),
      ),
    parseLine: (line) => {
      const p1 = line.endsWith(' p1');
      return {
        title: p1 ? line.slice(0, -3) : line,
        priority: p1 ? 1 : 4,
        dueDate: null,
        labels: [],
        recurrence: null,
      };
    },
  };
  const actions = rootActions({
    root,
    capture,
    feedback: {
      toast: (text, button) => toasts.push({ text, button }),
      error: (m) => reported.push(m),
      sound: (name) => sounds.push(name),
      confetti: (s) => confetti.push(s),
    },
    confirm: async (...question) => {
      asked.push(question.map(String));
      return answer;
    },
    clearSelection: () => (cleared += 1),
  });
  const start = () => root.start(noQuickAdd);
  const add = (input: NewTask) => store.addTask(input);
  const completeNow = (task: Task) =>
    store.updateTask(task.id, { completedAt: new Date().toISOString() });
  const find = (id: string) => root.tasks.find((t) => t.id === id);
  const undo = async (i = toasts.length - 1) => {
    expect(toasts[i]?.button?.label).toBe('Undo');
    await toasts[i]!.button!.onClick();
  };
  return {
    store,
    root,
    actions,
    reported,
    toasts,
    sounds,
    confetti,
    asked,
    cleared: () => cleared,
    start,
    add,
    completeNow,
    find,
    undo,
  };
}

describe('toggle', () => {
  it('completes a task with its sound and toast, and "Undo" reopens it', async () => {
    const t = await setup();
    const task = await t.add({ title: 'Buy milk' });
    await t.start();
    await t.actions.toggle(task);
    expect(t.find(task.id)?.completedAt).toBeTruthy();
    expect(t.toasts.map((x) => x.text)).toEqual(['Completed “Buy milk”']);
    expect(t.sounds).toEqual(['complete']);
    expect(t.confetti).toEqual([]);
    await t.undo();
    expect((await t.store.getTask(task.id)).completedAt).toBeNull();
    expect(t.find(task.id)?.completedAt).toBeNull();

    // Reopening says nothing.
    await t.actions.toggle({ ...task, completedAt: new Date().toISOString() });
    expect(t.toasts).toHaveLength(1);
  });

  it('schedules the next occurrence of a repeating task', async () => {
    const t = await setup();
    await t.add({ title: 'Other', dueDate: TODAY });
    const task = await t.add({ title: 'Water plants', dueDate: TODAY, recurrence: 'daily' });
    await t.start();
    await t.actions.toggle(task);
    expect(t.toasts.map((x) => x.text)).toEqual(['Completed “Water plants”. Next one scheduled.']);
    const open = t.root.tasks.filter((x) => x.title === 'Water plants' && !x.completedAt);
    expect(open.map((x) => [x.dueDate, x.recurrence])).toEqual([[TOMORROW, 'daily']]);
  });

  it.each([
    {
      name: 'the last task due today shows only the day-done toast, even at the daily target',
      doneBefore: 4,
      due: true,
      parent: false,
      toast: 'Everything for today is done. Enjoy the rest of your day!',
      sound: 'dayDone',
      confetti: [1],
    },
    {
      name: 'the fifth task of the day reaches the default daily goal',
      doneBefore: 4,
      due: false,
      parent: false,
      toast: 'Daily goal reached: 5 tasks done today',
      sound: 'dailyGoal',
      confetti: [0.6],
    },
    {
      name: 'a sub-task never counts toward the daily goal',
      doneBefore: 4,
      due: false,
      parent: true,
      toast: 'Completed “Task”',
      sound: 'subtask',
      confetti: [],
    },
    {
      name: 'below the target it is a plain completion',
      doneBefore: 2,
      due: false,
      parent: false,
      toast: 'Completed “Task”',
      sound: 'complete',
      confetti: [],
    },
  ])('$name', async ({ doneBefore, due, parent, toast, sound, confetti }) => {
    const t = await setup();
    for (let i = 0; i < doneBefore; i++) {
      await t.completeNow(await t.add({ title: `Done ${i}`, dueDate: YESTERDAY }));
    }
    // An open task due later keeps the due count out of the picture where it must be.
    if (!due) await t.add({ title: 'Still due', dueDate: TODAY });
    const owner = parent ? await t.add({ title: 'Parent' }) : undefined;
    const task = await t.add({
      title: 'Task',
      dueDate: due ? TODAY : null,
      parentId: owner?.id ?? null,
    });
    await t.start();
    await t.actions.toggle(task);
    expect(t.toasts.map((x) => x.text)).toEqual([toast]);
    expect(t.toasts[0]?.button?.label).toBe('Undo');
    expect(t.sounds).toEqual([sound]);
    expect(t.confetti).toEqual(confetti);
  });

  it('uses the daily target from the settings in its text', async () => {
    const t = await setup();
    const task = await t.add({ title: 'One' });
    await t.start();
    t.root.settings = { ...t.root.settings, dailyGoal: 1 };
    await t.actions.toggle(task);
    expect(t.toasts.map((x) => x.text)).toEqual(['Daily goal reached: 1 task done today']);
  });

  it('reports a failure and celebrates nothing', async () => {
    const t = await setup();
    const task = await t.add({ title: 'Buy milk', dueDate: TODAY });
    await t.start();
    vi.spyOn(t.store, 'updateTask').mockRejectedValue(new Error('disk full'));
    await t.actions.toggle(task);
    expect(t.reported).toEqual(['Something went wrong: disk full']);
    expect([t.toasts, t.sounds, t.confetti]).toEqual([[], [], []]);
  });
});

describe('failures', () => {
  it.each([
    ['remove', 'deleteTask', (a: RootActions, t: Task) => a.remove(t)],
    ['duplicate', 'addTask', (a: RootActions, t: Task) => a.duplicate(t)],
    ['bulk complete', 'updateTask', (a: RootActions, t: Task) => a.bulk([t.id], 'complete')],
    ['move due tasks', 'updateTask', (a: RootActions) => a.moveDueToTomorrow()],
    ['sample tasks', 'addTask', (a: RootActions) => a.addSampleTasks()],
    [
      'apply template',
      'addTask',
      (a: RootActions) => a.applyTemplate(BUILT_IN_TEMPLATES[0]!, { dueDate: TODAY }),
    ],
    ['new-task dialog', 'addTask', (a: RootActions) => a.addFromDialog({ title: 'X' })],
  ] as const)('%s reports the error and shows no success', async (_name, op, run) => {
    const t = await setup();
    const task = await t.add({ title: 'Due', dueDate: TODAY });
    await t.start();
    vi.spyOn(t.store, op).mockRejectedValue(new Error('boom'));
    await run(t.actions, task);
    expect(t.reported).toEqual(['Something went wrong: boom']);
    expect([t.toasts, t.sounds, t.confetti]).toEqual([[], [], []]);
  });
});

describe('remove, duplicate and sub-tasks', () => {
  it('"Undo" after delete brings the task back with its fields but not its sub-tasks', async () => {
    const t = await setup();
    const project = await t.store.addProject('Home', '#22c55e');
    const section = await t.store.addSection(project.id, 'Kitchen');
    const task = await t.add({
      title: 'Fix the tap',
      description: 'washer is worn',
      priority: 2,
      dueDate: TOMORROW,
      labels: ['diy', 'home'],
      projectId: project.id,
      sectionId: section.id,
      recurrence: 'weekly',
    });
    await t.add({ title: 'Buy washer', parentId: task.id });
    await t.start();
    t.root.openTask(task.id);
    expect(await t.actions.remove(task)).toBe(true);
    expect(t.root.openTaskId).toBeNull();
    expect(t.root.tasks).toEqual([]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Deleted “Fix the tap”']);

    await t.undo();
    const fields = (x: Task) => ({
      title: x.title,
      description: x.description,
      priority: x.priority,
      dueDate: x.dueDate,
      labels: x.labels,
      projectId: x.projectId,
      sectionId: x.sectionId,
      recurrence: x.recurrence,
      parentId: x.parentId,
    });
    expect(t.root.tasks.map(fields)).toEqual([fields(task)]);
  });

  it('brings a deleted sub-task back under its parent', async () => {
    const t = await setup();
    const parent = await t.add({ title: 'Trip' });
    const sub = await t.add({ title: 'Tickets', parentId: parent.id });
    await t.start();
    await t.actions.remove(sub);
    await t.undo();
    expect(t.root.tasks.find((x) => x.title === 'Tickets')?.parentId).toBe(parent.id);
  });

  it('offers no "Undo" for a team task', async () => {
    const t = await setup();
    const team = await t.store.addProject('Team', '#3b82f6');
    await t.store.updateProject(team.id, { workspaceId: 'w1' });
    const task = await t.add({ title: 'Ship it', projectId: team.id });
    await t.start();
    const board = t.root.boardVersion;
    await t.actions.remove(task);
    expect(t.toasts).toEqual([{ text: 'Deleted “Ship it”', button: undefined }]);
    expect(t.root.boardVersion).toBe(board + 1);
  });

  it('duplicates a task with its sub-tasks and opens the copy', async () => {
    const t = await setup();
    const task = await t.add({
      title: 'Pack',
      description: 'for the weekend',
      priority: 3,
      dueDate: TODAY,
      labels: ['travel'],
      recurrence: 'weekly',
    });
    await t.add({ title: 'Socks', parentId: task.id, labels: ['clothes'] });
    await t.start();
    const copy = await t.actions.duplicate(task);
    expect(copy).toMatchObject({
      title: 'Pack (copy)',
      description: 'for the weekend',
      priority: 3,
      dueDate: TODAY,
      labels: ['travel'],
      recurrence: 'weekly',
    });
    expect(t.root.tasks.filter((x) => x.parentId === copy!.id).map((x) => x.labels)).toEqual([
      ['clothes'],
    ]);
    expect(t.root.openTaskId).toBe(copy!.id);
    expect(t.toasts.map((x) => x.text)).toEqual(['Task duplicated']);
  });

  it('adds a sub-task with the plain defaults', async () => {
    const t = await setup();
    const parent = await t.add({ title: 'Trip', priority: 1, dueDate: TODAY, labels: ['x'] });
    await t.start();
    const sub = await t.actions.addSubtask(parent, 'Tickets');
    expect(sub).toMatchObject({ parentId: parent.id, priority: 4, dueDate: null, labels: [] });
    expect(t.toasts).toEqual([]);
  });
});

describe('bulk and moving due tasks', () => {
  it('asks before deleting, and declining changes nothing', async () => {
    const t = await setup(false);
    const a = await t.add({ title: 'A' });
    const b = await t.add({ title: 'B' });
    await t.start();
    expect(await t.actions.bulk([a.id, b.id], 'delete')).toBe(false);
    expect(t.asked).toEqual([['Delete 2 tasks?', "This can't be undone.", 'Delete', 'true']]);
    expect(t.root.tasks).toHaveLength(2);
    expect(t.toasts).toEqual([]);
  });

  it.each([
    { kind: 'delete', n: 2, toast: 'Deleted 2 tasks', sounds: [] },
    { kind: 'complete', n: 2, toast: 'Completed 2 tasks', sounds: ['goal'] },
    { kind: 'complete', n: 1, toast: 'Completed 1 task', sounds: ['complete'] },
    { kind: 'tomorrow', n: 1, toast: 'Updated 1 task', sounds: [] },
  ] as const)('$kind on $n', async ({ kind, n, toast, sounds }) => {
    const t = await setup();
    const ids = [];
    for (let i = 0; i < n; i++) ids.push((await t.add({ title: `T${i}` })).id);
    await t.start();
    expect(await t.actions.bulk(ids, kind)).toBe(true);
    expect(t.toasts.map((x) => x.text)).toEqual([toast]);
    expect(t.sounds).toEqual(sounds);
    expect(t.cleared()).toBe(1);
    if (kind === 'delete') expect(t.root.tasks).toEqual([]);
    if (kind === 'complete') expect(t.root.tasks.every((x) => x.completedAt)).toBe(true);
    if (kind === 'tomorrow') expect(t.root.tasks[0]?.dueDate).toBe(TOMORROW);
  });

  it('moves due tasks to tomorrow and "Undo" puts each old day back', async () => {
    const t = await setup();
    const late = await t.add({ title: 'Late', dueDate: addDays(TODAY, -3) });
    const now = await t.add({ title: 'Now', dueDate: TODAY });
    const later = await t.add({ title: 'Later', dueDate: addDays(TODAY, 5) });
    const done = await t.add({ title: 'Done', dueDate: TODAY });
    await t.completeNow(done);
    await t.start();
    await t.actions.moveDueToTomorrow();
    const days = () => [late, now, later, done].map((x) => t.find(x.id)?.dueDate);
    expect(days()).toEqual([TOMORROW, TOMORROW, addDays(TODAY, 5), TODAY]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Moved 2 tasks to tomorrow']);
    await t.undo();
    expect(days()).toEqual([addDays(TODAY, -3), TODAY, addDays(TODAY, 5), TODAY]);
  });

  it('moves only overdue tasks to today', async () => {
    const t = await setup();
    const late = await t.add({ title: 'Late', dueDate: YESTERDAY });
    const now = await t.add({ title: 'Now', dueDate: TODAY });
    await t.start();
    await t.actions.moveOverdueToToday();
    expect([t.find(late.id)?.dueDate, t.find(now.id)?.dueDate]).toEqual([TODAY, TODAY]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Moved 1 task to today']);
  });
});

describe('adding in numbers', () => {
  it('adds the four sample tasks', async () => {
    const t = await setup();
    await t.start();
    await t.actions.addSampleTasks();
    const rows = t.root.tasks
      .map((x) => [x.title, x.dueDate, x.priority, x.labels, x.description])
      .sort();
    expect(rows).toEqual(
      [
        ['Create a project from the sidebar', null, 4, [], ''],
        ['Open me to add sub-tasks, notes and a repeat', TODAY, 2, ['tips'], ''],
        ['Plan your week in the Plan view (press 3)', TOMORROW, 4, ['tips'], ''],
        ['Try adding a task: press Q and type “Call mom tomorrow p1”', TODAY, 1, [], ''],
      ].sort(),
    );
    expect(t.toasts.map((x) => x.text)).toEqual(['Added 4 sample tasks. Delete them any time.']);
  });

  it('adds a brain dump line by line and counts what was added', async () => {
    const t = await setup();
    await t.start();
    const line = (title: string): QuickAddRecord => ({
      title,
      priority: 4,
      project: null,
      labels: [],
      dueDate: null,
      recurrence: null,
      remindAt: null,
      type: null,
      description: 'ignored',
    });
    expect(await t.actions.brainDump([line('Milk'), line('Eggs')])).toBe(2);
    expect(t.root.tasks.map((x) => [x.title, x.description])).toEqual([
      ['Milk', ''],
      ['Eggs', ''],
    ]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Added 2 tasks']);
  });

  it('adds a task from the dialog with its toast and opens it when asked', async () => {
    const t = await setup();
    await t.start();
    const task = await t.actions.addFromDialog({ title: 'Call the bank', priority: 1 }, true);
    expect(t.toasts.map((x) => x.text)).toEqual(['Added “Call the bank”']);
    expect(t.root.openTaskId).toBe(task?.id);
  });
});

describe('manual order', () => {
  it('applies new positions at once and stores them', async () => {
    const t = await setup();
    const a = await t.add({ title: 'A' });
    const b = await t.add({ title: 'B' });
    await t.store.updateTask(a.id, { position: 1024 });
    await t.store.updateTask(b.id, { position: 2048 });
    await t.start();
    const pending = t.actions.move(t.root.tasks, b.id, 0);
    expect(t.find(b.id)?.position).toBe(0);
    await pending;
    expect((await t.store.getTask(b.id)).position).toBe(0);
  });
});

describe('templates', () => {
  it('applies a built-in template with its sub-tasks; "Undo" removes it', async () => {
    const t = await setup();
    await t.start();
    const bills = BUILT_IN_TEMPLATES.find((x) => x.id === 'tpl-bills')!;
    const task = await t.actions.applyTemplate(bills, { dueDate: TODAY });
    expect(task).toMatchObject({
      title: 'Pay the monthly bills',
      priority: 2,
      labels: ['bills'],
      dueDate: TODAY,
      projectId: 'inbox',
    });
    expect(t.root.tasks.filter((x) => x.parentId === task!.id).map((x) => x.title)).toEqual(
      bills.subtasks,
    );
    expect(t.toasts.map((x) => x.text)).toEqual(['Added “Pay the monthly bills” with 5 sub-tasks']);
    await t.undo();
    expect(t.root.tasks).toEqual([]);
  });

  it('resolves a template project by name and leaves out " with …" without sub-tasks', async () => {
    const t = await setup();
    await t.start();
    const template: TaskTemplate = {
      id: 'tpl-x',
      name: 'X',
      title: 'X',
      project: 'Garden',
      subtasks: [],
    };
    const task = await t.actions.applyTemplate(template);
    expect(t.root.projects.find((p) => p.id === task?.projectId)?.name).toBe('Garden');
    expect(t.toasts.map((x) => x.text)).toEqual(['Added “X”']);
  });

  it('saves a task as a template, newest first, keeping at most 50', async () => {
    const t = await setup();
    const home = await t.store.addProject('Home', '#22c55e');
    const task = await t.add({
      title: '  Clean up  ',
      description: 'weekly',
      priority: 2,
      labels: ['chores'],
      projectId: home.id,
    });
    await t.add({ title: 'Kitchen', parentId: task.id });
    await t.start();
    const old = Array.from({ length: 50 }, (_, i) => ({
      id: `tpl-old-${i}`,
      name: `Old ${i}`,
      title: `Old ${i}`,
      subtasks: [],
    }));
    t.root.settings = { ...t.root.settings, taskTemplates: old };
    const saved = await t.actions.saveAsTemplate(task);
    expect(saved).toMatchObject({
      name: 'Clean up',
      title: '  Clean up  ',
      description: 'weekly',
      priority: 2,
      labels: ['chores'],
      project: 'Home',
      subtasks: ['Kitchen'],
    });
    expect(saved?.id).toMatch(/^tpl-[0-9a-f-]{36}$/);
    const list = (await t.store.getSettings()).taskTemplates as TaskTemplate[];
    expect(list).toHaveLength(50);
    expect(list[0]?.id).toBe(saved?.id);
    expect(list.at(-1)?.id).toBe('tpl-old-48');
    expect(t.toasts.map((x) => x.text)).toEqual([
      "Saved “  Clean up  ” as a template. Use it from the composer's Template chip.",
    ]);
    // An Inbox task keeps no project name.
    const loose = await t.actions.saveAsTemplate((await t.add({ title: 'Loose' })) as Task);
    expect(loose?.project).toBeNull();
    expect(loose).not.toHaveProperty('labels');
  });

  it('hides a built-in template once and removes a saved one', async () => {
    const t = await setup();
    await t.start();
    const mine: TaskTemplate = { id: 'tpl-mine', name: 'Mine', title: 'Mine', subtasks: [] };
    t.root.settings = { ...t.root.settings, taskTemplates: [mine] };
    expect(t.actions.templates.map((x) => x.id)).toEqual([
      'tpl-mine',
      'tpl-bills',
      'tpl-trip',
      'tpl-review',
      'tpl-meeting',
    ]);
    await t.actions.deleteTemplate('tpl-trip');
    const save = vi.spyOn(t.store, 'saveSettings');
    await t.actions.deleteTemplate('tpl-trip');
    expect(save).not.toHaveBeenCalled();
    await t.actions.deleteTemplate('tpl-mine');
    expect(await t.store.getSettings()).toMatchObject({
      hiddenTemplates: ['tpl-trip'],
      taskTemplates: [],
    });
    expect(t.actions.templates.map((x) => x.id)).toEqual([
      'tpl-bills',
      'tpl-review',
      'tpl-meeting',
    ]);

    t.root.site = { features: { templates: false } };
    expect(t.actions.templates).toEqual([]);
  });

  it('shows no success toast when the settings cannot be saved', async () => {
    const t = await setup();
    const task = await t.add({ title: 'A' });
    await t.start();
    vi.spyOn(t.store, 'saveSettings').mockRejectedValue(new Error('quota'));
    expect(await t.actions.saveAsTemplate(task)).toBeUndefined();
    expect(t.toasts).toEqual([]);
    expect(t.reported).toEqual(["Couldn't save settings: quota"]);
  });
});

describe('projects', () => {
  it('archives with "Undo" that restores, and restores with its own toast', async () => {
    const t = await setup();
    const project = await t.store.addProject('Garden', '#22c55e');
    await t.start();
    await t.actions.updateProject(project, { archived: true });
    expect(t.root.projects.map((p) => p.name)).toEqual(['Inbox']);
    expect(t.root.archivedProjects.map((p) => p.name)).toEqual(['Garden']);
    expect(t.toasts.map((x) => x.text)).toEqual(['Archived “Garden”']);
    await t.undo();
    await vi.waitFor(() => expect(t.root.archivedProjects).toEqual([]));
    expect(t.root.projects.map((p) => p.name)).toEqual(['Inbox', 'Garden']);
    expect(t.toasts.map((x) => x.text)).toEqual(['Archived “Garden”', 'Restored “Garden”']);
  });

  it('reports a key the server refused with the field message', async () => {
    const t = await setup();
    const project = await t.store.addProject('App', '#22c55e');
    await t.start();
    const refusal = Object.assign(new Error('Invalid input'), {
      fields: { key: 'That key is taken' },
    });
    const update = vi.spyOn(t.store, 'updateProject').mockRejectedValueOnce(refusal);
    await t.actions.updateProject(project, { key: 'APP' });
    update.mockRejectedValueOnce(new Error('offline'));
    await t.actions.updateProject(project, { key: 'APP' });
    expect(t.reported).toEqual(['That key is taken', "Couldn't change the key: offline"]);
    update.mockRestore();
    await t.actions.updateProject(project, { key: 'APP' });
    expect(t.toasts.map((x) => x.text)).toEqual([
      'Key changed to APP. Issues are now APP-1, APP-2…',
    ]);
  });

  it('asks before deleting a project with its tasks', async () => {
    const t = await setup();
    const project = await t.store.addProject('Garden', '#22c55e');
    await t.add({ title: 'Dig', projectId: project.id });
    await t.start();
    expect(await t.actions.deleteProject(project, { open: true })).toBe(true);
    expect(t.asked).toEqual([
      [
        'Delete “Garden”?',
        "Every task in it is deleted too. This can't be undone.",
        'Delete project',
        'true',
      ],
    ]);
    expect(t.root.tasks).toEqual([]);
    expect(t.root.view).toBe('projects');
    expect(t.toasts.map((x) => x.text)).toEqual(['Deleted “Garden”']);
  });

  it('creates a project from a template with its sections and tasks', async () => {
    const t = await setup();
    await t.start();
    const project = await t.actions.createProject('Move house', '#f97316', {
      tasks: ['Book the van p1'],
      sections: [{ name: 'Packing', tasks: ['Boxes', 'Tape'] }],
    });
    const section = t.root.sections.find((s) => s.projectId === project?.id);
    expect(section?.name).toBe('Packing');
    expect(
      t.root.tasks.map((x) => [x.title, x.priority, x.sectionId, x.projectId === project?.id]),
    ).toEqual([
      ['Book the van', 1, null, true],
      ['Boxes', 4, section?.id, true],
      ['Tape', 4, section?.id, true],
    ]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Created “Move house”']);
  });
});

describe('daily goals', () => {
  it('celebrates a goal that reaches its target and keeps the count', async () => {
    const t = await setup();
    const goal = await t.store.addGoal!({ title: 'Water', kind: 'count', target: 2 });
    await t.start();
    await t.actions.setGoalCount(goal.id, TODAY, 1);
    expect([t.sounds, t.confetti]).toEqual([[], []]);
    await t.actions.setGoalCount(goal.id, TODAY, 2);
    expect([t.sounds, t.confetti]).toEqual([['goal'], [0.4]]);
    expect((await t.store.listGoals!()).checks).toEqual([
      { goalId: goal.id, day: TODAY, count: 2 },
    ]);
    // Going past the target again celebrates nothing more.
    await t.actions.setGoalCount(goal.id, TODAY, 3);
    expect(t.sounds).toEqual(['goal']);
    expect(t.toasts).toEqual([]);
  });

  it('a perfect day needs at least two goals due that day, all done', async () => {
    const t = await setup();
    const a = await t.store.addGoal!({ title: 'Read' });
    const b = await t.store.addGoal!({ title: 'Walk' });
    await t.start();
    await t.actions.setGoalCount(a.id, TODAY, 1);
    await t.actions.setGoalCount(b.id, TODAY, 1);
    expect(t.sounds).toEqual(['goal', 'dayDone']);
    expect(t.confetti).toEqual([0.4, 1]);
    expect(t.toasts.map((x) => x.text)).toEqual([
      'Every daily goal done today. That’s a perfect day!',
    ]);
  });

  it('puts the goal book back and says so when saving fails', async () => {
    const t = await setup();
    const goal = await t.store.addGoal!({ title: 'Read' });
    await t.start();
    vi.spyOn(t.store, 'setGoalCheck').mockRejectedValue(new Error('boom'));
    const pending = t.actions.setGoalCount(goal.id, TODAY, 1);
    expect(t.root.goalBook.checks).toHaveLength(1);
    expect(await pending).toBe(false);
    expect(t.root.goalBook.checks).toEqual([]);
    expect(t.reported).toEqual(["Couldn't save that: boom"]);
    expect([t.sounds, t.confetti]).toEqual([[], []]);
  });
});

describe('notes', () => {
  it('removes a list item with "Undo" that adds it back', async () => {
    const t = await setup();
    const list = await t.store.addNote!({ kind: 'list', title: 'Books' });
    const item = await t.store.addNote!({
      kind: 'item',
      parentId: list.id,
      title: 'Dune',
      body: 'again',
      area: 'fun',
      targetDate: TOMORROW,
      achievedOn: TODAY,
    });
    await t.start();
    await t.actions.deleteListItem(item);
    expect(t.root.notes.map((n) => n.title)).toEqual(['Books']);
    expect(t.toasts.map((x) => x.text)).toEqual(['Removed “Dune”']);
    await t.undo();
    expect(t.root.notes.find((n) => n.kind === 'item')).toMatchObject({
      parentId: list.id,
      title: 'Dune',
      body: 'again',
      area: 'fun',
      targetDate: TOMORROW,
      achievedOn: TODAY,
    });
  });

  it('asks before deleting a list, naming its items', async () => {
    const t = await setup();
    const list = await t.store.addNote!({ kind: 'list', title: 'Books' });
    await t.store.addNote!({ kind: 'item', parentId: list.id, title: 'Dune' });
    const empty = await t.store.addNote!({ kind: 'list', title: 'Films' });
    await t.start();
    const close = vi.fn();
    await t.actions.deleteList(list, close);
    await t.actions.deleteList(empty);
    expect(t.asked.map((q) => q[1])).toEqual([
      'Its 1 item go too. To keep them out of sight instead, archive the list.',
      'To keep it out of sight instead, archive it.',
    ]);
    expect(close).toHaveBeenCalledOnce();
    expect(t.root.notes).toEqual([]);
  });

  it('deletes an affirmation without asking and "Undo" adds it again', async () => {
    const t = await setup();
    const note = await t.store.addNote!({ kind: 'affirmation', title: 'I am calm.' });
    const dream = await t.store.addNote!({ kind: 'dream', title: 'Sail' });
    await t.start();
    await t.actions.deleteNote(note);
    expect(t.asked).toEqual([]);
    await t.undo();
    await t.actions.deleteNote(dream);
    expect(t.asked).toEqual([
      ['Delete this dream?', 'Archive it instead to keep it out of sight.', 'Delete dream', 'true'],
    ]);
    expect(t.root.notes.map((n) => [n.kind, n.title])).toEqual([['affirmation', 'I am calm.']]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Affirmation deleted']);
  });

  it('celebrates a dream that comes true, once it is saved', async () => {
    const t = await setup();
    const dream = await t.store.addNote!({ kind: 'dream', title: 'Sail' });
    await t.start();
    await t.actions.updateNote(dream, { achievedOn: TODAY });
    await t.actions.updateNote({ ...dream, achievedOn: TODAY }, { achievedOn: TODAY });
    expect([t.sounds, t.confetti]).toEqual([['dream'], [1]]);
  });

  it('keeps one gratitude note per day and seeds affirmations only once', async () => {
    const t = await setup();
    await t.start();
    await t.actions.saveGratitude(TODAY, ['', '']);
    expect(t.root.notes).toEqual([]);
    await t.actions.saveGratitude(TODAY, ['Sun', 'Tea']);
    await t.actions.saveGratitude(TODAY, ['Sun', 'Tea', 'Friends']);
    expect(t.root.notes.map((n) => [n.kind, n.day, n.body])).toEqual([
      ['gratitude', TODAY, 'Sun\nTea\nFriends'],
    ]);

    await t.actions.seedAffirmations();
    await t.actions.seedAffirmations();
    const affirmations = t.root.notes.filter((n) => n.kind === 'affirmation');
    expect(affirmations.map((n) => n.title)).toEqual(STARTER_AFFIRMATIONS);
  });

  it('keeps the top three only for the day they were picked', async () => {
    const t = await setup();
    await t.start();
    await t.actions.setTop3(['a', 'b']);
    expect(t.actions.top3).toEqual(['a', 'b']);
    t.root.settings = { ...t.root.settings, top3: { day: YESTERDAY, ids: ['a'] } };
    expect(t.actions.top3).toEqual([]);
  });
});
