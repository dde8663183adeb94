import { describe, expect, it } from 'vitest';
import { extend, pause, resume, startRun } from './focus-run';
import { endSignal, pillLabel, runState, windowTitle } from './timer-view';

const at = (m: number, s = 0) => new Date(2026, 2, 5, 10, m, s).getTime();
const run = startRun({ id: 't1', title: 'Write the report' }, 25, at(0));

describe('the timer view', () => {
  it.each([
    { name: 'running', r: run, now: at(0, 1), state: 'running', title: '24:59 · Write the report' },
    { name: 'paused', r: pause(run, at(10)), now: at(40), state: 'paused', title: 'Vantle' },
    { name: 'at the end', r: run, now: at(25), state: 'finished', title: 'Time is up · Vantle' },
  ])('$name: state and window title', ({ r, now, state, title }) => {
    expect(runState(r, now)).toBe(state);
    expect(windowTitle(r, now)).toBe(title);
  });

  it('names the corner pill with the time left', () => {
    expect(pillLabel(run, at(10))).toBe('Focus timer: 15:00 left on Write the report. Show');
  });

  it('announces each end once; an extension arms it again', () => {
    const signal = endSignal();
    expect(signal(run, at(24, 59))).toBe(false);
    expect(signal(run, at(25))).toBe(true);
    expect(signal(run, at(25, 1))).toBe(false);
    expect(signal(null, at(26))).toBe(false);
    // "5 more minutes" pressed at 10:27 ends at 10:32, announced again then.
    const more = extend(run, at(27));
    expect(signal(more, at(31, 59))).toBe(false);
    expect(signal(more, at(32))).toBe(true);
    expect(signal(more, at(40))).toBe(false);
    // A fresh view (after a restart) announces a run that is already over.
    expect(endSignal()(more, at(40))).toBe(true);
    // A pause and resume before the end is a new end, announced when it comes.
    const held = resume(pause(run, at(5)), at(6));
    const fresh = endSignal();
    expect(fresh(held, at(25))).toBe(false);
    expect(fresh(held, at(26))).toBe(true);
  });
});
