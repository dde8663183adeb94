// The one-line task grammar: "Call the bank tomorrow 5pm p1 @Work #calls" becomes a
// title plus structured fields. Pure: the text, today and the zone in, a record out.
// Each token family has its own reader under readers/; this composes them.
import type { DayKey, Instant } from '../../records';
import { systemZone, todayKey } from '../dates';
import { serializeRule } from '../repeat';
import { readDate } from './readers/dates';
import { readIssueType } from './readers/issue-type';
import { readLabel } from './readers/labels';
import { readPriority } from './readers/priority';
import { readProject } from './readers/project';
import { finishRepeat, readRepeat } from './readers/repeat';
import { emptyState, type Reader, type Tokens } from './readers/state';
import { instantAt, readTime } from './readers/times';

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

/** Tried in this order on each token; the first that takes it wins. */
const READERS: readonly Reader[] = [
  readRepeat,
  readTime,
  readPriority,
  readLabel,
  readProject,
  readIssueType,
  readDate,
];

/** Reads one quick-add line. Never throws: whatever no rule takes stays in the title. */
export function parseQuickAdd(
  text: string,
  today: DayKey = todayKey(),
  options: ParseOptions = {},
): QuickAddResult {
  const zone = 'zone' in options ? options.zone : systemZone();
  const raw = text.trim() === '' ? [] : text.trim().split(/\s+/);
  const tokens: Tokens = { raw, lower: raw.map((t) => t.toLowerCase()), today };

  const state = emptyState();
  const title: string[] = [];
  let i = 0;
  while (i < raw.length) {
    let taken = 0;
    for (const read of READERS) {
      taken = read(tokens, i, state);
      if (taken > 0) break;
    }
    if (taken === 0) {
      title.push(raw[i]!);
      taken = 1;
    }
    i += taken;
  }

  const { repeat, time } = state;
  let due = state.due;
  let recurrence: string | null = null;
  let remindAt: Instant | null = null;
  if (repeat.freq !== null) {
    const first = finishRepeat({ ...repeat, freq: repeat.freq }, due, time, zone, today);
    due = first.due;
    recurrence = serializeRule(first.rule);
    if (time) remindAt = instantAt(due, time, first.rule.tz);
  } else if (time) {
    due = due ?? today;
    remindAt = instantAt(due, time, zone ?? null);
  }

  return {
    title: title.join(' '),
    priority: state.priority,
    project: state.project,
    labels: state.labels,
    dueDate: due,
    recurrence,
    time,
    remindAt,
    type: state.type,
  };
}
