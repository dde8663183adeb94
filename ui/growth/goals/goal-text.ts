// Reads schedule, count and reminder words out of a typed goal title, so
// "Drink water 8 times a day" becomes the goal "Drink water" with a target of 8.
import { EVERY_DAY, WEEKDAYS, WEEKENDS } from './rules';

export interface ParsedGoal {
  title: string;
  days?: number;
  remindAt?: string;
  target?: number;
}

const DAY_NAMES: Readonly<Record<string, number>> = {
  mon: 0,
  monday: 0,
  tue: 1,
  tues: 1,
  tuesday: 1,
  wed: 2,
  weds: 2,
  wednesday: 2,
  thu: 3,
  thur: 3,
  thurs: 3,
  thursday: 3,
  fri: 4,
  friday: 4,
  sat: 5,
  saturday: 5,
  sun: 6,
  sunday: 6,
};

const TIME_RE = /^(\d{1,2})(?::(\d{2}))?(am|pm)?$/;
const pad = (n: number) => String(n).padStart(2, '0');

/** A word as a time of day (HH:MM); with `suffixRequired` only "7am" or "6:30pm" forms count. */
export function readGoalTime(word: string, suffixRequired: boolean): string | undefined {
  const m = TIME_RE.exec(word.toLowerCase());
  if (!m) return undefined;
  const suffix = m[3];
  if (suffixRequired && !suffix) return undefined;
  let hour = Number(m[1]);
  const minute = m[2] === undefined ? 0 : Number(m[2]);
  if (suffix) {
    if (hour < 1 || hour > 12) return undefined;
    hour = (hour % 12) + (suffix === 'pm' ? 12 : 0);
  }
  if (hour > 23 || minute > 59) return undefined;
  return `${pad(hour)}:${pad(minute)}`;
}

const isDigits = (w: string) => /^\d+$/.test(w);
const TARGET_MIN = 2;
const TARGET_MAX = 100;

export function parseGoalText(text: string): ParsedGoal {
  const raw = text.split(/\s+/).filter((w) => w !== '');
  const words = raw.map((w) => w.toLowerCase().replace(/,$/, ''));
  const kept: string[] = [];
  let days: number | undefined;
  let remindAt: string | undefined;
  let target: number | null | undefined;

  let i = 0;
  while (i < words.length) {
    const w = words[i]!;
    const next = words[i + 1];
    const lead = w === 'every' || w === 'on';
    if (w === 'daily' || w === 'everyday') {
      days = EVERY_DAY;
      i += 1;
    } else if ((w === 'every' || w === 'each') && next === 'day') {
      days = EVERY_DAY;
      i += 2;
    } else if (w === 'weekdays') {
      days = WEEKDAYS;
      i += 1;
    } else if (lead && (next === 'weekday' || next === 'weekdays')) {
      days = WEEKDAYS;
      i += 2;
    } else if (w === 'weekends') {
      days = WEEKENDS;
      i += 1;
    } else if (lead && (next === 'weekend' || next === 'weekends')) {
      days = WEEKENDS;
      i += 2;
    } else if (lead && next !== undefined && DAY_NAMES[next] !== undefined) {
      let set = 0;
      let j = i + 1;
      // A run of day names; "and" or "&" only counts when a name follows it.
      while (j < words.length) {
        const bit = DAY_NAMES[words[j]!];
        if (bit !== undefined) {
          set |= 1 << bit;
          j += 1;
        } else if (
          (words[j] === 'and' || words[j] === '&') &&
          DAY_NAMES[words[j + 1] ?? ''] !== undefined
        ) {
          j += 1;
        } else {
          break;
        }
      }
      days = set;
      i = j;
    } else if (w === 'at' && next !== undefined && readGoalTime(next, false)) {
      remindAt = readGoalTime(next, false);
      i += 2;
    } else if (readGoalTime(w, true)) {
      remindAt = readGoalTime(w, true);
      i += 1;
    } else if (/^x\d+$/.test(w) || /^\d+x$/.test(w)) {
      target = Number(w.replace('x', ''));
      i += 1;
    } else if (isDigits(w) && (next === 'times' || next === 'time')) {
      target = Number(w);
      i += 2;
      const per = words[i];
      if ((per === 'a' || per === 'per' || per === 'each') && words[i + 1] === 'day') i += 2;
    } else {
      kept.push(raw[i]!);
      i += 1;
    }
    if (target != null && (target < TARGET_MIN || target > TARGET_MAX)) target = null;
  }

  const parsed: ParsedGoal = { title: kept.join(' ') };
  if (days !== undefined) parsed.days = days;
  if (remindAt !== undefined) parsed.remindAt = remindAt;
  if (target != null) parsed.target = target;
  return parsed;
}
