import { describe, expect, it } from 'vitest';
import { toggleWay, volumeOf } from './preview';

describe('sound settings', () => {
  it.each([
    [undefined, 60],
    [Number.NaN, 60],
    ['80', 60],
    [-5, 0],
    [140, 100],
    [35, 35],
  ])('volume %s reads as %s', (stored, volume) => {
    expect(volumeOf(stored)).toBe(volume);
  });

  it('keeps the last way of the end-of-day reminder on', () => {
    expect(toggleWay({ push: true, email: true }, 'email')).toEqual({ push: true, email: false });
    expect(toggleWay({ push: true, email: false }, 'push')).toEqual({ push: true, email: false });
    expect(toggleWay({ push: false, email: true }, 'push')).toEqual({ push: true, email: true });
  });
});
