// Calendar arithmetic on day keys (YYYY-MM-DD, local calendar dates). Days are added
// on the calendar itself, so the result is right across daylight-saving changes.
import type { DayKey } from '../records';

const DAY_RE = /^(\d{4})-(\d{2})-(\d{2})$/;
const pad = (n: number, width = 2) => String(n).padStart(width, '0');

/** The local day key of a moment (now by default). */
export function todayKey(moment: Date = new Date()): DayKey {
  return `${pad(moment.getFullYear(), 4)}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}`;
}

/** The local day key of an instant text, or undefined when the text is not an instant. */
export type LocalDayReader = (instant: string) => DayKey | undefined;

/**
 * A reader of many instant texts into local day keys. It asks the zone's offset once per
 * UTC day (and per instant only on a day whose offset changes), and formats each local
 * day once, so counting thousands of instants makes no Date per instant.
 */
export function localDayReader(): LocalDayReader {
  const DAY = 86_400_000;
  const offsetAt = (ms: number) => -new Date(ms).getTimezoneOffset() * 60_000;
  // UTC day → the zone's offset all that day, or null when it changes during the day.
  const offsets = new Map<number, number | null>();
  const keys = new Map<number, DayKey>();
  return (instant) => {
    const ms = instantMs(instant);
    if (Number.isNaN(ms)) return undefined;
    const utcDay = Math.floor(ms / DAY);
    let offset = offsets.get(utcDay);
    if (offset === undefined) {
      const first = offsetAt(utcDay * DAY);
      offset = first === offsetAt((utcDay + 1) * DAY - 1) ? first : null;
      offsets.set(utcDay, offset);
    }
    const localDay = Math.floor((ms + (offset ?? offsetAt(ms))) / DAY);
    let key = keys.get(localDay);
    if (key === undefined) {
      key = fromUtc(new Date(localDay * DAY));
      keys.set(localDay, key);
    }
    return key;
  };
}

/** The milliseconds of an instant text; NaN when it is not one. */
export function instantMs(text: string): number {
  return canonicalInstant(text) ?? Date.parse(text);
}

/**
 * The milliseconds of an instant written as every store writes one
 * ("YYYY-MM-DDTHH:MM:SS.sssZ"), read digit by digit; undefined for any other text,
 * which `Date.parse` then reads. Days past the 28th are left to it too, so a date
 * that does not exist is refused exactly as `Date.parse` refuses it.
 */
