import { describe, expect, it } from 'vitest';
import {
  clockText,
  extend,
  finished,
  pause,
  progress,
  remaining,
  restoreRun,
  resume,
  startRun,
} from './focus-run';

const at = (h: number, m = 0, s = 0) => new Date(2026, 2, 5, h, m, s).getTime();
const task = { id: 't1', title: 'Write the report' };

describe('the focus run', () => {
  it('counts from the start time and keeps a paused run still', () => {
    const run = startRun(task, 25, at(10));
    expect(clockText(remaining(run, at(10)))).toBe('25:00');
    expect(clockText(remaining(run, at(10, 0, 1)))).toBe('24:59');
    // A computer asleep for ten minutes shows the right time on waking.
    expect(clockText(remaining(run, at(10, 10)))).toBe('15:00');
    const held = pause(run, at(10, 10));
    expect(clockText(remaining(held, at(15)))).toBe('15:00');
    const again = resume(held, at(15));
    expect(clockText(remaining(again, at(15, 14, 30)))).toBe('0:30');
    expect(finished(again, at(15, 15))).toBe(true);
    expect(finished(held, at(23))).toBe(false);
  });

  it('adds five minutes to the time left and the total while paused', () => {
    const held = pause(startRun(task, 25, at(10)), at(10, 10));
    const longer = extend(held, at(11));
    expect(remaining(longer, at(12))).toBe(20 * 60_000);
    expect(longer.duration).toBe(30 * 60_000);
    expect(progress(longer, at(12))).toBeLessThan(progress(held, at(12)));
  });

  it('starts five new minutes from the press after the end', () => {
    const run = startRun(task, 15, at(10));
    const later = extend(run, at(10, 40));
    expect(remaining(later, at(10, 40))).toBe(5 * 60_000);
    expect(finished(later, at(10, 45))).toBe(true);
    // Before the end, the five minutes go after the current end.
    expect(remaining(extend(run, at(10, 5)), at(10, 5))).toBe(15 * 60_000);
  });

  it.each([
    [0, '0:00'],
    [999, '0:01'],
    [59_000, '0:59'],
    [3_000_000, '50:00'],
    [3_660_000, '61:00'],
  ])('%i ms reads %s', (ms, text) => {
    expect(clockText(ms)).toBe(text);
  });

  it.each([
    ['ended 30 minutes ago', JSON.stringify(startRun(task, 25, at(9, 5))), true],
    ['ended two hours ago', JSON.stringify(startRun(task, 25, at(7, 35))), false],
    [
      'paused yesterday',
      JSON.stringify(pause(startRun(task, 25, at(9) - 86_400_000), at(9))),
      true,
    ],
    ['unreadable', '{"taskId":', false],
    ['both times set', JSON.stringify({ ...startRun(task, 25, at(10)), left: 5 }), false],
    ['nothing stored', null, false],
  ])('a stored run %s is taken: %s', (_, text, taken) => {
    expect(restoreRun(text, at(10)) !== null).toBe(taken);
  });
});
