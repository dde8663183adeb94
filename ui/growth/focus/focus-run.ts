// The focus run: a countdown bound to one task. Everything shown is computed from the
// end time and the clock, never from counted ticks, so a hidden window or a sleeping
// computer still shows the right time left.
import type { FocusRun } from '../../data/records';

export type { FocusRun };

const MINUTE = 60_000;
export const EXTENSION_MS = 5 * MINUTE;
/** A stored run that ended longer ago than this is gone at start-up. */
const RESTORE_WINDOW_MS = 3_600_000;

export function startRun(
  task: { id: string; title: string },
  minutes: number,
  now: number,
): FocusRun {
  const duration = minutes * MINUTE;
  return { taskId: task.id, title: task.title, duration, endsAt: now + duration, left: null };
}

export const paused = (run: FocusRun) => run.endsAt === null;

export function remaining(run: FocusRun, now: number): number {
  return run.endsAt === null ? (run.left ?? 0) : Math.max(0, run.endsAt - now);
}

export const finished = (run: FocusRun, now: number) => !paused(run) && remaining(run, now) === 0;

export const progress = (run: FocusRun, now: number) =>
  run.duration > 0 ? 1 - remaining(run, now) / run.duration : 1;

export function pause(run: FocusRun, now: number): FocusRun {
  return { ...run, endsAt: null, left: remaining(run, now) };
}

export function resume(run: FocusRun, now: number): FocusRun {
  return { ...run, endsAt: now + (run.left ?? 0), left: null };
}

/** Five more minutes: added to the time left while paused, else after the later of now and the end. */
export function extend(run: FocusRun, now: number): FocusRun {
  const duration = run.duration + EXTENSION_MS;
  if (run.endsAt === null) return { ...run, duration, left: (run.left ?? 0) + EXTENSION_MS };
  return { ...run, duration, endsAt: Math.max(now, run.endsAt) + EXTENSION_MS };
}

/** Whole minutes (not padded, may pass 59), then the seconds within the minute. */
export function clockText(ms: number): string {
  const seconds = Math.ceil(ms / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

const isRun = (v: unknown): v is FocusRun => {
  if (typeof v !== 'object' || v === null) return false;
  const r = v as Record<string, unknown>;
  const num = (x: unknown) => typeof x === 'number' && Number.isFinite(x);
  return (
    typeof r['taskId'] === 'string' &&
    typeof r['title'] === 'string' &&
    num(r['duration']) &&
    ((num(r['endsAt']) && r['left'] === null) || (r['endsAt'] === null && num(r['left'])))
  );
};

/** The stored run to take at start-up: a paused one, or one that ended less than an hour ago. */
export function restoreRun(text: string | null, now: number): FocusRun | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (!isRun(value)) return null;
    if (value.endsAt === null || value.endsAt > now - RESTORE_WINDOW_MS) return value;
    return null;
  } catch {
    return null;
  }
}