function canonicalInstant(text: string): number | undefined {
  if (text.length !== 24 || text.charCodeAt(23) !== 90 /* Z */) return undefined;
  const n = (at: number, width: number) => {
    let v = 0;
    for (let i = at; i < at + width; i++) {
      const c = text.charCodeAt(i) - 48;
      if (c < 0 || c > 9) return -1;
      v = v * 10 + c;
    }
    return v;
  };
  if (text[4] !== '-' || text[7] !== '-' || text[10] !== 'T' || text[13] !== ':') return undefined;
  if (text[16] !== ':' || text[19] !== '.') return undefined;
  const [y, mo, d, h, mi, sec, frac] = [
    n(0, 4),
    n(5, 2),
    n(8, 2),
    n(11, 2),
    n(14, 2),
    n(17, 2),
    n(20, 3),
  ];
  if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 28 || h < 0 || h > 23) return undefined;
  if (mi < 0 || mi > 59 || sec < 0 || sec > 59 || frac < 0) return undefined;
  // Days since 1970-01-01 of a proleptic Gregorian date (the civil-from-days inverse).
  const yy = mo <= 2 ? y - 1 : y;
  const era = Math.floor(yy / 400);
  const yoe = yy - era * 400;
  const doy = Math.floor((153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5) + d - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  const day = era * 146_097 + doe - 719_468;
  return day * 86_400_000 + h * 3_600_000 + mi * 60_000 + sec * 1000 + frac;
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

const DAY_MS = 86_400_000;

/** The day key n days after today, as words: "Today", "Tomorrow", a weekday or a short date. */
export function dayLabel(day: DayKey, today: DayKey): string {
  const diff = daysBetween(today, day);
  if (diff === 0) return 'Today';
  if (diff === 1) return 'Tomorrow';
  if (diff === -1) return 'Yesterday';
  const date = parseDay(day);
  if (Number.isNaN(date.getTime())) return day;
  if (diff >= 2 && diff <= 6) return date.toLocaleDateString(undefined, { weekday: 'long' });
  return date.toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
}

/** "Today", "Tomorrow", "In 3 weeks", "2 months ago". */
export function relativeDayText(day: DayKey, today: DayKey): string {
  const d = Math.round((parseDay(day).getTime() - parseDay(today).getTime()) / DAY_MS);
  if (Number.isNaN(d)) return '';
  if (d === 0) return 'Today';
  if (d === 1) return 'Tomorrow';
  const n = Math.abs(d);
  const [count, unit] =
    n < 14
      ? [n, 'day']
      : n < 60
        ? [Math.round(n / 7), 'week']
        : n < 730
          ? [Math.round(n / 30.4), 'month']
          : [Math.round(n / 365), 'year'];
  const text = `${count} ${unit}${count === 1 ? '' : 's'}`;
  return d > 0 ? `In ${text}` : `${text} ago`;
}

const TIME_RE = /^(\d{1,2})(?:[:.h]?(\d{2}))?(am|pm|a|p)?$/;

/** Reads a typed time ("9:30", "930", "6pm", "noon", "17h15") as HH:MM, or undefined. */
export function parseTimeOfDay(text: string): string | undefined {
  const source = text.replace(/\s+/g, '').toLowerCase();
  if (source === 'noon') return '12:00';
  if (source === 'midnight') return '00:00';
  const m = TIME_RE.exec(source);
  if (!m) return undefined;
  let hour = Number(m[1]);
  const minute = m[2] === undefined ? 0 : Number(m[2]);
  if (minute > 59) return undefined;
  const suffix = m[3]?.[0];
  if (suffix) {
    if (hour < 1 || hour > 12) return undefined;
    if (suffix === 'p' && hour !== 12) hour += 12;
    if (suffix === 'a' && hour === 12) hour = 0;
  } else if (hour > 23) {
    return undefined;
  }
  return `${pad(hour)}:${pad(minute)}`;
}

/** The local date-time of a day at a time of day (HH:MM). */
export function atTime(day: DayKey, time: string): Date {
  const parts = dayParts(day);
  const t = /^(\d{2}):(\d{2})$/.exec(time);
  if (!parts || !t) return new Date(NaN);
  return new Date(parts[0], parts[1] - 1, parts[2], Number(t[1]), Number(t[2]));
}

/** A moment's local time of day, HH:MM. */
export function timeOfDay(moment: Date): string {
  return `${pad(moment.getHours())}:${pad(moment.getMinutes())}`;
}

/** A time of day (HH:MM) in the local short format, e.g. "5:30 PM" or "17:30". */
export function formatTime(time: string): string {
  const date = atTime('2000-01-01', time);
  if (Number.isNaN(date.getTime())) return time;
  return date.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' });
}

/** The computer's IANA time-zone name, or undefined when the platform gives none. */
export function systemZone(): string | undefined {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    return zone || undefined;
  } catch {
    return undefined;
  }
}

const zoneFormats = new Map<string, Intl.DateTimeFormat>();

/** One formatter per zone: building one costs far more than using it. */
function zoneFormat(zone: string): Intl.DateTimeFormat {
  let format = zoneFormats.get(zone);
  if (!format) {
    format = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
    });
    zoneFormats.set(zone, format);
  }
  return format;
}

/** The offset of a time zone at an instant, in milliseconds (wall clock read as UTC minus the instant). */
export function zoneOffset(zone: string, instant: number): number {
  const parts = zoneFormat(zone).formatToParts(new Date(instant));
  const get = (type: string) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  const wall = Date.UTC(
    get('year'),
    get('month') - 1,
    get('day'),
    get('hour'),
    get('minute'),
    get('second'),
  );
  return wall - Math.floor(instant / 1000) * 1000;
}

/**
 * The instant at which a wall-clock time falls on a day in a named zone. Two rounds
 * of the offset land on the right side of a daylight-saving change. An unknown zone
 * throws a RangeError.
 */
export function zonedInstant(day: DayKey, time: string, zone: string): Date {
  const parts = dayParts(day);
  const t = /^(\d{2}):(\d{2})$/.exec(time);
  if (!parts || !t) return new Date(NaN);
  const wall = Date.UTC(parts[0], parts[1] - 1, parts[2], Number(t[1]), Number(t[2]));
  let moment = wall - zoneOffset(zone, wall);
  moment = wall - zoneOffset(zone, moment);
  return new Date(moment);
}
