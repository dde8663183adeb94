// Repeats: "daily", "biweekly", "every 3 days", "every other week", "every weekday",
// "every mon and thu", and after one of those "until <date>", "for 5 times", "5 times".
import type { DayKey } from '../../../records';
import { addDays, weekday } from '../../dates';
import type { Freq, RepeatRule } from '../../repeat';
import { WEEKDAY_WORDS, endDate, nextWeekday } from './dates';
import { smallCount, type Reader, type RepeatParts } from './state';

const REPEAT_WORDS: Readonly<Record<string, [Freq, number]>> = {
  daily: ['DAILY', 1],
  weekly: ['WEEKLY', 1],
  monthly: ['MONTHLY', 1],
  yearly: ['YEARLY', 1],
  biweekly: ['WEEKLY', 2],
};

const UNITS: Readonly<Record<string, Freq>> = {
  day: 'DAILY',
  days: 'DAILY',
  week: 'WEEKLY',
  weeks: 'WEEKLY',
  month: 'MONTHLY',
  months: 'MONTHLY',
  year: 'YEARLY',
  years: 'YEARLY',
};

const EVERY_WORDS: Readonly<Record<string, [Freq, number[]]>> = {
  day: ['DAILY', []],
  daily: ['DAILY', []],
  week: ['WEEKLY', []],
  weekly: ['WEEKLY', []],
  month: ['MONTHLY', []],
  monthly: ['MONTHLY', []],
  year: ['YEARLY', []],
  yearly: ['YEARLY', []],
  weekday: ['WEEKLY', [1, 2, 3, 4, 5]],
  weekdays: ['WEEKLY', [1, 2, 3, 4, 5]],
  weekend: ['WEEKLY', [6, 0]],
  weekends: ['WEEKLY', [6, 0]],
};

/** "every …" and what follows it; 0 when the words after "every" make no repeat. */
function readEvery(lower: readonly string[], i: number, repeat: RepeatParts): number {
  const n1 = lower[i + 1];
  const n2 = lower[i + 2];
  if (n1 === undefined) return 0;
  if (n1 === 'other' && n2 !== undefined && UNITS[n2]) {
    repeat.freq = UNITS[n2]!;
    repeat.interval = 2;
    return 3;
  }
  const n = smallCount(n1);
  if (n !== undefined && n2 !== undefined && UNITS[n2]) {
    repeat.freq = UNITS[n2]!;
    repeat.interval = n;
    return 3;
  }
  const word = EVERY_WORDS[n1];
  if (word) {
    repeat.freq = word[0];
    repeat.byDay = [...word[1]];
    return 2;
  }
  if (n1.replace(/,$/, '') in WEEKDAY_WORDS) {
    const days: number[] = [];
    let j = i + 1;
    while (j < lower.length) {
      const w = lower[j]!;
      if (w === 'and' || w === '&' || w === ',') {
        j += 1;
        continue;
      }
      const wd = WEEKDAY_WORDS[w.replace(/,$/, '')];
      if (wd === undefined) break;
      if (!days.includes(wd)) days.push(wd);
      j += 1;
    }
    repeat.freq = 'WEEKLY';
    repeat.byDay = days;
    return j - i;
  }
  return 0;
}

/** A repeat word or "every …"; once a repeat is read, also its end ("until", "N times"). */
export const readRepeat: Reader = ({ lower, today }, i, { repeat }) => {
  const t = lower[i]!;
  const n1 = lower[i + 1];
  const n2 = lower[i + 2];
  const word = REPEAT_WORDS[t];
  if (word) {
    [repeat.freq, repeat.interval] = word;
    return 1;
  }
  if (t === 'every') {
    const taken = readEvery(lower, i, repeat);
    if (taken > 0) return taken;
  }
  if (repeat.freq === null) return 0;
  if (t === 'until') {
    const end = endDate(n1, n2, today);
    if (!end) return 0;
    repeat.until = end[0];
    return 1 + end[1];
  }
  if (t === 'for' && smallCount(n1) !== undefined && (n2 === 'times' || n2 === 'time')) {
    repeat.count = smallCount(n1)!;
    return 3;
  }
  if (smallCount(t) !== undefined && (n1 === 'times' || n1 === 'time')) {
    repeat.count = smallCount(t)!;
    return 2;
  }
  return 0;
};

/**
 * The rule of a line that repeats, and its first due day: the day read from the line,
 * else the first of the rule's weekdays, else today.
 */
export function finishRepeat(
  parts: RepeatParts & { freq: Freq },
  due: DayKey | null,
  time: string | null,
  zone: string | undefined,
  today: DayKey,
): { rule: RepeatRule; due: DayKey } {
  // A later "daily" or "monthly" leaves the days of an earlier "every mon" behind;
  // days only belong to weekly rules, and the core refuses them elsewhere.
  let byDay = parts.freq === 'WEEKLY' ? parts.byDay : [];
  if (due === null) {
    if (byDay.length === 1) {
      due = nextWeekday(today, byDay[0]!);
    } else if (byDay.length > 1) {
      due = today;
      for (let k = 0; k <= 6; k++) {
        const day = addDays(today, k);
        if (byDay.includes(weekday(day))) {
          due = day;
          break;
        }
      }
    } else {
      due = today;
    }
  }
  if (byDay.length === 1 && parts.interval === 1) byDay = [];
  const rule: RepeatRule = {
    freq: parts.freq,
    interval: parts.interval,
    byDay,
    until: parts.until,
    count: parts.count,
    at: time,
    tz: time && zone ? zone : null,
  };
  return { rule, due };
}
