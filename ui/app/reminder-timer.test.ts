import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DailyGoal, GoalBook } from '../data/records';
import { KEYS } from '../data/storage';
import { makeTask } from '../data/model/test-records';
import type { Alert } from './alerts';
import { runReminders, startReminderTimer, type ReminderInput } from './reminder-timer';

// Thursday 5 March 2026, 09:10 local time.
const NOW = new Date(2026, 2, 5, 9, 10);
const TODAY = '2026-03-05';
const minutesAgo = (m: number) => new Date(NOW.getTime() - m * 60_000).toISOString();

const goal = (over: Partial<DailyGoal>): DailyGoal => ({
  id: 'g',
  title: 'Stretch',
  kind: 'check',
  target: 1,
  days: 127,
  remindAt: '09:00',
  position: 1,
  archived: false,
  createdAt: '2026-03-01T00:00:00.000Z',
  updatedAt: '2026-03-01T00:00:00.000Z',
  ...over,
});
const noGoals: GoalBook = { goals: [], checks: [] };

function run(input: Partial<ReminderInput>): Alert[] {
  const raised: Alert[] = [];
  runReminders({ now: NOW, tasks: [], goals: noGoals, practiceAt: undefined, ...input }, (a) =>
    raised.push(a),
  );
  return raised;
}

const stored = (key: string) => localStorage.getItem(key);

describe('startReminderTimer', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('runs 4 s after start, then every 30 s from start, until stopped', () => {
    const runs: number[] = [];
    const t0 = Date.now();
    const stop = startReminderTimer(() => runs.push(Date.now() - t0));
    vi.advanceTimersByTime(3_999);
    expect(runs).toEqual([]);
    vi.advanceTimersByTime(60_001);
    expect(runs).toEqual([4_000, 30_000, 60_000]);
    stop();
    vi.advanceTimersByTime(120_000);
    expect(runs).toHaveLength(3);
  });

  it('announces a reminder missed 10 minutes ago within 4 s of start, once', () => {
    vi.setSystemTime(NOW);
    const tasks = [
      makeTask({ id: 'late', title: 'Call the bank', remindAt: minutesAgo(10) }),
      makeTask({ id: 'old', title: 'Renew passport', remindAt: minutesAgo(25 * 60) }),
    ];
    const raised: Alert[] = [];
    const stop = startReminderTimer(() =>
      runReminders({ now: new Date(), tasks, goals: noGoals, practiceAt: undefined }, (a) =>
        raised.push(a),
      ),
    );
    vi.advanceTimersByTime(4_000);
    expect(raised).toEqual([{ title: 'Reminder', body: 'Call the bank', taskId: 'late' }]);
    vi.advanceTimersByTime(60_000);
    expect(raised).toHaveLength(1);
    stop();
  });
});

describe('runReminders', () => {
  it('raises task, goal and practice reminders in that order and records each', () => {
    const raised = run({
      tasks: [makeTask({ id: 't', title: 'Call the bank', remindAt: minutesAgo(1) })],
      goals: { goals: [goal({ kind: 'count', target: 8 })], checks: [] },
      practiceAt: '09:05',
    });
    expect(raised).toEqual([
      { title: 'Reminder', body: 'Call the bank', taskId: 't' },
      { title: 'Daily goal', body: 'Stretch: 0 of 8 so far' },
      {
        title: 'Time to visualize',
        body: 'A few minutes with your dreams, your affirmations and three things you’re grateful for.',
      },
    ]);
    expect(JSON.parse(stored(KEYS.reminded)!)).toEqual({ t: minutesAgo(1) });
    expect(JSON.parse(stored(KEYS.goalReminded)!)).toEqual({ g: TODAY });
    expect(stored(KEYS.loaReminded)).toBe(TODAY);
    // The next run finds everything handled.
    expect(
      run({
        tasks: [makeTask({ id: 't', remindAt: minutesAgo(1) })],
        goals: { goals: [goal({})], checks: [] },
        practiceAt: '09:05',
      }),
    ).toEqual([]);
  });

  it('times no task reminders where the server sends them, and leaves their record alone', () => {
    localStorage.setItem(KEYS.reminded, '{"x":"y"}');
    expect(run({ tasks: undefined })).toEqual([]);
    expect(stored(KEYS.reminded)).toBe('{"x":"y"}');
  });

  it('treats an unreadable record as empty, so the reminder shows again', () => {
    localStorage.setItem(KEYS.reminded, '{not json');
    const task = makeTask({ id: 't', remindAt: minutesAgo(1) });
    expect(run({ tasks: [task] })).toHaveLength(1);
    expect(JSON.parse(stored(KEYS.reminded)!)).toEqual({ t: minutesAgo(1) });
  });

  it('keeps a goal done at its time quiet for the day, even when it is undone later', () => {
    // Yesterday's record is replaced by today's although no alert is raised.
    localStorage.setItem(KEYS.goalReminded, JSON.stringify({ g: '2026-03-04' }));
    const done = { goals: [goal({})], checks: [{ goalId: 'g', day: TODAY, count: 1 }] };
    expect(run({ goals: done })).toEqual([]);
    expect(JSON.parse(stored(KEYS.goalReminded)!)).toEqual({ g: TODAY });
    expect(run({ goals: { goals: [goal({})], checks: [] } })).toEqual([]);
  });

  it('records a practice reminder more than two hours late without announcing it', () => {
    expect(run({ practiceAt: '07:00' })).toEqual([]);
    expect(stored(KEYS.loaReminded)).toBe(TODAY);
  });
});
