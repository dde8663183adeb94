import { describe, expect, it, vi } from 'vitest';
import type { Task } from '../../data/records';
import type { QuickAddRecord } from '../../tasks/quick-add/add';
import { setup, TODAY, TOMORROW, YESTERDAY } from './test-actions';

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
    expect((await t.store.lookup.task(task.id)).completedAt).toBeNull();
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

  it('"Undo" takes back the next occurrence, unless someone changed it since', async () => {
    const t = await setup();
    const task = await t.add({ title: 'Water plants', dueDate: TODAY, recurrence: 'daily' });
    await t.start();
    const plants = () => t.root.tasks.filter((x) => x.title.startsWith('Water'));

    await t.actions.toggle(task);
    expect(plants()).toHaveLength(2);
    await t.undo();
    expect(plants().map((x) => [x.id, x.completedAt])).toEqual([[task.id, null]]);

    await t.actions.toggle(t.find(task.id)!);
    const next = plants().find((x) => !x.completedAt)!;
    // A minute on, someone renames the next occurrence before pressing "Undo".
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      vi.setSystemTime(Date.now() + 60_000);
      await t.actions.update(next, { title: 'Water the ferns' });
    } finally {
      vi.useRealTimers();
    }
    await t.undo();
    expect(plants().map((x) => [x.id, x.title, x.completedAt])).toEqual(
      expect.arrayContaining([
        [task.id, 'Water plants', null],
        [next.id, 'Water the ferns', null],
      ]),
    );
    expect(plants()).toHaveLength(2);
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

describe('remove, duplicate and sub-tasks', () => {
  it('"Undo" after delete brings the task back with its fields but not its sub-tasks', async () => {
    const t = await setup();
    const project = await t.store.addProject('Home', '#22c55e');
    const section = await t.store.sections.add(project.id, 'Kitchen');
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
    expect((await t.store.lookup.task(b.id)).position).toBe(0);
  });
});

describe('top three', () => {
  it('keeps the top three only for the day they were picked', async () => {
    const t = await setup();
    await t.start();
    await t.actions.setTop3(['a', 'b']);
    expect(t.actions.top3).toEqual(['a', 'b']);
    t.root.settings = { ...t.root.settings, top3: { day: YESTERDAY, ids: ['a'] } };
    expect(t.actions.top3).toEqual([]);
  });
});
