// The interface's repeat arithmetic against the core's engine: the same rules, due
// days and completion days must give the same next due day, rule and (for timed
// rules) reminder, so the two engines never drift apart.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Task } from '../records';
import { openCore, vantleCmd, type CoreRun } from './core-cmd';
import { completeRepeat, reminderAt } from './repeat';

// Rule, due day (null: none, the completion day is the anchor), completion day.
const CASES: [string, string | null, string][] = [
  ['daily', '2025-03-10', '2025-03-10'],
  ['daily', '2025-03-01', '2025-03-10'],
  ['FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH', '2025-03-03', '2025-03-03'],
  ['FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH', '2025-03-06', '2025-03-06'],
  ['FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR', '2030-01-04', '2030-01-04'],
  ['FREQ=WEEKLY;INTERVAL=3;BYDAY=TU,SU', '2025-06-01', '2025-07-20'],
  ['weekdays', '2025-03-07', '2025-03-07'],
  ['weekdays', '2025-03-07', '2025-03-01'],
  ['FREQ=WEEKLY;BYDAY=SA,SU', '2025-03-09', '2025-03-09'],
  ['monthly', '2025-01-31', '2025-01-31'],
  ['monthly', '2025-02-28', '2025-02-28'],
  ['FREQ=MONTHLY;INTERVAL=5', '2025-10-31', '2026-09-15'],
  ['yearly', '2024-02-29', '2024-02-29'],
  ['FREQ=YEARLY;INTERVAL=4', '2028-02-29', '2028-03-01'],
  ['FREQ=DAILY;COUNT=3', '2025-03-10', '2025-03-10'],
  ['FREQ=DAILY;COUNT=1', '2025-03-12', '2025-03-12'],
  ['FREQ=DAILY;UNTIL=2025-03-12', '2025-03-12', '2025-03-12'],
  ['FREQ=DAILY;UNTIL=2025-03-13', '2025-03-12', '2025-03-12'],
  ['FREQ=DAILY;INTERVAL=7;UNTIL=2025-04-30', '2025-03-12', '2025-05-01'],
  ['biweekly', '2025-03-03', '2025-02-20'],
  ['weekly', null, '2025-03-05'],
  ['FREQ=DAILY;AT=09:00', '2025-03-08', '2025-03-08'],
  ['FREQ=WEEKLY;BYDAY=MO,WE;AT=18:30', '2025-10-29', '2025-11-01'],
  ['FREQ=MONTHLY;COUNT=5;AT=07:15', '2025-01-31', '2025-02-10'],
];

if (!vantleCmd) {
  describe('repeat engine against the core', () => {
    it.skip('needs vantle-cmd: build it (cmake --build build --target vantle-cmd) or set VANTLE_CMD', () =>
      undefined);
  });
} else {
  describe('repeat engine against the core', () => {
    let core: CoreRun;
    beforeAll(() => {
      core = openCore(vantleCmd!);
    });
    afterAll(() => core.close());

    it.each(CASES)('%s due %s completed %s', (rule, due, completed) => {
      const added = core.run('add_task', {
        input: { title: `${rule} ${due}`, recurrence: rule, dueDate: due },
      }) as Task;
      // Local noon of the completion day: the core and this engine both take the
      // completion day from the local date.
      const [y, m, d] = completed.split('-').map(Number) as [number, number, number];
      core.run('update_task', {
        id: added.id,
        patch: { completedAt: new Date(y, m - 1, d, 12).toISOString() },
      });
      const tasks = core.run('list_tasks') as Task[];
      const next = tasks.find((t) => t.seriesId === added.id && !t.completedAt);

      const mine = completeRepeat(rule, due ?? completed, completed);
      expect(next ? { dueDate: next.dueDate, rule: next.recurrence } : undefined).toEqual(mine);
      if (next && mine) {
        expect(next.remindAt).toBe(reminderAt(mine.rule, mine.dueDate) ?? null);
      }
    });
  });
}
