import { describe, expect, it, vi } from 'vitest';
import { addDays } from '../../data/model/dates';
import { setup, TODAY, TOMORROW, YESTERDAY } from './test-actions';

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

  it.each([
    ['tomorrow', 'updateTask'],
    ['delete', 'deleteTask'],
  ] as const)(
    'a failed %s reports one error for the whole set and still ends the selection',
    async (kind, op) => {
      const t = await setup();
      const ids = [];
      for (const title of ['A', 'B', 'C']) ids.push((await t.add({ title })).id);
      await t.start();
      vi.spyOn(t.store, op).mockRejectedValue(new Error('disk full'));
      expect(await t.actions.bulk(ids, kind)).toBe(false);
      expect(t.reported).toEqual(['Something went wrong: disk full']);
      expect([t.toasts, t.sounds]).toEqual([[], []]);
      expect(t.cleared()).toBe(1);
    },
  );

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

  it('moves just the given tasks to a day and "Undo" puts each old day back', async () => {
    const t = await setup();
    const a = await t.add({ title: 'A', dueDate: addDays(TODAY, -4) });
    const b = await t.add({ title: 'B', dueDate: YESTERDAY });
    const other = await t.add({ title: 'Other', dueDate: YESTERDAY });
    await t.start();
    const monday = addDays(TODAY, 3);
    await t.actions.moveTasks([t.find(a.id)!, t.find(b.id)!], monday, 'Monday');
    const days = () => [a, b, other].map((x) => t.find(x.id)?.dueDate);
    expect(days()).toEqual([monday, monday, YESTERDAY]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Moved 2 tasks to Monday']);
    await t.undo();
    expect(days()).toEqual([addDays(TODAY, -4), YESTERDAY, YESTERDAY]);
  });
});
