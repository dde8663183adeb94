// The practice's settings (the settings' `loa` object) read with their defaults; a stored
// value of the wrong type or out of range reads as the default.
import type { Settings } from '../../data/settings';

export type MusicKind = 'off' | 'calm' | 'ocean' | 'rain' | 'bowls';

export interface PracticeSettings {
  on: boolean;
  affirmations: boolean;
  gratitude: boolean;
  gratitudeLines: number;
  visualizeSeconds: number;
  intention: string;
  music: MusicKind;
  musicVolume: number;
  remindAt: string;
}

const MUSIC: readonly MusicKind[] = ['off', 'calm', 'ocean', 'rain', 'bowls'];
const SESSION_SECONDS = [60, 120, 300, 600];

export function practiceSettings(settings: Settings): PracticeSettings {
  const loa = settings.loa ?? {};
  const flag = (key: string, fallback: boolean) =>
    typeof loa[key] === 'boolean' ? (loa[key] as boolean) : fallback;
  const lines = loa['gratitudeLines'];
  const seconds = loa['visualizeSeconds'];
  const music = loa['music'];
  const volume = loa['musicVolume'];
  const intention = loa['intention'];
  const remindAt = loa['remindAt'];
  return {
    on: loa['on'] === true,
    affirmations: flag('affirmations', true),
    gratitude: flag('gratitude', true),
    gratitudeLines:
      typeof lines === 'number' && Number.isInteger(lines) && lines >= 1 && lines <= 10 ? lines : 3,
    visualizeSeconds:
      typeof seconds === 'number' && SESSION_SECONDS.includes(seconds) ? seconds : 120,
    intention: typeof intention === 'string' ? intention.slice(0, 300) : '',
    music: MUSIC.includes(music as MusicKind) ? (music as MusicKind) : 'calm',
    musicVolume:
      typeof volume === 'number' && Number.isFinite(volume)
        ? Math.min(100, Math.max(0, volume))
        : 50,
    remindAt: typeof remindAt === 'string' && /^\d{2}:\d{2}$/.test(remindAt) ? remindAt : '',
  };
}
