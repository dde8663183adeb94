// Repeat rules: reading, writing and stepping the text that tasks carry in
// `recurrence`. The native core has its own engine for the same text; the back ends
// that run in the interface use these functions when a repeating task is completed.
import type { DayKey, Instant } from '../records';
import {
  addDays,
  addMonths,
  dayParts,
  daysBetween,
  parseDay,
  weekday,
  zonedInstant,
} from './dates';

export type Freq = 'DAILY' | 'WEEKLY' | 'MONTHLY' | 'YEARLY';

export interface RepeatRule {
  freq: Freq;
  interval: number;
  /** Weekday numbers (Sunday = 0), distinct, in Monday-first order. */
  byDay: number[];
  until: DayKey | null;
  count: number | null;
  at: string | null;
  tz: string | null;
}

export const PRESETS: Readonly<Record<string, string>> = {
  daily: 'FREQ=DAILY',
  weekdays: 'FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR',
  weekly: 'FREQ=WEEKLY',
  biweekly: 'FREQ=WEEKLY;INTERVAL=2',
  monthly: 'FREQ=MONTHLY',
  yearly: 'FREQ=YEARLY',
};

const DAY_CODES = ['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA'];
const FREQS: readonly string[] = ['DAILY', 'WEEKLY', 'MONTHLY', 'YEARLY'];
const KNOWN_KEYS = new Set(['FREQ', 'INTERVAL', 'BYDAY', 'UNTIL', 'COUNT', 'AT', 'TZ']);
const MAX_STEPS = 5000;

/** Monday-first position of a weekday number (Monday 0 … Sunday 6). */
const mondayFirst = (wd: number) => (wd + 6) % 7;

function wholeInRange(text: string): number | null {
  if (!/^\d+$/.test(text)) return null;
  const n = Number(text);
  return n >= 1 && n <= 999 ? n : null;
}

/** Reads a repeat text; undefined when it is empty or invalid. */
export function parseRule(text: string | null | undefined): RepeatRule | undefined {
  if (!text) return undefined;
  let source = text.trim();
  if (source === '') return undefined;
  source = PRESETS[source] ?? source;

  const values = new Map<string, string>();
  for (const part of source.split(';')) {
    const eq = part.indexOf('=');
    if (eq < 1) return undefined;
    const key = part.slice(0, eq).trim().toUpperCase();
    const value = part.slice(eq + 1).trim();
    if (value === '' || values.has(key) || !KNOWN_KEYS.has(key)) return undefined;
    values.set(key, value);
  }

  const freq = values.get('FREQ')?.toUpperCase();
  if (!freq || !FREQS.includes(freq)) return undefined;
  const rule: RepeatRule = {
    freq: freq as Freq,
    interval: 1,
    byDay: [],
    until: null,
    count: null,
    at: null,
    tz: null,
  };

  const interval = values.get('INTERVAL');
  if (interval !== undefined) {
    const n = wholeInRange(interval);
    if (n === null) return undefined;
    rule.interval = n;
  }
  const count = values.get('COUNT');
  if (count !== undefined) {
    const n = wholeInRange(count);
    if (n === null) return undefined;
    rule.count = n;
  }
  const until = values.get('UNTIL');
  if (until !== undefined) {
    if (!/^\d{4}-\d{2}-\d{2}$/.test(until)) return undefined;
    rule.until = until;
  }
  const at = values.get('AT');
  if (at !== undefined) {
    if (!/^([01]\d|2[0-3]):[0-5]\d$/.test(at)) return undefined;
    rule.at = at;
  }
  const byDay = values.get('BYDAY');
  if (byDay !== undefined) {
    if (rule.freq !== 'WEEKLY') return undefined;
    const days = new Set<number>();
    for (const code of byDay.split(',')) {
      const wd = DAY_CODES.indexOf(code.trim().toUpperCase());
      if (wd < 0) return undefined;
      days.add(wd);
    }
    rule.byDay = [...days].sort((a, b) => mondayFirst(a) - mondayFirst(b));
  }
  const tz = values.get('TZ');
  if (tz !== undefined) {
    if (rule.at === null) return undefined;
    rule.tz = tz;
  }
  return rule;
}

