// The repeat editor's custom form: where it starts from a rule, and the rule it saves.
import type { DayKey } from '../../data/records';
import { systemZone, weekday } from '../../data/model/dates';
import { parseRule, serializeRule, type Freq } from '../../data/model/repeat';

export type Ending = 'never' | 'date' | 'count';

export interface RepeatForm {
  interval: number;
  freq: Freq;
  days: number[];
  timed: boolean;
  time: string;
  ending: Ending;
  until: DayKey | null;
  count: number;
}

/** The form for a rule: its values, else one day, daily, the due date's weekday, 09:00, never, 10 times. */
export function formFor(text: string | null, due: DayKey | null): RepeatForm {
  const rule = parseRule(text);
  return {
    interval: rule?.interval ?? 1,
    freq: rule?.freq ?? 'DAILY',
    days: rule?.byDay.length ? [...rule.byDay] : due ? [weekday(due)] : [],
    timed: !!rule?.at,
    time: rule?.at ?? '09:00',
    ending: rule?.until ? 'date' : rule?.count ? 'count' : 'never',
    until: rule?.until ?? null,
    count: rule?.count ?? 10,
  };
}

const within = (n: number) => (Number.isFinite(n) ? Math.min(999, Math.max(1, Math.round(n))) : 1);

/** "Save" is off for a weekly rule every few weeks with no day chosen. */
export function canSave(form: RepeatForm): boolean {
  return !(form.freq === 'WEEKLY' && within(form.interval) > 1 && form.days.length === 0);
}

/** The repeat text the form saves; the system zone goes with a time when there is one. */
export function buildRule(
  form: RepeatForm,
  zone: string | null | undefined = systemZone(),
): string {
  return serializeRule({
    freq: form.freq,
    interval: within(form.interval),
    byDay: form.freq === 'WEEKLY' ? [...new Set(form.days)] : [],
    until: form.ending === 'date' && form.until ? form.until : null,
    count: form.ending === 'count' ? within(form.count) : null,
    at: form.timed ? form.time : null,
    tz: form.timed && zone ? zone : null,
  });
}
