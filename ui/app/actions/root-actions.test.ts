import { describe, expect, it, vi } from 'vitest';
import type { Task } from '../../data/records';
import { BUILT_IN_TEMPLATES } from '../../data/templates';
import type { RootActions } from './root-actions';
import { setup, TODAY } from './test-actions';

describe('failures', () => {
  it.each([
    ['remove', 'deleteTask', (a: RootActions, t: Task) => a.remove(t)],
    ['duplicate', 'addTask', (a: RootActions, t: Task) => a.duplicate(t)],
    ['bulk complete', 'updateTask', (a: RootActions, t: Task) => a.bulk([t.id], 'complete')],
    ['move due tasks', 'updateTask', (a: RootActions) => a.moveDueToTomorrow()],
    [
      'move given tasks',
      'updateTask',
      (a: RootActions, t: Task) => a.moveTasks([t], TODAY, 'today'),
    ],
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
