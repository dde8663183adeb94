import { describe, expect, it } from 'vitest';
import {
  dayLabel,
  localDayReader,
  parseTimeOfDay,
  relativeDayText,
  todayKey,
  zonedInstant,
} from './dates';

describe('parseTimeOfDay', () => {
  it.each([
    ['9:30', '09:30'],
    ['930', '09:30'],
    ['1730', '17:30'],
    ['17h15', '17:15'],
    ['9.05', '09:05'],
    ['6pm', '18:00'],
    ['6 P M', '18:00'],
    ['12a', '00:00'],
    ['12p', '12:00'],
    ['noon', '12:00'],
    ['Midnight', '00:00'],
    ['0', '00:00'],
    ['23:59', '23:59'],
    ['24', undefined],
    ['13pm', undefined],
    ['0am', undefined],
    ['9:60', undefined],
    ['9:5', undefined],
    ['soon', undefined],
    ['', undefined],
  ])('%j reads as %j', (text, time) => {
    expect(parseTimeOfDay(text)).toBe(time);
  });
});

describe('day words', () => {
  const today = '2026-12-14'; // a Monday
  it('names near days in words and others by weekday or date', () => {
    expect(dayLabel(today, today)).toBe('Today');
    expect(dayLabel('2026-12-15', today)).toBe('Tomorrow');
    expect(dayLabel('2026-12-13', today)).toBe('Yesterday');
    expect(dayLabel('2026-12-20', today)).toBe(
      new Date(2026, 11, 20).toLocaleDateString(undefined, { weekday: 'long' }),
    );
    expect(dayLabel('2026-12-21', today)).toBe(
      new Date(2026, 11, 21).toLocaleDateString(undefined, { day: 'numeric', month: 'short' }),
    );
  });

  it.each([
    ['2026-12-14', 'Today'],
    ['2026-12-15', 'Tomorrow'],
    ['2026-12-13', '1 day ago'],
    ['2026-12-27', 'In 13 days'],
    ['2026-12-28', 'In 2 weeks'],
    ['2027-01-04', 'In 3 weeks'],
    ['2026-10-14', '2 months ago'],
    ['2028-12-14', 'In 2 years'],
    // DST changes in between must not turn 1 day into 0 or 2.
    ['2027-03-15', 'In 3 months'],
  ])('%s is %j', (day, text) => {
    expect(relativeDayText(day, today)).toBe(text);
  });
});

describe('zonedInstant', () => {
  it('finds the instant of a wall time in a zone on both sides of a change', () => {
    expect(zonedInstant('2026-03-29', '01:30', 'Europe/Berlin').toISOString()).toBe(
      '2026-03-29T00:30:00.000Z',
    );
    expect(zonedInstant('2026-03-29', '03:30', 'Europe/Berlin').toISOString()).toBe(
      '2026-03-29T01:30:00.000Z',
    );
    expect(zonedInstant('2026-11-01', '09:00', 'America/New_York').toISOString()).toBe(
      '2026-11-01T14:00:00.000Z',
    );
    expect(() => zonedInstant('2026-11-01', '09:00', 'Mars/Olympus')).toThrow(RangeError);
  });
});

// Vitest runs in America/New_York: the clocks went forward at 07:00 UTC on 8 March 2026
// and back at 06:00 UTC on 1 November 2026.
describe('localDayReader', () => {
  it.each([
    ['2026-03-08T04:59:59.999Z', '2026-03-07'],
    ['2026-03-08T05:00:00.000Z', '2026-03-08'],
    ['2026-03-09T03:59:59.999Z', '2026-03-08'],
    ['2026-03-09T04:00:00.000Z', '2026-03-09'],
    ['2026-11-01T03:59:59.999Z', '2026-10-31'],
    ['2026-11-02T04:59:59.999Z', '2026-11-01'],
    ['2026-11-02T05:00:00.000Z', '2026-11-02'],
    ['2024-02-29T12:00:00.000Z', '2024-02-29'],
    ['2026-03-08T23:30:00-05:00', '2026-03-09'],
    ['2026-03-08T12:00:00Z', '2026-03-08'],
    ['2026-01-31T12:00:00.000Z', '2026-01-31'],
    ['2026-13-01T12:00:00.000Z', undefined],
    ['2026-03-08T1a:00:00.000Z', undefined],
    ['not a moment', undefined],
  ])('%s is %s', (instant, day) => {
    expect(localDayReader()(instant)).toBe(day);
  });

  it('reads every instant as its local Date does, across both changes, with one reader', () => {
    const read = localDayReader();
    for (let ms = Date.UTC(2025, 11, 1); ms < Date.UTC(2026, 11, 31); ms += 3_517_003) {
      const instant = new Date(ms).toISOString();
      expect(read(instant), instant).toBe(todayKey(new Date(ms)));
    }
  });
});
