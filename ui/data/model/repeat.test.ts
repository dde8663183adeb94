import { describe, expect, it } from 'vitest';
import { addDays, addMonths } from './dates';
import {
  completeRepeat,
  nextOccurrence,
  parseRule,
  reminderAt,
  ruleShortText,
  ruleText,
  serializeRule,
  shiftReminder,
} from './repeat';

describe('parseRule and serializeRule', () => {
  it.each([
    ['FREQ=DAILY;', undefined],
    ['FREQ=DAILY;FREQ=WEEKLY', undefined],
    ['FREQ=MONTHLY;BYDAY=MO', undefined],
    ['FREQ=DAILY;TZ=Europe/Paris', undefined],
    ['FREQ=DAILY;INTERVAL=0', undefined],
    ['FREQ=DAILY;INTERVAL=1000', undefined],
    ['FREQ=DAILY;AT=24:00', undefined],
    ['FREQ=HOURLY', undefined],
    ['INTERVAL=2', undefined],
    ['=DAILY', undefined],
    ['', undefined],
    ['freq=weekly;byday=mo,fr', 'FREQ=WEEKLY;BYDAY=MO,FR'],
    ['FREQ=WEEKLY;BYDAY=SU,MO,MO', 'FREQ=WEEKLY;BYDAY=MO,SU'],
    ['FREQ=WEEKLY;INTERVAL=1', 'weekly'],
    ['weekdays', 'weekdays'],
    ['FREQ=WEEKLY;BYDAY=FR,TH,WE,TU,MO', 'weekdays'],
    [' FREQ = DAILY ; COUNT = 3 ', 'FREQ=DAILY;COUNT=3'],
    ['TZ=Europe/Berlin;AT=18:30;FREQ=DAILY', 'FREQ=DAILY;AT=18:30;TZ=Europe/Berlin'],
    ['FREQ=MONTHLY;UNTIL=2030-01-31;INTERVAL=3', 'FREQ=MONTHLY;INTERVAL=3;UNTIL=2030-01-31'],
  ])('%j reads back as %j', (text, written) => {
    const rule = parseRule(text);
    expect(rule === undefined ? undefined : serializeRule(rule)).toBe(written);
  });
});

describe('nextOccurrence', () => {
  it.each([
    // A Friday: the week of the day being stepped from is week 0.
    ['FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR', '2030-01-04', '2030-01-14'],
    ['FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR', '2030-01-14', '2030-01-18'],
    ['weekdays', '2030-01-04', '2030-01-07'],
    ['biweekly', '2030-01-04', '2030-01-18'],
    ['monthly', '2030-01-31', '2030-02-28'],
    ['monthly', '2030-02-28', '2030-03-28'],
    ['yearly', '2028-02-29', '2029-02-28'],
    ['FREQ=DAILY;INTERVAL=3', '2030-12-30', '2031-01-02'],
    ['FREQ=DAILY;UNTIL=2030-01-02', '2030-01-01', '2030-01-02'],
    ['FREQ=DAILY;UNTIL=2030-01-01', '2030-01-01', undefined],
    ['FREQ=DAILY;', '2030-01-01', undefined],
    ['daily', 'not-a-day', undefined],
  ])('%s from %s gives %s', (rule, due, next) => {
    expect(nextOccurrence(rule, due)).toBe(next);
  });

  it('skips to the first occurrence after the given day', () => {
    expect(nextOccurrence('weekly', '2030-01-01', '2030-01-20')).toBe('2030-01-22');
  });
});

describe('completeRepeat', () => {
  it('moves a daily task due three days ago to tomorrow', () => {
    const today = '2030-05-10';
    expect(completeRepeat('daily', addDays(today, -3), today)).toEqual({
      dueDate: addDays(today, 1),
      rule: 'daily',
    });
  });

  it('moves an early completion to the occurrence after the due day', () => {
    expect(completeRepeat('weekly', '2030-05-17', '2030-05-10')?.dueDate).toBe('2030-05-24');
  });

  it('counts COUNT down and ends at 1', () => {
    expect(completeRepeat('FREQ=DAILY;COUNT=3', '2030-01-01', '2030-01-01')).toEqual({
      dueDate: '2030-01-02',
      rule: 'FREQ=DAILY;COUNT=2',
    });
    expect(completeRepeat('FREQ=DAILY;COUNT=1', '2030-01-01', '2030-01-01')).toBeUndefined();
    expect(completeRepeat('nonsense', '2030-01-01', '2030-01-01')).toBeUndefined();
  });
});

