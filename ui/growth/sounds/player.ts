// The device's sound player: eight short sounds by name, played only where sound is
// available (the web build on a phone or tablet), at the settings' volume, each name at
// most once in 1.5 s unless forced. Decoded sounds are kept by name; a sound that cannot
// be fetched or decoded stays silent until the page is reloaded.
import type { SoundName, SoundPlayer } from '../../data/sounds';

/** What the player needs of the page's audio output; a real AudioContext fits. */
export interface AudioOutput {
  readonly state: string;
  readonly destination: unknown;
  resume(): Promise<void>;
  createBuffer(channels: number, frames: number, rate: number): unknown;
  decodeAudioData(data: ArrayBuffer): Promise<unknown>;
  createBufferSource(): {
    buffer: unknown;
    connect(node: unknown): unknown;
    start(): void;
  };
  createGain(): { gain: { value: number }; connect(node: unknown): unknown };
}

export interface PlayerDeps {
  /** A new audio output, or undefined where the page has none. */
  makeOutput(): AudioOutput | undefined;
  /** The bytes of a sound's file. */
  fetchSound(name: SoundName): Promise<ArrayBuffer>;
  now(): number;
}

export const REPEAT_GUARD_MS = 1500;
const GAIN = 1.4;

/** Sound plays only in the web build on a device whose main pointer is coarse. */
export const soundAvailable = (chrome: string, coarsePointer: boolean) =>
  chrome === 'web' && coarsePointer;

export class DeviceSoundPlayer implements SoundPlayer {
  private on = true;
  private volume = 0.6;
  private output: AudioOutput | undefined;
  private noOutput = false;
  private readonly decoded = new Map<SoundName, Promise<unknown>>();
  private readonly lastPlayed = new Map<SoundName, number>();

  private readonly isAvailable: boolean;
  private readonly deps: PlayerDeps;

  constructor(isAvailable: boolean, deps: PlayerDeps) {
    this.isAvailable = isAvailable;
    this.deps = deps;
  }

  available(): boolean {
    return this.isAvailable;
  }

  setPreferences(on: boolean, volume: number): void {
    this.on = on;
    this.volume = Math.min(100, Math.max(0, volume)) / 100;
  }

  play(name: SoundName, forced = false): void {
    if (!this.isAvailable || (!this.on && !forced) || this.volume === 0) return;
    const now = this.deps.now();
    if (!forced) {
      const last = this.lastPlayed.get(name);
      if (last !== undefined && now - last < REPEAT_GUARD_MS) return;
    }
    this.lastPlayed.set(name, now);
    const output = this.context();
    if (!output) return;
    const gainValue = this.volume * GAIN;
    void this.load(name).then((buffer) => {
      if (buffer === null) return;
      try {
        const source = output.createBufferSource();
        const gain = output.createGain();
        gain.gain.value = gainValue;
        source.buffer = buffer;
        source.connect(gain);
        gain.connect(output.destination);
        source.start();
      } catch {
        // A sound that fails to play is simply not heard.
      }
    });
  }

  /**
   * Readies audio inside a person's gesture: makes or resumes the output, plays one
   * silent sample and starts loading "complete". True once the output is running.
   */
  unlock(): boolean {
    if (!this.isAvailable) return false;
    const output = this.context();
    if (!output) return false;
    try {
      const source = output.createBufferSource();
      source.buffer = output.createBuffer(1, 1, 22_050);
      source.connect(output.destination);
      source.start();
    } catch {
      // Nothing heard either way.
    }
    void this.load('complete');
    return output.state === 'running';
  }

  private context(): AudioOutput | undefined {
    if (!this.output && !this.noOutput) {
      try {
        this.output = this.deps.makeOutput();
      } catch {
        this.output = undefined;
      }
      this.noOutput = !this.output;
    }
    if (this.output?.state === 'suspended') void this.output.resume().catch(() => undefined);
    return this.output;
  }

  /** The decoded sound, fetched once per name; null (kept) after any failure. */
  private load(name: SoundName): Promise<unknown> {
    let pending = this.decoded.get(name);
    if (!pending) {
      const output = this.output;
      pending = output
        ? this.deps
            .fetchSound(name)
            .then((bytes) => output.decodeAudioData(bytes))
            .catch(() => null)
        : Promise.resolve(null);
      this.decoded.set(name, pending);
    }
    return pending;
  }
}

const UNLOCK_EVENTS = ['pointerdown', 'keydown', 'touchend'] as const;

/** Listens for the first gestures until audio runs; gives a function that stops listening. */
export function unlockOnGesture(player: DeviceSoundPlayer, target: EventTarget): () => void {
  const stop = () => {
    for (const type of UNLOCK_EVENTS) target.removeEventListener(type, onGesture, true);
  };
  function onGesture() {
    if (player.unlock()) stop();
  }
  for (const type of UNLOCK_EVENTS) target.addEventListener(type, onGesture, true);
  return stop;
}
