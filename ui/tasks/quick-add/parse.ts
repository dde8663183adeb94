// The one-line task grammar: "Call the bank tomorrow 5pm p1 @Work #calls" becomes a
// title plus structured fields. Pure: the text, today and the zone in, a record out.
import type { DayKey, Instant } from '../../data/records';
import {
  addDays,
  atTime,
  dayParts,
  systemZone,
  todayKey,
  weekday,
  zonedInstant,
} from '../../data/model/dates';
import { serializeRule, type Freq, type RepeatRule } from '../../data/model/repeat';

export interface QuickAddResult {
  title: string;
  priority: number;
  project: string | null;
  labels: string[];
  dueDate: DayKey | null;
  recurrence: string | null;
  time: string | null;
  remindAt: Instant | null;
  type: string | null;
}

export interface ParseOptions {
  /** The IANA zone written into timed rules and used for reminders; the system's by default. */
  zone?: string | undefined;
}

const DATE_WORDS: Readonly<Record<string, number>> = {
  today: 0,
  tod: 0,
  tomorrow: 1,
  tom: 1,
  nextweek: 7,
};

export const WEEKDAY_WORDS: Readonly<Record<string, number>> = {
  sun: 0,
  sunday: 0,
  mon: 1,
  monday: 1,
  tue: 2,
  tues: 2,
  tuesday: 2,
  wed: 3,
  weds: 3,
  wednesday: 3,
  thu: 4,
  thur: 4,
  thurs: 4,
  thursday: 4,
  fri: 5,
  friday: 5,
  sat: 6,
  saturday: 6,
};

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

const TYPE_MARKS: Readonly<Record<string, string>> = {
  bug: 'bug',
  story: 'story',
  epic: 'epic',
  task: 'task',
  issue: 'task',
};

const MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];

const pad = (n: number) => String(n).padStart(2, '0');

/** A whole number 1-999 written in digits, or undefined. */
function smallCount(token: string | undefined): number | undefined {
  if (!token || !/^\d{1,3}$/.test(token)) return undefined;
  const n = Number(token);
  return n >= 1 ? n : undefined;
}

/**
 * A time token: the loose form (after "at") takes bare hours, the strict form needs
 * minutes or am/pm. Hours with am/pm are 1-12.
 */
