// The interface's repeat arithmetic against the core's engine: the same rules, due
// days and completion days must give the same next due day, rule and (for timed
// rules) reminder, so the two engines never drift apart.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Task } from '../records';
import { openCore, vantleCmd, type CoreRun } from './core-cmd';
import { completeRepeat, reminderAt, shiftReminder } from './repeat';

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

// Reminders carried over a change of the clocks: zone, rule, due day (also the completion
// day), the old reminder's local time on the due day, and the next reminder in UTC. A
// reminder keeps its local time of day; a time the clocks skip is read with the offset
// from before the change (it lands as far past the change as it was into the gap), and a
// time they show twice is the first of the two.
const DST_CASES: [string, string, string, string, string][] = [
  ['America/New_York', 'daily', '2025-03-08', '09:00', '2025-03-09T13:00:00.000Z'],
  ['America/New_York', 'daily', '2025-03-08', '02:30', '2025-03-09T07:30:00.000Z'],
  ['America/New_York', 'weekly', '2025-10-26', '01:30', '2025-11-02T05:30:00.000Z'],
  ['America/New_York', 'monthly', '2025-10-15', '09:00', '2025-11-15T14:00:00.000Z'],
  ['America/New_York', 'FREQ=WEEKLY;AT=08:15', '2025-03-03', '07:00', '2025-03-10T12:15:00.000Z'],
  ['Europe/Berlin', 'daily', '2025-03-29', '09:00', '2025-03-30T07:00:00.000Z'],
  ['Europe/Berlin', 'daily', '2025-03-29', '02:30', '2025-03-30T01:30:00.000Z'],
  ['Europe/Berlin', 'daily', '2025-10-25', '02:30', '2025-10-26T00:30:00.000Z'],
  ['Europe/Berlin', 'weekly', '2025-10-20', '18:00', '2025-10-27T17:00:00.000Z'],
  ['Europe/Berlin', 'FREQ=DAILY;AT=02:30', '2025-10-25', '09:00', '2025-10-26T00:30:00.000Z'],
  ['Australia/Lord_Howe', 'daily', '2025-10-04', '09:00', '2025-10-04T22:00:00.000Z'],
  ['Australia/Lord_Howe', 'daily', '2025-10-04', '02:15', '2025-10-04T15:45:00.000Z'],
  ['Australia/Lord_Howe', 'daily', '2025-04-05', '01:45', '2025-04-05T14:45:00.000Z'],
  ['Australia/Lord_Howe', 'biweekly', '2025-03-30', '20:00', '2025-04-13T09:30:00.000Z'],
  ['Pacific/Auckland', 'daily', '2025-09-27', '09:00', '2025-09-27T20:00:00.000Z'],
  ['Pacific/Auckland', 'daily', '2025-09-27', '02:30', '2025-09-27T14:30:00.000Z'],
  ['Pacific/Auckland', 'daily', '2025-04-05', '02:30', '2025-04-05T13:30:00.000Z'],
  ['Pacific/Auckland', 'FREQ=WEEKLY;BYDAY=SU', '2025-03-30', '07:45', '2025-04-05T19:45:00.000Z'],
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

  describe('reminders across daylight-saving changes against the core', () => {
    let core: CoreRun;
    const savedZone = process.env['TZ'];
    beforeAll(() => {
      core = openCore(vantleCmd!);
    });
    afterAll(() => {
      core.close();
      if (savedZone === undefined) delete process.env['TZ'];
      else process.env['TZ'] = savedZone;
    });

    it.each(DST_CASES)('%s: %s due %s reminded at %s', (zone, rule, due, time, expected) => {
      // The core inherits the zone through its environment; this process reads it at once.
      process.env['TZ'] = zone;
      const [y, m, d] = due.split('-').map(Number) as [number, number, number];
      const [hh, mm] = time.split(':').map(Number) as [number, number];
      const remindAt = new Date(y, m - 1, d, hh, mm).toISOString();
      const added = core.run('add_task', {
        input: { title: `${zone} ${rule} ${due}`, recurrence: rule, dueDate: due, remindAt },
      }) as Task;
      core.run('update_task', {
        id: added.id,
        patch: { completedAt: new Date(y, m - 1, d, 12).toISOString() },
      });
      const next = (core.run('list_tasks') as Task[]).find(
        (t) => t.seriesId === added.id && !t.completedAt,
      );
      const mine = completeRepeat(rule, due, due);

      expect(next?.dueDate).toBe(mine?.dueDate);
      expect(shiftReminder(mine!.rule, due, mine!.dueDate, remindAt)).toBe(expected);
      expect(next?.remindAt).toBe(expected);
    });
  });
}
