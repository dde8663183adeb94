import { describe, expect, it } from 'vitest';
import type { SoundName } from '../../data/sounds';
import { DeviceSoundPlayer, soundAvailable, unlockOnGesture, type AudioOutput } from './player';

/** An audio output that records what was started, at which gain, and what was fetched. */
function fakeAudio(options: { failing?: SoundName[]; state?: string } = {}) {
  const played: { sound: unknown; gain: number }[] = [];
  const fetched: SoundName[] = [];
  let made = 0;
  let resumed = 0;
  const output: AudioOutput = {
    state: options.state ?? 'running',
    destination: 'speakers',
    resume: async () => void (resumed += 1),
    createBuffer: (channels, frames, rate) => ({ silent: [channels, frames, rate] }),
    decodeAudioData: async (bytes) => ({ decoded: new TextDecoder().decode(bytes) }),
    createGain() {
      const node = { gain: { value: 1 }, connect: () => undefined };
      return node;
    },
    createBufferSource() {
      const source = {
        buffer: null as unknown,
        gain: 1,
        connect(node: unknown) {
          const g = (node as { gain?: { value: number } }).gain;
          if (g) source.gain = g.value;
          return node;
        },
        start: () => played.push({ sound: source.buffer, gain: source.gain }),
      };
      return source;
    },
  };
  let clock = 10_000;
  const player = (available = true) =>
    new DeviceSoundPlayer(available, {
      makeOutput: () => {
        made += 1;
        return output;
      },
      fetchSound: async (name) => {
        fetched.push(name);
        if (options.failing?.includes(name)) throw new Error('gone');
        return new TextEncoder().encode(name).buffer as ArrayBuffer;
      },
      now: () => clock,
    });
  const settle = () => new Promise((done) => setTimeout(done, 0));
  return {
    player,
    played,
    fetched,
    made: () => made,
    resumed: () => resumed,
    advance: (ms: number) => (clock += ms),
    settle,
  };
}

describe('the sound player', () => {
  it.each([
    ['web', true, true],
    ['web', false, false],
    ['windows', true, false],
    ['windows', false, false],
  ] as const)('on %s with a coarse pointer %s: available %s', (chrome, coarse, expected) => {
    expect(soundAvailable(chrome, coarse)).toBe(expected);
  });

  it('plays at 1.4 times the volume, decoding each file once, and guards repeats for 1.5 s', async () => {
    const a = fakeAudio();
    const p = a.player();
    p.setPreferences(true, 50);
    p.play('complete');
    p.play('complete');
    a.advance(1499);
    p.play('complete');
    p.play('subtask');
    await a.settle();
    expect(a.played).toEqual([
      { sound: { decoded: 'complete' }, gain: 0.7 },
      { sound: { decoded: 'subtask' }, gain: 0.7 },
    ]);
    a.advance(1);
    p.play('complete');
    // A forced preview is never held back, however recent.
    p.play('complete', true);
    await a.settle();
    expect(a.played.length).toBe(4);
    expect(a.fetched).toEqual(['complete', 'subtask']);
    expect(a.made()).toBe(1);
  });

  it('stays quiet when unavailable, off (unless forced) or at volume 0', async () => {
    const a = fakeAudio();
    const desktop = a.player(false);
    desktop.setPreferences(true, 100);
    desktop.play('complete', true);
    const off = a.player();
    off.setPreferences(false, 80);
    off.play('goal');
    const muted = a.player();
    muted.setPreferences(true, 0);
    muted.play('goal', true);
    await a.settle();
    expect([a.played, a.fetched, a.made()]).toEqual([[], [], 0]);
    off.play('goal', true);
    await a.settle();
    expect(a.played).toEqual([{ sound: { decoded: 'goal' }, gain: 0.8 * 1.4 }]);
  });

  it('keeps a sound that failed to load silent, without asking again', async () => {
    const a = fakeAudio({ failing: ['dream'] });
    const p = a.player();
    p.play('dream', true);
    await a.settle();
    p.play('dream', true);
    await a.settle();
    expect([a.played, a.fetched]).toEqual([[], ['dream']]);
  });

  it('unlocks on the first gestures: a silent sample, "complete" loading, then no more listening', async () => {
    const a = fakeAudio({ state: 'suspended' });
    const p = a.player();
    const target = new EventTarget();
    unlockOnGesture(p, target);
    target.dispatchEvent(new Event('pointerdown'));
    await a.settle();
    // Still suspended: it resumes and keeps listening.
    expect(a.played).toEqual([{ sound: { silent: [1, 1, 22_050] }, gain: 1 }]);
    expect(a.resumed()).toBeGreaterThan(0);
    expect(a.fetched).toEqual(['complete']);
    target.dispatchEvent(new Event('keydown'));
    expect(a.played.length).toBe(2);

    const b = fakeAudio();
    const running = b.player();
    const page = new EventTarget();
    unlockOnGesture(running, page);
    page.dispatchEvent(new Event('touchend'));
    page.dispatchEvent(new Event('pointerdown'));
    expect(b.played.length).toBe(1);
  });
});
