// The interface's own statistics count: 90 days over 10,000 loaded tasks (a store of
// 100,000 loads one person's 10,000), with the habit list the view draws beside it.
// Target: 50 ms. Run: TZ=America/New_York npx vitest bench tasks/stats/stats.bench.ts
import { bench, describe } from 'vitest';
import { habitSeries } from './habits';
import { addDays, todayKey } from '../../data/model/dates';
import { computeStats } from '../../data/model/stats';
import { makeProject, makeTask } from '../../data/model/test-records';

const today = todayKey();
const DAY = 86_400_000;
const now = Date.now();
const projects = Array.from({ length: 20 }, (_, i) => makeProject(`p${i}`, `Project ${i}`));
const tasks = Array.from({ length: 10_000 }, (_, i) => {
  const made = now - (i % 200) * DAY - (i % 24) * 3_600_000;
  const habit = i % 10 === 0;
  return makeTask({
    id: `t${i}`,
    projectId: `p${i % 20}`,
    parentId: i % 7 === 0 ? `t${i - 1}` : null,
    createdAt: new Date(made).toISOString(),
    completedAt: i % 3 !== 0 ? new Date(made + (i % 5) * (DAY / 2)).toISOString() : null,
    dueDate: i % 2 === 0 ? addDays(today, -(i % 200) + 2) : null,
    recurrence: habit ? 'daily' : null,
    seriesId: habit ? `s${i % 300}` : null,
  });
});

// Long enough runs that a busy machine's pauses do not decide the mean.
const runs = { time: 3000, warmupTime: 1000 };

describe('statistics of 10,000 loaded tasks', () => {
  bench(
    'record over 90 days',
    () => {
      computeStats(tasks, projects, 90, today);
    },
    runs,
  );
  bench(
    'record and habit list',
    () => {
      computeStats(tasks, projects, 90, today);
      habitSeries(tasks, today);
    },
    runs,
  );
});
