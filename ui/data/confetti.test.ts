import { describe, expect, it } from 'vitest';
import { burstPlan } from './confetti';

describe('confetti plan', () => {
  it.each([
    { s: 0, pieces: 60, duration: 1800, origins: 1 },
    { s: 0.4, pieces: 104, duration: 2120, origins: 1 },
    { s: 0.6, pieces: 126, duration: 2280, origins: 1 },
    { s: 0.8, pieces: 148, duration: 2440, origins: 2 },
    { s: 1, pieces: 170, duration: 2600, origins: 2 },
  ])('at $s', ({ s, pieces, duration, origins }) => {
    const plan = burstPlan(s);
    expect([plan.pieces, plan.durationMs, plan.origins.length]).toEqual([
      pieces,
      duration,
      origins,
    ]);
    if (origins === 1) expect(plan.origins[0]).toMatchObject({ x: 0.5, y: 0.35 });
    else
      expect(plan.origins.map((o) => [o.x, o.y])).toEqual([
        [0, 1],
        [1, 1],
      ]);
  });
});
