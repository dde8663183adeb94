// Times of day ("at 9", "at 9:30", "5pm") and the reminder they set on the due day.
import type { DayKey, Instant } from '../../../records';
import { atTime, zonedInstant } from '../../dates';
import type { Reader } from './state';

const pad = (n: number) => String(n).padStart(2, '0');

/**
 * A time token: the loose form (after "at") takes bare hours, the strict form needs
 * minutes or am/pm. Hours with am/pm are 1-12.
 */
function readClock(token: string | undefined, strict: boolean): string | undefined {
  const m = token ? /^(\d{1,2})(?::(\d{2}))?(am|pm)?$/i.exec(token) : null;
  if (!m) return undefined;
  const suffix = m[3]?.toLowerCase();
  if (strict && !suffix && m[2] === undefined) return undefined;
  let hour = Number(m[1]);
  const minute = m[2] === undefined ? 0 : Number(m[2]);
  if (minute > 59) return undefined;
  if (suffix) {
    if (hour < 1 || hour > 12) return undefined;
    hour = (hour % 12) + (suffix === 'pm' ? 12 : 0);
  } else if (hour > 23) {
    return undefined;
  }
  return `${pad(hour)}:${pad(minute)}`;
}

/** "at" and a time, or a bare time with am/pm. */
export const readTime: Reader = ({ lower }, i, state) => {
  const t = lower[i]!;
  if (t === 'at') {
    const at = readClock(lower[i + 1], false);
    if (at) {
      state.time = at;
      return 2;
    }
  }
  if (/(am|pm)$/.test(t)) {
    const at = readClock(t, true);
    if (at) {
      state.time = at;
      return 1;
    }
  }
  return 0;
};

/** A day at a time of day in a zone (the computer's own without one), as an instant. */
export function instantAt(day: DayKey, time: string, zone: string | null): Instant {
  if (zone) {
    try {
      return zonedInstant(day, time, zone).toISOString();
    } catch {
      // An unknown zone name: the computer's own zone.
    }
  }
  return atTime(day, time).toISOString();
}