describe('reminders', () => {
  it('puts the rule time on the day, in the rule zone across a DST change', () => {
    expect(reminderAt('FREQ=DAILY;AT=18:30;TZ=Europe/Berlin', '2030-01-15')).toBe(
      '2030-01-15T17:30:00.000Z',
    );
    expect(reminderAt('FREQ=DAILY;AT=18:30;TZ=Europe/Berlin', '2030-07-15')).toBe(
      '2030-07-15T16:30:00.000Z',
    );
    // The spring-forward day itself: 03:30 exists only in summer time.
    expect(reminderAt('FREQ=DAILY;AT=03:30;TZ=Europe/Berlin', '2030-03-31')).toBe(
      '2030-03-31T01:30:00.000Z',
    );
    expect(reminderAt('FREQ=DAILY;AT=09:00', '2030-01-15')).toBe(
      new Date(2030, 0, 15, 9, 0).toISOString(),
    );
    expect(reminderAt('daily', '2030-01-15')).toBeUndefined();
  });

  it('shifts the old reminder by the calendar days the due day moved', () => {
    const old = new Date(2030, 0, 6, 8, 15).toISOString();
    expect(shiftReminder('weekly', '2030-01-06', '2030-01-13', old)).toBe(
      new Date(2030, 0, 13, 8, 15).toISOString(),
    );
    expect(shiftReminder('weekly', '2030-01-06', '2030-01-13', null)).toBeNull();
    expect(shiftReminder('FREQ=DAILY;AT=07:00', '2030-01-06', '2030-01-07', old)).toBe(
      new Date(2030, 0, 7, 7, 0).toISOString(),
    );
  });
});

describe('day arithmetic', () => {
  it('crosses months, years and leap days', () => {
    expect(addDays('2030-12-31', 1)).toBe('2031-01-01');
    expect(addDays('2028-03-01', -1)).toBe('2028-02-29');
    expect(addMonths('2030-01-31', 1)).toBe('2030-02-28');
    expect(addMonths('2030-11-15', 3)).toBe('2031-02-15');
  });
});

describe('rule texts', () => {
  it.each([
    ['daily', 'Every day', 'day'],
    ['FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH', 'Every 2 weeks on Mon, Thu', '2w Mon, Thu'],
    ['FREQ=WEEKLY;BYDAY=SA,SU', 'Every weekend day', 'weekend day'],
    ['weekdays', 'Every weekday', 'weekday'],
    ['FREQ=DAILY;AT=18:30;TZ=Europe/Berlin', 'Every day at 6:30pm', 'day'],
    ['FREQ=MONTHLY;INTERVAL=3;AT=00:00', 'Every 3 months at 12am', '3 months'],
    ['FREQ=YEARLY;AT=12:00;COUNT=2', 'Every year at 12pm · 2 left', 'year'],
    ['biweekly', 'Every 2 weeks', '2 weeks'],
    ['FREQ=DAILY;', 'Repeats', ''],
    ['FREQ=DAILY;FREQ=WEEKLY', 'Repeats', ''],
    ['', "Doesn't repeat", ''],
  ])('%j reads %j, short %j', (text, long, short) => {
    expect(ruleText(text)).toBe(long);
    expect(ruleShortText(text)).toBe(short);
  });

  it('shows the end date in the local short form', () => {
    const shown = new Date(2027, 0, 31).toLocaleDateString(undefined, {
      month: 'short',
      day: 'numeric',
    });
    expect(ruleText('FREQ=DAILY;UNTIL=2027-01-31')).toBe(`Every day · until ${shown}`);
  });
});