/** Writes a rule back as text; a rule equal to a preset gives the preset's key. */
export function serializeRule(rule: RepeatRule): string {
  const parts = [`FREQ=${rule.freq}`];
  if (rule.interval > 1) parts.push(`INTERVAL=${rule.interval}`);
  if (rule.byDay.length > 0) {
    const days = [...rule.byDay].sort((a, b) => mondayFirst(a) - mondayFirst(b));
    parts.push(`BYDAY=${days.map((d) => DAY_CODES[d]).join(',')}`);
  }
  if (rule.until) parts.push(`UNTIL=${rule.until}`);
  if (rule.count !== null) parts.push(`COUNT=${rule.count}`);
  if (rule.at) {
    parts.push(`AT=${rule.at}`);
    if (rule.tz) parts.push(`TZ=${rule.tz}`);
  }
  const text = parts.join(';');
  return Object.keys(PRESETS).find((key) => PRESETS[key] === text) ?? text;
}

/** Monday of the week of a day. */
function mondayOf(day: DayKey): DayKey {
  return addDays(day, -mondayFirst(weekday(day)));
}

function step(rule: RepeatRule, day: DayKey, anchorMonday: DayKey): DayKey {
  switch (rule.freq) {
    case 'DAILY':
      return addDays(day, rule.interval);
    case 'WEEKLY': {
      if (rule.byDay.length === 0) return addDays(day, 7 * rule.interval);
      // The week of the day being stepped from is week 0; only days in weeks that are
      // a multiple of the interval away qualify.
      for (let d = addDays(day, 1); ; d = addDays(d, 1)) {
        if (!rule.byDay.includes(weekday(d))) continue;
        const weeks = daysBetween(anchorMonday, mondayOf(d)) / 7;
        if (weeks % rule.interval === 0) return d;
      }
    }
    case 'MONTHLY':
      return addMonths(day, rule.interval);
    case 'YEARLY':
      return addMonths(day, 12 * rule.interval);
  }
}

/** The next due day after `after` (default: the due day), or undefined when the series has ended. */
export function nextOccurrence(
  text: string | null | undefined,
  due: DayKey,
  after: DayKey = due,
): DayKey | undefined {
  const rule = parseRule(text);
  if (!rule || !dayParts(due)) return undefined;
  const anchor = mondayOf(due);
  let day = due;
  for (let i = 0; i < MAX_STEPS; i++) {
    day = step(rule, day, anchor);
    if (rule.until !== null && day > rule.until) return undefined;
    if (day > after) return day;
  }
  return undefined;
}

/**
 * The next occurrence after completing a repeating task: its due day and its rule
 * (COUNT lowered by one), or undefined when the series ends.
 */
export function completeRepeat(
  text: string | null | undefined,
  due: DayKey,
  completedDay: DayKey,
): { dueDate: DayKey; rule: string } | undefined {
  const rule = parseRule(text);
  if (!rule || rule.count === 1) return undefined;
  const next = nextOccurrence(text, due, completedDay);
  if (!next) return undefined;
  const written = rule.count !== null ? serializeRule({ ...rule, count: rule.count - 1 }) : text!;
  return { dueDate: next, rule: written };
}

/** The reminder instant of a rule on a day, or undefined when the rule has no time. */
export function reminderAt(text: string | null | undefined, day: DayKey): Instant | undefined {
  const rule = parseRule(text);
  const parts = dayParts(day);
  if (!rule?.at || !parts) return undefined;
  const [y, m, d] = parts;
  const [hh, mm] = rule.at.split(':').map(Number) as [number, number];
  if (rule.tz) {
    try {
      return zonedInstant(day, rule.at, rule.tz).toISOString();
    } catch {
      // An unknown zone name: fall back to the computer's own zone.
    }
  }
  return new Date(y, m - 1, d, hh, mm).toISOString();
}

