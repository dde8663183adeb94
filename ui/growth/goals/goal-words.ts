// The words the goal views show for a day: the square's tooltip, the week table's
// label and the streak text.
import { parseDay } from '../../data/model/dates';
import type { DailyGoal } from '../../data/records';
import type { GoalDay } from './rules';
import { goalDaysText, goalTimeText } from './rules';

export const shortDate = (day: string) =>
  parseDay(day).toLocaleDateString(undefined, { weekday: 'short', day: 'numeric', month: 'short' });
export const longDate = (day: string) =>
  parseDay(day).toLocaleDateString(undefined, { weekday: 'long', day: 'numeric', month: 'short' });

/** "done", "3 of 8", "not yet", "missed", "rest day"; undefined for a day before the goal. */
export function dayWord(goal: DailyGoal, d: GoalDay, open = 'not yet'): string | undefined {
  switch (d.state) {
    case 'done':
      return 'done';
    case 'partial':
      return `${d.count} of ${goal.target}`;
    case 'open':
      return open;
    case 'missed':
      return d.count > 0 ? `${d.count} of ${goal.target}` : 'missed';
    case 'rest':
      return 'rest day';
    case 'before':
      return undefined;
  }
}

/** The card square's tooltip: the date, then ": " and the day's word. */
export function squareTitle(goal: DailyGoal, d: GoalDay): string {
  const word = dayWord(goal, d);
  return word === undefined ? shortDate(d.day) : `${shortDate(d.day)}: ${word}`;
}

/** The week table cell's label. */
export function cellLabel(goal: DailyGoal, d: GoalDay, tap = true): string {
  const date = longDate(d.day);
  if (d.state === 'before') return `${goal.title}, ${date}: before this goal`;
  const word = dayWord(goal, d, 'not done yet');
  return `${goal.title}, ${date}: ${word}.${tap ? ' Tap to change.' : ''}`;
}

export const daysText = (n: number) => `${n} day${n === 1 ? '' : 's'}`;

/** The row's meta line; `everyDayToo` writes "Every day" as well (the week page). */
export function goalMeta(goal: DailyGoal, resting: boolean, everyDayToo = false): string {
  const parts: string[] = [];
  if (goal.kind === 'count') parts.push(`${goal.target} a day`);
  if (resting) parts.push('Rest day');
  else if (everyDayToo || goal.days !== 127) parts.push(goalDaysText(goal.days));
  if (goal.remindAt) parts.push(goalTimeText(goal.remindAt));
  return parts.join(' · ');
}
