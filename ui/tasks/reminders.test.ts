import { describe, expect, it } from 'vitest';
import { taskReminders } from './reminders';
import { makeTask } from '../data/model/test-records';

const NOW = new Date('2026-03-05T14:00:00.000Z');
const ago = (ms: number) => new Date(NOW.getTime() - ms).toISOString();
const MIN = 60_000;
const HOUR = 60 * MIN;

describe('taskReminders', () => {
  it.each([
    ['10 minutes ago (missed while closed)', ago(10 * MIN), null, {}, true],
    ['exactly now', ago(0), null, {}, true],
    ['just under a day late', ago(24 * HOUR - 1), null, {}, true],
    ['a day late', ago(24 * HOUR), null, {}, false],
    ['25 hours late', ago(25 * HOUR), null, {}, false],
    ['a minute ahead', ago(-MIN), null, {}, false],
    ['completed', ago(MIN), '2026-03-05T13:00:00.000Z', {}, false],
    ['already shown at this time', ago(MIN), null, { r: ago(MIN) }, false],
    ['shown before, then moved later', ago(MIN), null, { r: ago(2 * HOUR) }, true],
    ['an unreadable time', 'soon', null, {}, false],
  ])('%s', (_, remindAt, completedAt, before: Record<string, string>, announced) => {
    const task = makeTask({ id: 'r', title: 'Call the bank', remindAt, completedAt });
    const { alerts, reminded } = taskReminders([task], before, NOW);
    expect(alerts).toEqual(
      announced ? [{ title: 'Reminder', body: 'Call the bank', taskId: 'r' }] : [],
    );
    // Only an announced reminder is recorded; one missed by a day stays unrecorded.
    expect(reminded).toEqual(announced ? { ...before, r: remindAt } : before);
  });

  it('announces each due task once and keeps the other records', () => {
    const tasks = [
      makeTask({ id: 'a', remindAt: ago(MIN) }),
      makeTask({ id: 'b', remindAt: null }),
      makeTask({ id: 'c', remindAt: ago(2 * MIN), parentId: 'a' }),
    ];
    const first = taskReminders(tasks, { gone: 'x' }, NOW);
    expect(first.alerts.map((a) => a.taskId)).toEqual(['a', 'c']);
    expect(first.reminded).toEqual({ gone: 'x', a: ago(MIN), c: ago(2 * MIN) });
    const later = new Date(NOW.getTime() + 30_000);
    expect(taskReminders(tasks, first.reminded, later).alerts).toEqual([]);
  });
});
