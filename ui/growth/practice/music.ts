// The visualisation's background music, generated on the device with Web Audio: a pad of
// slowly changing chords and, by kind, bells, surf, rain or singing bowls, all through a
// reverb whose impulse is generated noise. No files. Without audio output nothing plays.
import type { PracticeMusic } from '../../data/settings';

export type Random = () => number;

/** The master level of a volume 0–100. */
export const musicLevel = (volume: number) =>
  Math.pow(Math.min(1, Math.max(0, volume / 100)), 1.6) * 0.5;

/** The reverb's impulse: noise that falls away as (1 − t/length)³. */
export function impulseSamples(length: number, random: Random): Float32Array<ArrayBuffer> {
  const out = new Float32Array(length);
  for (let i = 0; i < length; i++) out[i] = (random() * 2 - 1) * Math.pow(1 - i / length, 3);
  return out;
}

/** Noise with its highs taken out: each sample mostly the one before, a little white. */
export function darkNoise(length: number, random: Random): Float32Array<ArrayBuffer> {
  const out = new Float32Array(length);
  let last = 0;
  for (let i = 0; i < length; i++) {
    last = 0.97 * last + 0.03 * (random() * 2 - 1);
    out[i] = last * 4;
  }
  return out;
}

export const CHORDS: readonly (readonly number[])[] = [
  [130.81, 196, 246.94, 293.66, 329.63],
  [110, 164.81, 196, 246.94, 261.63],
  [87.31, 130.81, 164.81, 196, 220],
  [98, 146.83, 196, 220, 293.66],
];
const BELL_NOTES = [523.25, 587.33, 659.25, 783.99, 880, 1046.5];
const BOWL_NOTES = [196, 261.63, 293.66, 392];

const PADS: Partial<Record<PracticeMusic, { level: number; chordSeconds: number }>> = {
  calm: { level: 0.16, chordSeconds: 8 },
  ocean: { level: 0.08, chordSeconds: 12 },
  rain: { level: 0.07, chordSeconds: 12 },
};

export interface MusicDeps {
  /** A new audio output, or undefined where the page has none. */
  makeOutput(): AudioContext | undefined;
  random?: Random;
}

export class AmbientMusic {
  private ctx: AudioContext | undefined;
  private master: GainNode | undefined;
  private bus: GainNode | undefined;
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private readonly random: Random;
  private stopped = false;

  constructor(
    private readonly kind: PracticeMusic,
    private readonly deps: MusicDeps,
  ) {
    this.random = deps.random ?? Math.random;
  }

  /** Starts the music at a volume; false when there is nothing to play or nothing to play on. */
  start(volume: number): boolean {
    if (this.kind === 'off' || this.ctx || this.stopped) return false;
    try {
      this.ctx = this.deps.makeOutput();
    } catch {
      this.ctx = undefined;
    }
    const ctx = this.ctx;
    if (!ctx) return false;
    try {
      this.build(ctx, volume);
    } catch {
      // A device that cannot build the graph plays nothing; the session goes on silently.
      this.stop();
      return false;
    }
    if (ctx.state === 'suspended') void ctx.resume().catch(() => undefined);
    return true;
  }

  get running(): boolean {
    return this.ctx?.state === 'running';
  }

  setVolume(volume: number): void {
    if (!this.ctx || !this.master || this.stopped) return;
    const now = this.ctx.currentTime;
    this.master.gain.cancelScheduledValues(now);
    this.master.gain.setTargetAtTime(musicLevel(volume), now, 0.3);
  }

  pause(): void {
    if (this.ctx && !this.stopped) void this.ctx.suspend().catch(() => undefined);
  }

  resume(): void {
    if (this.ctx && !this.stopped) void this.ctx.resume().catch(() => undefined);
  }

