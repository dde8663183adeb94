// @vitest-environment node
// The server's statistics record and the interface's own count agree on the same rows,
// a late-evening completion in this zone (Vitest runs in America/New_York) included.
import { describe, expect, it, vi } from 'vitest';
import { addDays, todayKey, zonedInstant } from './model/dates';
import { computeStats } from './model/stats';
import { vantleServer, type TestServer, useTestServer } from './model/test-server';
import { ServerStore } from './server-store';

vi.setConfig({ testTimeout: 60_000 });

let server: TestServer;
useTestServer((started) => (server = started));

describe.skipIf(!vantleServer)('statistics from vantle-server', () => {
  it('answers the record the interface counts from the same tasks', async () => {
    const { api } = await server.account();
    const store = new ServerStore(api);
    const today = todayKey();
    const local = (n: number, time: string) =>
      zonedInstant(addDays(today, n), time, 'America/New_York').toISOString();
    const home = await store.addProject('Home', '#10b981');
    const made = async (fields: Parameters<typeof store.addTask>[0], completedAt?: string) => {
      const task = await store.addTask(fields);
      if (completedAt) await store.updateTask(task.id, { completedAt });
      return task;
    };
    // Due yesterday, done at 23:30 that evening: a day later in UTC, on time here.
    await made({ title: 'late evening', dueDate: addDays(today, -1) }, local(-1, '23:30'));
    await made({ title: 'early', projectId: home.id }, local(0, '00:10'));
    await made({ title: 'late', dueDate: addDays(today, -4) }, local(-2, '09:00'));
    await made({ title: 'long ago', projectId: home.id }, local(-40, '12:00'));
    await made({ title: 'overdue', dueDate: addDays(today, -3), projectId: home.id });
    const parent = await made({ title: 'parent' });
    await made({ title: 'sub', parentId: parent.id, dueDate: addDays(today, -1) });
    await made({ title: 'sub done', parentId: parent.id }, local(-1, '08:00'));

    for (const days of [14, 30, 90]) {
      const [tasks, projects] = [await store.listTasks(), await store.listProjects()];
      const expected = computeStats(tasks, projects, days, today);
      expect(await store.stats.summary(days)).toEqual(expected);
    }
    // The figures themselves, so agreement on a wrong count cannot pass.
    const s = await store.stats.summary(14);
    expect(s.completedByDay.slice(-3).map((d) => d.count)).toEqual([1, 2, 1]);
    expect([s.streak, s.bestStreak, s.completedTotal, s.open, s.overdue]).toEqual([3, 3, 5, 2, 2]);
    expect(s.onTimeRate).toBe(0.5);
  });
});
