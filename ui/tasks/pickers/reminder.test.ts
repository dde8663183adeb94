import { describe, expect, it } from 'vitest';
import { distanceText, preselect, quickChoices, reminderWords } from './reminder';

const at = (d: number, h: number, m = 0, s = 0) => new Date(2026, 11, d, h, m, s);
const labels = (now: Date, due: string | null = null) => quickChoices(now, due).map((c) => c.label);

describe('reminder quick choices', () => {
  it('offers "This evening" only while 18:00 is more than an hour ahead', () => {
    expect(labels(at(14, 16, 50))).toContain('This evening');
    expect(labels(at(14, 17, 10))).not.toContain('This evening');
  });

  it('rounds "In 1 hour" up to the next five minutes, seconds dropped', () => {
    const [inOne, inThree] = quickChoices(at(14, 10, 2, 30), null);
    expect(inOne!.at).toEqual(at(14, 11, 5));
    expect(inThree!.at).toEqual(at(14, 13, 5));
    expect(quickChoices(at(14, 10, 0), null)[0]!.at).toEqual(at(14, 11, 0));
  });

  it('adds the due-date choices while ahead and drops near duplicates', () => {
    expect(labels(at(14, 10), '2026-12-16')).toEqual([
      'In 1 hour',
      'In 3 hours',
      'This evening',
      'Tomorrow morning',
      'Day before it’s due',
      'On the due date',
    ]);
    // Due tomorrow: "On the due date" is tomorrow 09:00 too, and the day before is this evening.
    expect(labels(at(14, 10), '2026-12-15')).toEqual([
      'In 1 hour',
      'In 3 hours',
      'This evening',
      'Tomorrow morning',
    ]);
    expect(labels(at(14, 20), '2026-12-14')).toEqual([
      'In 1 hour',
      'In 3 hours',
      'Tomorrow morning',
    ]);
  });
});

describe('reminder words and distance', () => {
  it('names the day and the time', () => {
    const time = (d: Date) =>
      d.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' });
    expect(reminderWords(at(14, 17), at(14, 9))).toBe(`Today, ${time(at(14, 17))}`);
    expect(reminderWords(at(15, 9), at(14, 9))).toBe(`Tomorrow, ${time(at(15, 9))}`);
    const next = new Date(2027, 0, 5, 9);
    expect(reminderWords(next, at(14, 9))).toContain('2027');
  });

  it.each([
    [at(14, 9, 25), 'in 25 min'],
    [at(14, 11), 'in 2 h'],
    [at(14, 11, 5), 'in 2 h 5 min'],
    [at(15, 9), 'in 1 day'],
    [at(17, 20), 'in 3 days'],
  ])('%s is %j', (target, text) => {
    expect(distanceText(target, at(14, 9))).toBe(text);
  });

  it('preselects the reminder, else the due date at nine while ahead, else tomorrow at nine', () => {
    expect(preselect(at(20, 7), '2026-12-16', at(14, 10))).toEqual(at(20, 7));
    expect(preselect(null, '2026-12-16', at(14, 10))).toEqual(at(16, 9));
    expect(preselect(null, '2026-12-14', at(14, 10))).toEqual(at(15, 9));
    expect(preselect(null, null, at(14, 10))).toEqual(at(15, 9));
  });
});