  /** Clears every timer, fades out and closes the output 2 s later. */
  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    for (const t of this.timers) clearTimeout(t);
    this.timers.clear();
    const ctx = this.ctx;
    if (!ctx) return;
    try {
      const now = ctx.currentTime;
      this.master?.gain.cancelScheduledValues(now);
      this.master?.gain.setTargetAtTime(0, now, 0.4);
    } catch {
      // Closing below silences it anyway.
    }
    setTimeout(() => void ctx.close().catch(() => undefined), 2000);
  }

  private build(ctx: AudioContext, volume: number): void {
    const now = ctx.currentTime;
    const master = ctx.createGain();
    master.gain.setValueAtTime(0, now);
    master.gain.linearRampToValueAtTime(musicLevel(volume), now + 4);
    master.connect(ctx.destination);
    this.master = master;

    const reverb = ctx.createConvolver();
    const length = Math.round(3.5 * ctx.sampleRate);
    const impulse = ctx.createBuffer(2, length, ctx.sampleRate);
    for (let c = 0; c < 2; c++) impulse.copyToChannel(impulseSamples(length, this.random), c);
    reverb.buffer = impulse;
    const back = this.gain(0.45, master);
    reverb.connect(back);

    const bus = ctx.createGain();
    bus.connect(master);
    bus.connect(reverb);
    this.bus = bus;

    const pad = PADS[this.kind];
    if (pad) this.pad(ctx, pad.level, pad.chordSeconds);
    if (this.kind === 'calm') this.every(2500, 6500, () => this.bell(ctx));
    if (this.kind === 'ocean') this.surf(ctx);
    if (this.kind === 'rain') this.rain(ctx);
    if (this.kind === 'bowls') this.bowls(ctx);
  }

  private gain(level: number, to: AudioNode | AudioParam): GainNode {
    const g = this.ctx!.createGain();
    g.gain.value = level;
    if ('connect' in to) g.connect(to);
    else g.connect(to);
    return g;
  }

  private pick<T>(from: readonly T[]): T {
    return from[Math.floor(this.random() * from.length)]!;
  }

  private between(low: number, high: number): number {
    return low + this.random() * (high - low);
  }

  /** Runs `fire` after a fresh random delay each time, only while the audio runs. */
  private every(minMs: number, maxMs: number, fire: () => void, firstMs?: number): void {
    const arm = (delay: number) => {
      const t = setTimeout(() => {
        this.timers.delete(t);
        if (this.stopped) return;
        if (this.running) fire();
        arm(this.between(minMs, maxMs));
      }, delay);
      this.timers.add(t);
    };
    arm(firstMs ?? this.between(minMs, maxMs));
  }

  private pad(ctx: AudioContext, level: number, chordSeconds: number): void {
    const filter = ctx.createBiquadFilter();
    filter.type = 'lowpass';
    filter.frequency.value = 900;
    filter.Q.value = 0.4;
    filter.connect(this.bus!);
    const lfo = ctx.createOscillator();
    lfo.frequency.value = 0.05;
    const depth = this.gain(350, filter.frequency);
    lfo.connect(depth);
    lfo.start();

    const voices = CHORDS[0]!.map((hz) => {
      const level = ctx.createGain();
      level.gain.value = 0;
      level.connect(filter);
      const oscs = (
        [
          ['sine', -6],
          ['triangle', 6],
        ] as const
      ).map(([type, cents]) => {
        const osc = ctx.createOscillator();
        osc.type = type;
        osc.frequency.value = hz;
        osc.detune.value = cents;
        osc.connect(level);
        osc.start();
        return osc;
      });
      return { level, oscs };
    });

    let chord = 0;
    const play = () => {
      const at = ctx.currentTime;
      const notes = CHORDS[chord % CHORDS.length]!;
      const lowest = Math.min(...notes);
      voices.forEach((v, i) => {
        const hz = notes[i]!;
        for (const osc of v.oscs) osc.frequency.setTargetAtTime(hz, at, 1.2);
        const each = level / 5;
        v.level.gain.setTargetAtTime(hz === lowest ? each * 1.4 : each, at, 1.5);
      });
      chord += 1;
    };
    play();
    this.every(chordSeconds * 1000, chordSeconds * 1000, play);
  }

  /** A short decaying tone: rises to `peak` in `rise` s, then falls away over `decay` s. */
  private tone(ctx: AudioContext, hz: number, peak: number, rise: number, decay: number): void {
    const at = ctx.currentTime;
    const osc = ctx.createOscillator();
    osc.frequency.value = hz;
    const env = ctx.createGain();
    env.gain.setValueAtTime(0.0001, at);
    env.gain.linearRampToValueAtTime(peak, at + rise);
    env.gain.exponentialRampToValueAtTime(0.0001, at + rise + decay);
    osc.connect(env);
    env.connect(this.bus!);
    osc.start(at);
    osc.stop(at + rise + decay + 0.05);
  }

  private bell(ctx: AudioContext): void {
    const note = this.pick(BELL_NOTES);
    const partials: [number, number][] = [
      [1, 1],
      [2.01, 0.3],
      [3.02, 0.12],
    ];
    for (const [ratio, share] of partials) this.tone(ctx, note * ratio, 0.05 * share, 0.02, 4);
  }

  private noiseLoop(ctx: AudioContext, seconds: number): AudioBufferSourceNode {
    const length = Math.round(seconds * ctx.sampleRate);
    const buffer = ctx.createBuffer(1, length, ctx.sampleRate);
    buffer.copyToChannel(darkNoise(length, this.random), 0);
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    return source;
  }

  private surf(ctx: AudioContext): void {
    const source = this.noiseLoop(ctx, 6);
    const filter = ctx.createBiquadFilter();
    filter.type = 'lowpass';
    filter.frequency.value = 600;
    const level = this.gain(0.12, this.bus!);
    source.connect(filter);
    filter.connect(level);
    const swell = ctx.createOscillator();
    swell.frequency.value = 0.11;
    swell.connect(this.gain(0.1, level.gain));
    swell.connect(this.gain(450, filter.frequency));
    swell.start();
    source.start();
  }

  private rain(ctx: AudioContext): void {
    const source = this.noiseLoop(ctx, 4);
    const high = ctx.createBiquadFilter();
    high.type = 'highpass';
    high.frequency.value = 900;
    const low = ctx.createBiquadFilter();
    low.type = 'lowpass';
    low.frequency.value = 5000;
    source.connect(high);
    high.connect(low);
    low.connect(this.gain(0.35, this.bus!));
    source.start();
    this.every(150, 1050, () => {
      const at = ctx.currentTime;
      const osc = ctx.createOscillator();
      osc.frequency.setValueAtTime(this.between(1800, 4000), at);
      osc.frequency.exponentialRampToValueAtTime(400, at + 0.06);
      const env = ctx.createGain();
      env.gain.setValueAtTime(this.between(0.012, 0.027), at);
      env.gain.exponentialRampToValueAtTime(0.0001, at + 0.08);
      osc.connect(env);
      env.connect(this.bus!);
      osc.start(at);
      osc.stop(at + 0.1);
    });
  }

  private bowls(ctx: AudioContext): void {
    const filter = ctx.createBiquadFilter();
    filter.type = 'lowpass';
    filter.frequency.value = 400;
    filter.connect(this.gain(0.08, this.bus!));
    const drone: [number, number][] = [
      [1, 0],
      [1.5, 4],
      [2, -3],
    ];
    for (const [ratio, cents] of drone) {
      const osc = ctx.createOscillator();
      osc.frequency.value = 65.41 * ratio;
      osc.detune.value = cents;
      osc.connect(filter);
      osc.start();
    }
    let first = true;
    this.every(
      5000,
      10_000,
      () => {
        this.bowl(ctx, first ? 196 : this.pick(BOWL_NOTES));
        first = false;
      },
      600,
    );
  }

  private bowl(ctx: AudioContext, note: number): void {
    const partials: [number, number, number][] = [
      [1, 0.09, 9],
      [2.76, 0.04, 6],
      [5.4, 0.02, 4],
      [8.93, 0.008, 3],
    ];
    for (const [ratio, level, decay] of partials) {
      for (const beat of [-0.6, 0.6]) this.tone(ctx, note * ratio + beat, level / 2, 0.04, decay);
    }
  }
}
