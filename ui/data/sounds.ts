// The seam between the actions that celebrate finished work and whatever plays the
// sounds. Views and actions ask for a sound by name only; the player decides whether
// sound is available, on and loud enough.
export const SOUND_NAMES = [
  'complete',
  'subtask',
  'goal',
  'dailyGoal',
  'dayDone',
  'focusDone',
  'dream',
  'reminder',
] as const;

export type SoundName = (typeof SOUND_NAMES)[number];

export interface SoundPlayer {
  /** Plays a sound once; `forced` skips the on/off switch and the repeat guard. */
  play(name: SoundName, forced?: boolean): void;
  /** The settings' switch and volume (0-100), re-applied whenever they change. */
  setPreferences(on: boolean, volume: number): void;
  /** Whether this device plays sounds at all. */
  available(): boolean;
}

/** The player in use until a device player is installed: it has no sound to play. */
export const silentPlayer: SoundPlayer = {
  play() {},
  setPreferences() {},
  available: () => false,
};
