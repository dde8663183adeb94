import { describe, expect, it } from 'vitest';
import { AmbientMusic, darkNoise, impulseSamples, musicLevel } from './music';

describe('music level and noise', () => {
  it.each([
    [0, 0],
    [100, 0.5],
    [150, 0.5],
    [-5, 0],
    [50, Math.pow(0.5, 1.6) * 0.5],
  ])('volume %d gives level %f', (volume, level) => {
    expect(musicLevel(volume)).toBeCloseTo(level, 10);
  });

  it('makes an impulse that dies away to nothing', () => {
    const loud = impulseSamples(1000, () => 1);
    expect(loud[0]).toBe(1);
    expect(loud[500]).toBeCloseTo(0.125, 6);
    expect(Math.abs(loud[999]!)).toBeLessThan(1e-6);
  });

  it('makes dark noise that follows its past', () => {
    const noise = darkNoise(3, () => 1); // white noise of +1 every sample
    expect(Array.from(noise)).toEqual([
      expect.closeTo(0.12, 6),
      expect.closeTo((0.97 * 0.03 + 0.03) * 4, 6),
      expect.closeTo((0.97 * (0.97 * 0.03 + 0.03) + 0.03) * 4, 6),
    ]);
  });
});

describe('music without output', () => {
  it('stays silent when music is off or the page has no audio output', () => {
    let asked = 0;
    const none = () => {
      asked += 1;
      return undefined;
    };
    expect(new AmbientMusic('off', { makeOutput: none }).start(50)).toBe(false);
    expect(asked).toBe(0);
    const music = new AmbientMusic('calm', { makeOutput: none });
    expect(music.start(50)).toBe(false);
    expect(music.running).toBe(false);
    music.pause();
    music.setVolume(20);
    music.stop();
    const failing = new AmbientMusic('rain', {
      makeOutput: () => {
        throw new Error('no device');
      },
    });
    expect(failing.start(50)).toBe(false);
  });
});
