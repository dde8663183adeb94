// The sounds the settings offer to preview, in their order, with their buttons' labels.
import type { SoundName } from '../../data/sounds';

export const PREVIEWS: readonly (readonly [SoundName, string])[] = [
  ['complete', 'Task done'],
  ['subtask', 'Sub-task done'],
  ['goal', 'Daily goal reached'],
  ['dayDone', 'Day complete'],
  ['focusDone', 'Focus finished'],
  ['dream', 'Dream achieved'],
  ['reminder', 'End of day'],
];

export const DEFAULT_VOLUME = 60;
export const DEFAULT_DAY_END = '18:00';

/** The settings' volume kept within 0-100 (60 when unset or unreadable). */
export function volumeOf(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return DEFAULT_VOLUME;
  return Math.min(100, Math.max(0, Math.round(value)));
}

/**
 * The end-of-day reminder's ways after a toggle: "Notification" and "Email" can each be
 * switched, but the last one on stays on.
 */
export function toggleWay(
  ways: { push: boolean; email: boolean },
  way: 'push' | 'email',
): { push: boolean; email: boolean } {
  const next = { ...ways, [way]: !ways[way] };
  return next.push || next.email ? next : ways;
}