function readTime(token: string | undefined, strict: boolean): string | undefined {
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

/** The next day with this weekday strictly after today, 1 to 7 days ahead. */
function nextWeekday(today: DayKey, wd: number): DayKey {
  return addDays(today, (wd - weekday(today) + 7) % 7 || 7);
}

/** A date word ("tomorrow", "fri") as a due date, or undefined. */
function dateWord(word: string | undefined, today: DayKey): DayKey | undefined {
  if (word === undefined) return undefined;
  if (word in DATE_WORDS) return addDays(today, DATE_WORDS[word]!);
  if (word in WEEKDAY_WORDS) return nextWeekday(today, WEEKDAY_WORDS[word]!);
  return undefined;
}

function monthOf(word: string): number | undefined {
  if (!/^[a-z]{3,}$/.test(word)) return undefined;
  const index = MONTHS.indexOf(word.slice(0, 3));
  return index < 0 ? undefined : index + 1;
}

function dayOfMonth(word: string): number | undefined {
  const m = /^(\d{1,2})(st|nd|rd|th)?$/.exec(word);
  if (!m) return undefined;
  const n = Number(m[1]);
  return n >= 1 && n <= 31 ? n : undefined;
}

/** Month and day in this year, or the next when that is already past; overflow carries on. */
function monthDay(month: number, day: number, today: DayKey): DayKey {
  const year = Number(today.slice(0, 4));
  const make = (y: number) => {
    const date = new Date(Date.UTC(y, month - 1, day));
    return `${String(date.getUTCFullYear()).padStart(4, '0')}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
  };
  const thisYear = make(year);
  return thisYear < today ? make(year + 1) : thisYear;
}

/** The end date after "until" and how many tokens it used, or undefined. */
function endDate(
  first: string | undefined,
  second: string | undefined,
  today: DayKey,
): [DayKey, number] | undefined {
  if (first === undefined) return undefined;
  const a = first.replace(/,$/, '');
  const b = second?.replace(/,$/, '');
  if (/^\d{4}-\d{2}-\d{2}$/.test(a)) return dayParts(a) ? [a, 1] : undefined;
  if (a === 'next' && b === 'week') return [addDays(today, 7), 2];
  const word = dateWord(a, today);
  if (word) return [word, 1];
  if (b === undefined) return undefined;
  const monthFirst = monthOf(a);
  const dayAfter = dayOfMonth(b);
  if (monthFirst !== undefined && dayAfter !== undefined) {
    return [monthDay(monthFirst, dayAfter, today), 2];
  }
  const dayFirst = dayOfMonth(a);
  const monthAfter = monthOf(b);
  if (dayFirst !== undefined && monthAfter !== undefined) {
    return [monthDay(monthAfter, dayFirst, today), 2];
  }
  return undefined;
}

/** Reads one quick-add line. Never throws: whatever no rule takes stays in the title. */
export function parseQuickAdd(
  text: string,
  today: DayKey = todayKey(),
  options: ParseOptions = {},
): QuickAddResult {
  const zone = 'zone' in options ? options.zone : systemZone();
  const tokens = text.trim() === '' ? [] : text.trim().split(/\s+/);
  const lower = tokens.map((t) => t.toLowerCase());

  const title: string[] = [];
  let priority = 4;
  let project: string | null = null;
  const labels: string[] = [];
  let due: DayKey | null = null;
  let freq: Freq | null = null;
  let interval = 1;
  let byDay: number[] = [];
  let until: DayKey | null = null;
  let count: number | null = null;
  let time: string | null = null;
  let type: string | null = null;

  let i = 0;
  while (i < tokens.length) {
    const t = lower[i]!;
    const n1 = lower[i + 1];
    const n2 = lower[i + 2];

    // 1. A stand-alone repeat word.
    const repeat = REPEAT_WORDS[t];
    if (repeat) {
      [freq, interval] = repeat;
      i += 1;
      continue;
    }

    // 2. "every …"
    if (t === 'every' && n1 !== undefined) {
      if (n1 === 'other' && n2 !== undefined && UNITS[n2]) {
        freq = UNITS[n2]!;
        interval = 2;
        i += 3;
        continue;
      }
      const n = smallCount(n1);
      if (n !== undefined && n2 !== undefined && UNITS[n2]) {
        freq = UNITS[n2]!;
        interval = n;
        i += 3;
        continue;
      }
      const word = EVERY_WORDS[n1];
      if (word) {
        freq = word[0];
        byDay = [...word[1]];
        i += 2;
        continue;
      }
      if (n1.replace(/,$/, '') in WEEKDAY_WORDS) {
        const days: number[] = [];
        let j = i + 1;
        while (j < tokens.length) {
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
        freq = 'WEEKLY';
        byDay = days;
        i = j;
        continue;
      }
    }

    // 3. "at" and a time.
    if (t === 'at') {
      const at = readTime(n1, false);
      if (at) {
        time = at;
        i += 2;
        continue;
      }
    }

    // 4. A bare time with am/pm.
    if (/(am|pm)$/.test(t)) {
      const at = readTime(t, true);
      if (at) {
        time = at;
        i += 1;
        continue;
      }
    }

    if (freq !== null) {
      // 5. "until" and an end date.
      if (t === 'until') {
        const end = endDate(n1, n2, today);
        if (end) {
          until = end[0];
          i += 1 + end[1];
          continue;
        }
        title.push(tokens[i]!);
        i += 1;
        continue;
      }
      // 6. "for N times" and "N times".
      if (t === 'for' && smallCount(n1) !== undefined && (n2 === 'times' || n2 === 'time')) {
        count = smallCount(n1)!;
        i += 3;
        continue;
      }
      if (smallCount(t) !== undefined && (n1 === 'times' || n1 === 'time')) {
        count = smallCount(t)!;
        i += 2;
        continue;
      }
    }

    // 7. Priority.
    if (/^p[1-4]$/.test(t)) {
      priority = Number(t[1]);
      i += 1;
      continue;
    }

    // 8. Label.
    if (t.startsWith('#') && t.length > 1) {
      labels.push(tokens[i]!.slice(1));
      i += 1;
      continue;
    }

    // 9. Project word.
    if (t.startsWith('@') && t.length > 1) {
      project = tokens[i]!.slice(1);
      i += 1;
      continue;
    }

    // 10. Issue-type mark.
    const mark = /^!(\w+)$/.exec(t);
    if (mark && TYPE_MARKS[mark[1]!]) {
      type = TYPE_MARKS[mark[1]!]!;
      i += 1;
      continue;
    }

    // 11. "type:name".
    const named = /^type:([a-z0-9_-]+)$/.exec(t);
    if (named) {
      type = named[1]!;
      i += 1;
      continue;
    }

    // 12. "next week".
    if (t === 'next' && n1 === 'week') {
      due = addDays(today, 7);
      i += 2;
      continue;
    }

    // 13. "in N days". A distance beyond the calendar's four-digit years is no date.
    if (t === 'in' && n1 !== undefined && /^\d+$/.test(n1) && (n2 === 'days' || n2 === 'day')) {
      const n = Number(n1);
      const day = n <= 3_000_000 ? addDays(today, n) : undefined;
      if (day && dayParts(day)) {
        due = day;
        i += 3;
        continue;
      }
    }

    // 14. A date word.
    const word = dateWord(t, today);
    if (word) {
      due = word;
      i += 1;
      continue;
    }

    // 15. Title text.
    title.push(tokens[i]!);
    i += 1;
  }

  let recurrence: string | null = null;
  let remindAt: Instant | null = null;
  if (freq !== null) {
    // A later "daily" or "monthly" leaves the days of an earlier "every mon" behind;
    // days only belong to weekly rules, and the core refuses them elsewhere.
    if (freq !== 'WEEKLY') byDay = [];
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
    if (byDay.length === 1 && interval === 1) byDay = [];
    const rule: RepeatRule = {
      freq,
      interval,
      byDay,
      until,
      count,
      at: time,
      tz: time && zone ? zone : null,
    };
    recurrence = serializeRule(rule);
    if (time) remindAt = instantAt(due, time, rule.tz);
  } else if (time) {
    due = due ?? today;
    remindAt = instantAt(due, time, zone ?? null);
  }

  return {
    title: title.join(' '),
    priority,
    project,
    labels,
    dueDate: due,
    recurrence,
    time,
    remindAt,
    type,
  };
}

/** A day at a time of day in a zone (the computer's own without one), as an instant. */
function instantAt(day: DayKey, time: string, zone: string | null): Instant {
  if (zone) {
    try {
      return zonedInstant(day, time, zone).toISOString();
    } catch {
      // An unknown zone name: the computer's own zone.
    }
  }
  return atTime(day, time).toISOString();
}
