// Calendar arithmetic on day keys (YYYY-MM-DD, local calendar dates). Days are added
// on the calendar itself, so the result is right across daylight-saving changes.
import type { DayKey } from '../data/records';

const DAY_RE = /^(\d{4})-(\d{2})-(\d{2})$/;
const pad = (n: number, width = 2) => String(n).padStart(width, '0');

/** The local day key of a moment (now by default). */
export function todayKey(moment: Date = new Date()): DayKey {
  return `${pad(moment.getFullYear(), 4)}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}`;
}

/** Year, month (1-12) and day of a valid day key, or undefined. */
export function dayParts(day: string): [number, number, number] | undefined {
  const m = DAY_RE.exec(day);
  if (!m) return undefined;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo)) return undefined;
  return [y, mo, d];
}

export function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function fromUtc(date: Date): DayKey {
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

/** The day key n days later (n may be negative). */
export function addDays(day: DayKey, n: number): DayKey {
  const parts = dayParts(day);
  if (!parts) throw new RangeError(`not a day: ${day}`);
  const [y, m, d] = parts;
  return fromUtc(new Date(Date.UTC(y, m - 1, d + n)));
}

/** Local midnight of a day. */
export function parseDay(day: DayKey): Date {
  const parts = dayParts(day);
  if (!parts) return new Date(NaN);
  const [y, m, d] = parts;
  return new Date(y, m - 1, d);
}

/** Weekday of a day key, Sunday = 0. */
export function weekday(day: DayKey): number {
  const [y, m, d] = dayParts(day) ?? [1970, 1, 1];
  return new Date(Date.UTC(y, m - 1, d)).getUTCDay();
}

/** Whole days from one day key to another. */
export function daysBetween(from: DayKey, to: DayKey): number {
  const a = dayParts(from);
  const b = dayParts(to);
  if (!a || !b) return NaN;
  return Math.round((Date.UTC(b[0], b[1] - 1, b[2]) - Date.UTC(a[0], a[1] - 1, a[2])) / 86_400_000);
}

/** The same day of the month n months later, lowered to the month's last day. */
export function addMonths(day: DayKey, n: number): DayKey {
  const parts = dayParts(day);
  if (!parts) throw new RangeError(`not a day: ${day}`);
  const [y, m, d] = parts;
  const total = y * 12 + (m - 1) + n;
  const year = Math.floor(total / 12);
  const month = (total % 12) + 1;
  return `${pad(year, 4)}-${pad(month)}-${pad(Math.min(d, daysInMonth(year, month)))}`;
}
