// The daily practice reminder: once a day, at or after the practice's time, while the
// practice is on. One more than two hours late (the app was closed) is recorded
// without being shown.
import { atTime, timeOfDay, todayKey } from '../../data/model/dates';
import type { Settings } from '../../data/settings';
import { featureOn, type SiteFeatures } from '../../data/store';

const LATE_MS = 7_200_000;

export const PRACTICE_ALERT = {
  title: 'Time to visualize',
  body: 'A few minutes with your dreams, your affirmations and three things you’re grateful for.',
} as const;

/**
 * The practice's reminder time (HH:MM) when it can remind: the practice is on, the
 * back end keeps notes and the site has dreams.
 */
export function practiceRemindAt(
  settings: Settings,
  notesKept: boolean,
  features: SiteFeatures | undefined,
): string | undefined {
  const loa = settings.loa;
  if (loa?.on !== true || !notesKept || !featureOn(features, 'dreams')) return undefined;
  const at = loa.remindAt;
  return typeof at === 'string' && /^\d{2}:\d{2}$/.test(at) ? at : undefined;
}

/** Whether to record today (`day`) and whether to announce, given the day last handled. */
export function practiceReminder(
  remindAt: string | undefined,
  handled: string | null,
  now: Date,
): { day?: string; announce: boolean } {
  const today = todayKey(now);
  if (!remindAt || remindAt > timeOfDay(now) || handled === today) return { announce: false };
  const late = now.getTime() - atTime(today, remindAt).getTime();
  return { day: today, announce: late < LATE_MS };
}
