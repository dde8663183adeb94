// What the focus timer shows and announces, from the run and the time: the eyebrow, the
// window title, the corner pill's name, and the once-per-end signal.
import { clockText, finished, paused, remaining, type FocusRun } from './focus-run';

export type RunState = 'running' | 'paused' | 'finished';

export function runState(run: FocusRun, now: number): RunState {
  if (paused(run)) return 'paused';
  return finished(run, now) ? 'finished' : 'running';
}

export const EYEBROW: Record<RunState, string> = {
  running: 'Focus',
  paused: 'Paused',
  finished: 'Time is up',
};

export function windowTitle(run: FocusRun, now: number): string {
  switch (runState(run, now)) {
    case 'paused':
      return 'Vantle';
    case 'finished':
      return 'Time is up · Vantle';
    case 'running':
      return `${clockText(remaining(run, now))} · ${run.title}`;
  }
}

export const pillLabel = (run: FocusRun, now: number) =>
  `Focus timer: ${clockText(remaining(run, now))} left on ${run.title}. Show`;

/**
 * Fires once per end of a run: true the first time a run is seen finished. A new end
 * (an extension, or a pause and resume) arms it again; a fresh signal announces a run
 * that was already over, as after a restart.
 */
export function endSignal(): (run: FocusRun | null, now: number) => boolean {
  let announced: number | null = null;
  return (run, now) => {
    if (!run || !finished(run, now) || run.endsAt === announced) return false;
    announced = run.endsAt;
    return true;
  };
}
