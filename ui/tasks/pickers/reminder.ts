// The reminder picker's arithmetic: words for an instant, the quick choices offered
// at opening, the preselected moment and the distance line.
import type { DayKey } from '../../data/records';
import { addDays, atTime, todayKey } from '../../data/model/dates';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;

/** "Today, 5:00 PM", "Tomorrow, 9:00 AM", "Fri 18 Dec, 9:00 AM" (year added when not this year). */
export function reminderWords(at: Date, now: Date): string {
  const day = todayKey(at);
  const today = todayKey(now);
  const time = at.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' });
  let date: string;
  if (day === today) date = 'Today';
  else if (day === addDays(today, 1)) date = 'Tomorrow';
  else {
    date = at.toLocaleDateString(undefined, {
      weekday: 'short',
      day: 'numeric',
      month: 'short',
      ...(at.getFullYear() !== now.getFullYear() ? { year: 'numeric' } : {}),
    });
  }
  return `${date}, ${time}`;
}

/** Now plus some hours, seconds dropped and minutes rounded up to a multiple of five. */
function inHours(now: Date, hours: number): Date {
  const at = new Date(now.getTime() + hours * HOUR);
  at.setSeconds(0, 0);
  const over = at.getMinutes() % 5;
  if (over !== 0) at.setMinutes(at.getMinutes() + 5 - over);
  return at;
}

export interface QuickChoice {
  label: string;
  at: Date;
}

/** The quick choices at the moment of opening; one within a minute of an earlier one is dropped. */
export function quickChoices(now: Date, due: DayKey | null): QuickChoice[] {
  const today = todayKey(now);
  const ahead = (at: Date) => at.getTime() > now.getTime();
  const all: QuickChoice[] = [
    { label: 'In 1 hour', at: inHours(now, 1) },
    { label: 'In 3 hours', at: inHours(now, 3) },
  ];
  const evening = atTime(today, '18:00');
  if (evening.getTime() - now.getTime() > HOUR) all.push({ label: 'This evening', at: evening });
  all.push({ label: 'Tomorrow morning', at: atTime(addDays(today, 1), '09:00') });
  if (due) {
    const before = atTime(addDays(due, -1), '18:00');
    if (ahead(before)) all.push({ label: 'Day before it’s due', at: before });
    const on = atTime(due, '09:00');
    if (ahead(on)) all.push({ label: 'On the due date', at: on });
  }
  const kept: QuickChoice[] = [];
  for (const choice of all) {
    if (
      all
        .slice(0, all.indexOf(choice))
        .some((c) => Math.abs(c.at.getTime() - choice.at.getTime()) < MINUTE)
    )
      continue;
    kept.push(choice);
  }
  return kept;
}

/** What the custom part shows first: the reminder, else the due date at 09:00 while ahead, else tomorrow 09:00. */
export function preselect(existing: Date | null, due: DayKey | null, now: Date): Date {
  if (existing && !Number.isNaN(existing.getTime())) return existing;
  if (due) {
    const onDue = atTime(due, '09:00');
    if (onDue.getTime() > now.getTime()) return onDue;
  }
  return atTime(addDays(todayKey(now), 1), '09:00');
}

/** "in 25 min", "in 2 h 5 min", "in 3 days". */
export function distanceText(at: Date, now: Date): string {
  const minutes = Math.round((at.getTime() - now.getTime()) / MINUTE);
  if (minutes < 60) return `in ${minutes} min`;
  if (minutes < 24 * 60) {
    const h = Math.floor(minutes / 60);
    const m = minutes % 60;
    return `in ${h} h${m === 0 ? '' : ` ${m} min`}`;
  }
  const days = Math.round(minutes / (24 * 60));
  return `in ${days} day${days === 1 ? '' : 's'}`;
}
