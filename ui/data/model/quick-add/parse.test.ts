import { describe, expect, it } from 'vitest';
import { parseQuickAdd, type QuickAddResult } from './parse';

// Monday 14 December 2026, Berlin (UTC+1 in winter).
const TODAY = '2026-12-14';
const ZONE = 'Europe/Berlin';
const parse = (text: string) => parseQuickAdd(text, TODAY, { zone: ZONE });

describe('parseQuickAdd examples', () => {
  it.each<[string, Partial<QuickAddResult>]>([
    ['Call the bank tomorrow p1', { title: 'Call the bank', dueDate: '2026-12-15', priority: 1 }],
    ['Pay rent every month', { title: 'Pay rent', dueDate: '2026-12-14', recurrence: 'monthly' }],
    [
      'Standup every weekday at 9:30am',
      {
        title: 'Standup',
        dueDate: '2026-12-14',
        recurrence: 'FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;AT=09:30;TZ=Europe/Berlin',
        time: '09:30',
        remindAt: '2026-12-14T08:30:00.000Z',
      },
    ],
    [
      'Gym every mon and thu',
      { title: 'Gym', dueDate: '2026-12-14', recurrence: 'FREQ=WEEKLY;BYDAY=MO,TH' },
    ],
    ['Review every monday', { title: 'Review', dueDate: '2026-12-21', recurrence: 'weekly' }],
    [
      'Water plants every 3 days until dec 31',
      {
        title: 'Water plants',
        dueDate: '2026-12-14',
        recurrence: 'FREQ=DAILY;INTERVAL=3;UNTIL=2026-12-31',
      },
    ],
    ['Pills daily 10 times', { title: 'Pills', recurrence: 'FREQ=DAILY;COUNT=10' }],
    ['Team sync every other week', { title: 'Team sync', recurrence: 'biweekly' }],
    [
      'Dentist friday at 5',
      {
        title: 'Dentist',
        dueDate: '2026-12-18',
        recurrence: null,
        time: '05:00',
        remindAt: '2026-12-18T04:00:00.000Z',
      },
    ],
    [
      'Write plan in 3 days @Work_Stuff #deep #q4',
      { title: 'Write plan', dueDate: '2026-12-17', project: 'Work_Stuff', labels: ['deep', 'q4'] },
    ],
    [
      '@Mobile !bug Login fails',
      { title: 'Login fails', dueDate: null, project: 'Mobile', type: 'bug' },
    ],
    ['Ask Tom about next monday', { title: 'Ask about next', dueDate: '2026-12-21' }],
    [
      'Call the bank tomorrow 5pm p1 #calls',
      {
        title: 'Call the bank',
        dueDate: '2026-12-15',
        priority: 1,
        labels: ['calls'],
        time: '17:00',
        remindAt: '2026-12-15T16:00:00.000Z',
      },
    ],
  ])('%s', (text, expected) => {
    expect(parse(text)).toMatchObject(expected);
  });
});

describe('parseQuickAdd edge cases', () => {
  it.each<[string, Partial<QuickAddResult>]>([
    // Short date words are taken wherever they stand.
    ['Call Tom', { title: 'Call', dueDate: '2026-12-15' }],
    ['Sat nav', { title: 'nav', dueDate: '2026-12-19' }],
    ['Call friday,', { title: 'Call friday,', dueDate: null }],
    ['Gym every mon, fri', { title: 'Gym', recurrence: 'FREQ=WEEKLY;BYDAY=MO,FR' }],
    ['x next monday', { title: 'x next', dueDate: '2026-12-21' }],
    ['x next week', { title: 'x', dueDate: '2026-12-21' }],
    ['x nextweek', { title: 'x', dueDate: '2026-12-21' }],
    ['2026-12-31', { title: '2026-12-31', dueDate: null }],
    ['dec 31', { title: 'dec 31', dueDate: null }],
    ['x until friday', { title: 'x until', dueDate: '2026-12-18', recurrence: null }],
    ['x every monday', { dueDate: '2026-12-21', recurrence: 'weekly' }],
    ['x every mon and fri', { dueDate: '2026-12-14' }],
    [
      'x biweekly every monday',
      { dueDate: '2026-12-21', recurrence: 'FREQ=WEEKLY;INTERVAL=2;BYDAY=MO' },
    ],
    ['x every day', { recurrence: 'daily' }],
    // Days of an earlier weekly form do not carry into a later daily rule.
    ['x every fri daily', { dueDate: '2026-12-14', recurrence: 'daily' }],
    ['x every 1 day', { recurrence: 'daily' }],
    ['x every 2 weeks', { recurrence: 'biweekly' }],
    ['x every weekend', { recurrence: 'FREQ=WEEKLY;BYDAY=SA,SU' }],
    ['x at 24', { title: 'x at 24', time: null }],
    ['x at 9.30', { title: 'x at 9.30', time: null }],
    ['x 13pm', { title: 'x 13pm', time: null }],
    ['x 5:60pm', { title: 'x 5:60pm', time: null }],
    ['x 17:30', { title: 'x 17:30', time: null }],
    ['x 12am', { time: '00:00' }],
    ['x at 12pm', { time: '12:00' }],
    ['# @ x', { title: '# @ x', project: null, labels: [] }],
    ['#p1 x', { labels: ['p1'], priority: 4 }],
    ['x p2 p1', { priority: 1 }],
    ['x @a @b', { project: 'b' }],
    ['tomorrow p1', { title: '', dueDate: '2026-12-15', priority: 1 }],
    ['', { title: '', dueDate: null, labels: [] }],
    ['every', { title: 'every' }],
    ['x every something', { title: 'x every something', recurrence: null }],
    ['x type:Feature-Req', { title: 'x', type: 'feature-req' }],
    ['x !issue', { type: 'task' }],
    ['x !bugs', { title: 'x !bugs', type: null }],
    ['x 3 times', { title: 'x 3 times', recurrence: null }],
    ['x weekly for 4 times', { title: 'x', recurrence: 'FREQ=WEEKLY;COUNT=4' }],
    ['x weekly until 2027-01-31', { recurrence: 'FREQ=WEEKLY;UNTIL=2027-01-31' }],
    // Month then day, day then month, the next year once past, overflow carried on.
    ['x daily until 3rd jan', { recurrence: 'FREQ=DAILY;UNTIL=2027-01-03' }],
    ['x daily until Feb 30', { recurrence: 'FREQ=DAILY;UNTIL=2027-03-02' }],
    ['x daily until next week', { recurrence: 'FREQ=DAILY;UNTIL=2026-12-21' }],
    ['x daily until soon', { title: 'x until soon', recurrence: 'daily' }],
    ['x in 400 days', { dueDate: '2028-01-18' }],
    ['  spaced    out   words  ', { title: 'spaced out words' }],
  ])('%j', (text, expected) => {
    expect(parse(text)).toMatchObject(expected);
  });

  it('writes no zone into a timed rule when the system gives none', () => {
    const result = parseQuickAdd('x daily at 7am', TODAY, { zone: undefined });
    expect(result.recurrence).toBe('FREQ=DAILY;AT=07:00');
    expect(result.remindAt).toBe(new Date(2026, 11, 14, 7, 0).toISOString());
  });

  it('places a reminder in summer time by the zone of that day', () => {
    expect(parseQuickAdd('x at 9am', '2026-07-01', { zone: ZONE }).remindAt).toBe(
      '2026-07-01T07:00:00.000Z',
    );
  });
});
