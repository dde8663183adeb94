import { describe, expect, it } from 'vitest';
import { practiceReminder, practiceRemindAt } from './reminder';

describe('practiceRemindAt', () => {
  const on = { loa: { on: true, remindAt: '21:00' } };
  it.each([
    ['on, with notes and dreams', on, true, {}, '21:00'],
    ['the practice off', { loa: { on: false, remindAt: '21:00' } }, true, {}, undefined],
    ['no practice settings', {}, true, {}, undefined],
    ['a back end without notes', on, false, {}, undefined],
    ['dreams switched off on the site', on, true, { dreams: false }, undefined],
    ['no time', { loa: { on: true } }, true, {}, undefined],
    ['a time that is not HH:MM', { loa: { on: true, remindAt: '9pm' } }, true, {}, undefined],
  ])('%s', (_, settings, notes, features, expected) => {
    expect(practiceRemindAt(settings, notes, features)).toBe(expected);
  });
});

describe('practiceReminder', () => {
  // Thursday 5 March 2026, local time.
  const at = (h: number, m = 0) => new Date(2026, 2, 5, h, m);
  it.each([
    ['before its time', '21:00', null, at(20, 59), {}],
    ['at its time', '21:00', null, at(21, 0), { day: '2026-03-05', announce: true }],
    ['handled today already', '21:00', '2026-03-05', at(21, 30), {}],
    ['handled yesterday', '21:00', '2026-03-04', at(21, 1), { day: '2026-03-05', announce: true }],
    ['just under two hours late', '08:00', null, at(9, 59), { day: '2026-03-05', announce: true }],
    ['two hours late: recorded, quiet', '08:00', null, at(10, 0), { day: '2026-03-05' }],
    ['no time', undefined, null, at(23, 0), {}],
  ])('%s', (_, remindAt, handled, now, expected) => {
    expect(practiceReminder(remindAt, handled, now)).toEqual({ announce: false, ...expected });
  });
});