/**
 * The reminder of the next occurrence: the rule's time on the new due day, else the
 * old reminder moved by as many calendar days as the due day moved, else none.
 */
export function shiftReminder(
  text: string | null | undefined,
  oldDue: DayKey,
  newDue: DayKey,
  oldReminder: Instant | null | undefined,
): Instant | null {
  const atRule = reminderAt(text, newDue);
  if (atRule) return atRule;
  if (!oldReminder) return null;
  const moved = new Date(oldReminder);
  const shift = daysBetween(oldDue, newDue);
  if (Number.isNaN(moved.getTime()) || Number.isNaN(shift)) return null;
  moved.setDate(moved.getDate() + shift);
  return moved.toISOString();
}

const SHORT_DAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const UNIT_WORDS: Readonly<Record<Freq, string>> = {
  DAILY: 'day',
  WEEKLY: 'week',
  MONTHLY: 'month',
  YEARLY: 'year',
};

/** Menu labels of the six presets, in menu order. */
export const PRESET_LABELS: readonly (readonly [string, string])[] = [
  ['daily', 'Every day'],
  ['weekdays', 'Every weekday'],
  ['weekly', 'Every week'],
  ['biweekly', 'Every 2 weeks'],
  ['monthly', 'Every month'],
  ['yearly', 'Every year'],
];

function daysText(byDay: readonly number[]): string {
  const set = [...byDay].sort((a, b) => mondayFirst(a) - mondayFirst(b));
  const key = set.join(',');
  if (key === '1,2,3,4,5') return 'weekday';
  if (key === '6,0') return 'weekend day';
  return set.map((d) => SHORT_DAYS[d]).join(', ');
}

function unitText(rule: RepeatRule): string {
  const unit = UNIT_WORDS[rule.freq];
  return rule.interval === 1 ? unit : `${rule.interval} ${unit}s`;
}

/** A time of day in the short 12-hour form of rule texts: "9am", "9:30am", "12pm". */
export function twelveHour(time: string): string {
  const [h, m] = time.split(':').map(Number) as [number, number];
  const hour = h % 12 === 0 ? 12 : h % 12;
  return `${hour}${m === 0 ? '' : `:${String(m).padStart(2, '0')}`}${h < 12 ? 'am' : 'pm'}`;
}

/** The long description of a repeat text: "Every 2 weeks on Mon, Thu at 9am · 3 left". */
export function ruleText(text: string | null | undefined): string {
  const rule = parseRule(text);
  if (!rule) return text && text.trim() !== '' ? 'Repeats' : "Doesn't repeat";
  let out =
    rule.byDay.length > 0
      ? `Every ${rule.interval > 1 ? `${rule.interval} weeks on ` : ''}${daysText(rule.byDay)}`
      : `Every ${unitText(rule)}`;
  if (rule.at) out += ` at ${twelveHour(rule.at)}`;
  if (rule.until) {
    const date = parseDay(rule.until);
    const shown = Number.isNaN(date.getTime())
      ? rule.until
      : date.toLocaleDateString(undefined, { month: 'short', day: 'numeric' });
    out += ` · until ${shown}`;
  }
  if (rule.count !== null) out += ` · ${rule.count} left`;
  return out;
}

/** The short description for task rows ("day", "2 weeks", "2w Mon, Thu"); empty when invalid. */
export function ruleShortText(text: string | null | undefined): string {
  const rule = parseRule(text);
  if (!rule) return '';
  if (rule.byDay.length > 0) {
    return `${rule.interval > 1 ? `${rule.interval}w ` : ''}${daysText(rule.byDay)}`;
  }
  return unitText(rule);
}
