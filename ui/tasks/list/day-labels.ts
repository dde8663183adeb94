// Due-day words for task rows. Words past tomorrow come from the locale's date
// formatting, which is slow enough to show when a long list mounts rows while
// scrolling, so each (day, today) pair is worked out once.
import type { DayKey } from '../../data/records';
import { dayLabel } from '../../data/model/dates';

const labels = new Map<string, string>();
const MAX = 2_000;

export function rowDayLabel(day: DayKey, today: DayKey): string {
  const key = `${today}|${day}`;
  let label = labels.get(key);
  if (label === undefined) {
    // A new day makes the old pairs useless; dropping them all keeps the map small.
    if (labels.size >= MAX) labels.clear();
    label = dayLabel(day, today);
    labels.set(key, label);
  }
  return label;
}
