// The rule of a task list limited to recent completions, and the core answering by it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Task } from '../records';
import { tasksCompletedSince } from './completed-window';
import { openCore, vantleCmd, type CoreRun } from './core-cmd';
import { makeTask } from './test-records';

const SINCE = '2026-12-01T00:00:00.000Z';

// id, parent, completion stamp, kept from SINCE.
const CASES: [string, string | null, string | null, boolean][] = [
  ['open', null, null, true],
  ['done at the instant', null, SINCE, true],
  ['done after', null, '2026-12-05T10:00:00.000Z', true],
  ['done a millisecond before', null, '2026-11-30T23:59:59.999Z', false],
  ['done long before', null, '2020-01-01T00:00:00.000Z', false],
  // Other spellings of an instant compare by the instant, not the text.
  ['same instant without milliseconds', null, '2026-12-01T00:00:00Z', true],
  ['after, written with an offset', null, '2026-12-01T00:30:00+00:10', true],
  ['before, written with an offset', null, '2026-12-01T00:30:00+01:00', false],
  ['an unreadable stamp', null, 'yesterday-ish', true],
  // Sub-tasks: with an open or recently done parent all of them, else only their own rule.
  ['old sub of open', 'open', '2020-01-01T00:00:00.000Z', true],
  ['old sub of recent', 'done after', '2020-01-01T00:00:00.000Z', true],
  ['old sub of old', 'done long before', '2020-01-01T00:00:00.000Z', false],
  ['open sub of old', 'done long before', null, true],
  ['recent sub of old', 'done long before', '2026-12-02T00:00:00.000Z', true],
  ['old sub of a missing parent', 'gone', '2020-01-01T00:00:00.000Z', false],
];

const fixture = (): Task[] =>
  CASES.map(([id, parentId, completedAt]) => makeTask({ id, parentId, completedAt }));

describe('tasksCompletedSince', () => {
  it.each(CASES)('%s (parent %s, done %s) kept: %s', (id, _parent, _done, kept) => {
    const ids = tasksCompletedSince(fixture(), { completedSince: SINCE }).map((t) => t.id);
    expect(ids.includes(id)).toBe(kept);
  });

  it('keeps the given order, and everything without an instant', () => {
    const tasks = fixture().reverse();
    const kept = CASES.filter((c) => c[3]).map(([id]) => id);
    expect(tasksCompletedSince(tasks, { completedSince: SINCE }).map((t) => t.id)).toEqual(
      [...kept].reverse(),
    );
    const all = tasksCompletedSince(tasks);
    expect(all).toEqual(tasks);
    expect(all).not.toBe(tasks);
    expect(tasksCompletedSince(tasks, { completedSince: undefined })).toEqual(tasks);
  });

  it('refuses a cut-off that is no instant, naming it', () => {
    for (const since of ['', 'last week', '2026-13-01T00:00:00.000Z']) {
      expect(() => tasksCompletedSince(fixture(), { completedSince: since })).toThrow(
        new RangeError(`completedSince is not an instant: "${since}"`),
      );
    }
  });
});

if (!vantleCmd) {
  describe('list_tasks completedSince against the core', () => {
    it.skip('needs vantle-cmd: build it (cmake --build build --target vantle-cmd) or set VANTLE_CMD', () =>
      undefined);
  });
} else {
  describe('list_tasks completedSince against the core', () => {
    let core: CoreRun;
    beforeAll(() => {
      core = openCore(vantleCmd!);
    });
    afterAll(() => core.close());

    it('answers the tasks the rule keeps, in the same order', () => {
      const add = (title: string, parentId: string | null = null) =>
        (core.run('add_task', { input: { title, ...(parentId ? { parentId } : {}) } }) as Task).id;
      const complete = (id: string, completedAt: string) =>
        core.run('update_task', { id, patch: { completedAt } });
      const open = add('open');
      const recent = add('done recently');
      const old = add('done long ago');
      for (const parent of [open, recent, old]) {
        complete(add(`old sub of ${parent}`, parent), '2020-01-01T00:00:00.000Z');
        add(`open sub of ${parent}`, parent);
      }
      complete(recent, '2026-12-05T10:00:00.000Z');
      complete(old, '2020-01-01T00:00:00.000Z');
      complete(add('done at the instant'), SINCE);

      const all = core.run('list_tasks') as Task[];
      const answered = core.run('list_tasks', { completedSince: SINCE }) as Task[];
      expect(answered.map((t) => t.title)).toEqual(
        tasksCompletedSince(all, { completedSince: SINCE }).map((t) => t.title),
      );
      expect(answered.length).toBeLessThan(all.length);
      expect(() => core.run('list_tasks', { completedSince: 'last week' })).toThrow(
        /completedSince/,
      );
    });
  });
}
