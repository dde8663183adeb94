// Due dates: "today", "tom", "fri", "next week", "in 3 days"; and the end dates that
// "until" takes ("dec 31", "31st december", "2027-01-15").
import type { DayKey } from '../../../records';
import { addDays, dayParts, weekday } from '../../dates';
import type { Reader } from './state';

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

const MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];

const pad = (n: number) => String(n).padStart(2, '0');

/** The next day with this weekday strictly after today, 1 to 7 days ahead. */
export function nextWeekday(today: DayKey, wd: number): DayKey {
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
export function endDate(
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

/** "next week", "in N days" and the date words set the due date. */
export const readDate: Reader = ({ lower, today }, i, state) => {
  const t = lower[i]!;
  const n1 = lower[i + 1];
  const n2 = lower[i + 2];
  if (t === 'next' && n1 === 'week') {
    state.due = addDays(today, 7);
    return 2;
  }
  // A distance beyond the calendar's four-digit years is no date.
  if (t === 'in' && n1 !== undefined && /^\d+$/.test(n1) && (n2 === 'days' || n2 === 'day')) {
    const n = Number(n1);
    const day = n <= 3_000_000 ? addDays(today, n) : undefined;
    if (day && dayParts(day)) {
      state.due = day;
      return 3;
    }
  }
  const word = dateWord(t, today);
  if (word) {
    state.due = word;
    return 1;
  }
  return 0;
};
