// Properties of the quick-add parser over generated lines made of its own words,
// near misses and arbitrary text.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { openCore, vantleCmd } from '../core-cmd';
import { parseRule, serializeRule } from '../repeat';
import { parseQuickAdd } from './parse';

const WORDS = [
  'every',
  'other',
  'and',
  '&',
  ',',
  'at',
  'until',
  'for',
  'times',
  'time',
  'next',
  'week',
  'in',
  'days',
  'day',
  'today',
  'tom',
  'tomorrow',
  'nextweek',
  'mon',
  'Monday',
  'fri,',
  'sat',
  'thurs',
  'daily',
  'weekly',
  'Monthly',
  'yearly',
  'biweekly',
  'weekday',
  'weekends',
  'month',
  'years',
  'p1',
  'P3',
  'p5',
  '#',
  '@',
  '#home',
  '@Work_Stuff',
  '!bug',
  '!issue',
  '!nope',
  'type:feature',
  'type:',
  '5pm',
  '12am',
  '13pm',
  '9:30',
  '17:30',
  '24',
  '0',
  '3',
  '999',
  '1000',
  '10',
  'dec',
  'December',
  '31st',
  '2nd',
  '2027-02-28',
  '2027-13-45',
  'Feb',
  'jan',
  'call',
  'Bank',
  'x',
  '—',
  'ünïcode',
  '',
];

const token = fc.oneof(
  { weight: 4, arbitrary: fc.constantFrom(...WORDS) },
  { weight: 1, arbitrary: fc.string({ minLength: 1, maxLength: 8 }) },
  { weight: 1, arbitrary: fc.integer({ min: 0, max: 5000 }).map(String) },
);
const line = fc
  .array(fc.tuple(token, fc.constantFrom(' ', '  ', '\t', ' \n ')), { maxLength: 12 })
  .map((parts) => parts.map(([t, gap]) => t + gap).join(''));
const today = fc
  .date({
    min: new Date(Date.UTC(2000, 0, 1)),
    max: new Date(Date.UTC(2090, 11, 31)),
    noInvalidDate: true,
  })
  .map((d) => d.toISOString().slice(0, 10));
const zone = fc.constantFrom('Europe/Berlin', 'America/New_York', 'Asia/Kolkata', undefined);

const isSubsequence = (part: string[], whole: string[]) => {
  let i = 0;
  for (const t of whole) if (i < part.length && part[i] === t) i += 1;
  return i === part.length;
};

/** Rules the parser wrote, checked against the core's grammar once at the end. */
const written = new Set<string>();

describe('parseQuickAdd properties', () => {
  it('never throws, keeps title tokens in order and writes rules that read back', () => {
    fc.assert(
      fc.property(line, today, zone, (text, day, z) => {
        const result = parseQuickAdd(text, day, { zone: z });
        const input = text.trim() === '' ? [] : text.trim().split(/\s+/);
        const title = result.title === '' ? [] : result.title.split(' ');
        expect(isSubsequence(title, input)).toBe(true);
        expect(result.priority).toBeGreaterThanOrEqual(1);
        expect(result.priority).toBeLessThanOrEqual(4);
        if (result.recurrence !== null) {
          const rule = parseRule(result.recurrence);
          expect(rule, result.recurrence).toBeDefined();
          expect(serializeRule(rule!)).toBe(result.recurrence);
          expect(result.dueDate).not.toBeNull();
          if (written.size < 80) written.add(result.recurrence);
        }
        if (result.remindAt !== null) expect(result.remindAt).toMatch(/^\d{4}-.*Z$/);
      }),
      { numRuns: 2000 },
    );
    expect(written.size).toBeGreaterThan(10);
  });

  it.skipIf(!vantleCmd)('writes only rules that the core accepts (needs vantle-cmd)', () => {
    const core = openCore(vantleCmd!);
    try {
      for (const rule of written) {
        expect(
          () => core.run('add_task', { input: { title: 'r', recurrence: rule } }),
          rule,
        ).not.toThrow();
      }
    } finally {
      core.close();
    }
  });
});
