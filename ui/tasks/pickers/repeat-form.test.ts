import { describe, expect, it } from 'vitest';
import { buildRule, canSave, formFor } from './repeat-form';

describe('repeat editor form', () => {
  it('starts from the rule, else from the due date', () => {
    expect(formFor('FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;COUNT=4;AT=07:30', null)).toMatchObject({
      interval: 2,
      freq: 'WEEKLY',
      days: [1, 4],
      timed: true,
      time: '07:30',
      ending: 'count',
      count: 4,
    });
    expect(formFor(null, '2026-12-18')).toMatchObject({
      interval: 1,
      freq: 'DAILY',
      days: [5],
      timed: false,
      time: '09:00',
      ending: 'never',
      count: 10,
    });
  });

  it('saves a canonical rule, clamping numbers and dropping what does not apply', () => {
    const base = formFor(null, '2026-12-14');
    expect(buildRule({ ...base, freq: 'WEEKLY', days: [] })).toBe('weekly');
    expect(buildRule({ ...base, freq: 'WEEKLY', interval: 2, days: [] })).toBe('biweekly');
    expect(buildRule({ ...base, freq: 'DAILY', days: [1, 3] })).toBe('daily');
    expect(buildRule({ ...base, interval: 2.6, ending: 'count', count: 5000 })).toBe(
      'FREQ=DAILY;INTERVAL=3;COUNT=999',
    );
    expect(buildRule({ ...base, interval: Number.NaN })).toBe('daily');
    expect(buildRule({ ...base, ending: 'date', until: '2027-01-31' })).toBe(
      'FREQ=DAILY;UNTIL=2027-01-31',
    );
    expect(buildRule({ ...base, timed: true, time: '18:30' }, 'Europe/Berlin')).toBe(
      'FREQ=DAILY;AT=18:30;TZ=Europe/Berlin',
    );
    expect(buildRule({ ...base, timed: true, time: '18:30' }, null)).toBe('FREQ=DAILY;AT=18:30');
  });

  it('refuses a multi-week rule without days', () => {
    const base = formFor(null, null);
    expect(canSave({ ...base, freq: 'WEEKLY', interval: 2, days: [] })).toBe(false);
    expect(canSave({ ...base, freq: 'WEEKLY', interval: 1, days: [] })).toBe(true);
    expect(canSave({ ...base, freq: 'WEEKLY', interval: 2, days: [3] })).toBe(true);
  });
});
