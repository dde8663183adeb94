import { describe, expect, it } from 'vitest';
import type { Task } from '../../data/records';
import { makeTask } from '../../data/model/test-records';
import {
  firstName,
  focusLine,
  greeting,
  myDaySets,
  pinnedIds,
  pinTask,
  statusLine,
  top3Candidates,
  weekBars,
  wrapUpLines,
} from './my-day';

const TODAY = '2026-03-10';
const task = makeTask;
/** Completed at local noon of a day, so the local date is that day in every zone. */
const doneOn = (day: string) => new Date(`${day}T12:00:00`).toISOString();

describe('greeting', () => {
  it.each([
    [0, 'Good evening'],
    [4, 'Good evening'],
    [5, 'Good morning'],
    [11, 'Good morning'],
    [12, 'Good afternoon'],
    [17, 'Good afternoon'],
    [18, 'Good evening'],
    [23, 'Good evening'],
  ])('at %i:00 says %s', (hour, text) => {
    expect(greeting(hour)).toBe(text);
  });

  it('uses the first word of a name only', () => {
    expect(firstName('  Ada  Lovelace ')).toBe('Ada');
    expect(firstName('')).toBe('');
    expect(firstName(undefined)).toBe('');
  });
});

describe('membership', () => {
  const yesterday = task({ dueDate: '2026-03-09' });
  const due = task({ dueDate: TODAY });
  const doneToday = task({ dueDate: '2026-03-01', completedAt: doneOn(TODAY) });
  const doneYesterday = task({ dueDate: TODAY, completedAt: doneOn('2026-03-09') });
  const inTwo = task({ dueDate: '2026-03-12' });
  const inFour = task({ dueDate: '2026-03-14' });
  const undatedTask = task();
  const all = [yesterday, due, doneToday, doneYesterday, inTwo, inFour, undatedTask];

  it('sorts tasks into overdue, today, completed today and the next three days', () => {
    const sets = myDaySets(all, TODAY);
    expect(sets.overdue).toEqual([yesterday]);
    expect(sets.today).toEqual([due]);
    // Completion counts by its local day, not by the due date.
    expect(sets.completedToday).toEqual([doneToday]);
    // Days without tasks are left out; day +4 is beyond "Coming up".
    expect(sets.comingUp).toEqual([{ day: '2026-03-12', tasks: [inTwo] }]);
    expect(sets.toGo).toBe(2);
    expect(sets.dayTotal).toBe(3);
  });

  it("counts an overdue task in today's bar", () => {
    const bars = weekBars(all, TODAY, 5);
    expect(bars.map((b) => b.count)).toEqual([2, 0, 1, 0, 1, 0, 0]);
    expect(bars[0]!.day).toBe(TODAY);
    expect(bars.map((b) => b.tone)).toEqual([
      'today',
      'empty',
      'some',
      'empty',
      'some',
      'empty',
      'empty',
    ]);
  });

  it('turns a day above the daily goal amber and scales the others to it', () => {
    const many = Array.from({ length: 7 }, () => task({ dueDate: '2026-03-11' }));
    const bars = weekBars([...many, due], TODAY, 5);
    expect(bars[1]).toMatchObject({ count: 7, tone: 'over', height: 30 });
    // Scale is the largest count (7): one task gets max(6, 1/7 × 30).
    expect(bars[0]).toMatchObject({ count: 1, tone: 'today', height: 6 });
    expect(bars[2]).toMatchObject({ count: 0, height: 4 });
    // Exactly at the goal is not over it.
    const five = weekBars(many.slice(0, 5), TODAY, 5);
    expect(five[1]).toMatchObject({ tone: 'some', height: 30 });
  });
});

describe('header and focus words', () => {
  const sets = (tasks: Task[]) => myDaySets(tasks, TODAY);

  it.each([
    [[], 0, 'Nothing due today. Plan something or enjoy the calm.'],
    [[task({ completedAt: doneOn(TODAY) })], 0, 'Everything for today is done. Nice work.'],
    [[task({ dueDate: TODAY })], 0, '1 task to go.'],
    [[task({ dueDate: TODAY }), task({ dueDate: '2026-03-02' })], 0, '2 tasks to go, 1 overdue.'],
    [[task({ dueDate: TODAY })], 1, '1 task to go. 1 daily goal left.'],
    [[], 3, 'Nothing due today. Plan something or enjoy the calm. 3 daily goals left.'],
  ])('status line %#', (tasks, goals, text) => {
    expect(statusLine(sets(tasks), goals)).toBe(text);
  });

  it.each([
    [
      [task({ completedAt: doneOn(TODAY) }), task({ dueDate: '2026-03-01' })],
      1,
      'Goal reached. Anything else is a bonus.',
    ],
    [[task({ dueDate: '2026-03-01' })], 5, 'Start with the 1 overdue task, or move it to today.'],
    [
      [task({ dueDate: '2026-03-01' }), task({ dueDate: '2026-03-02' })],
      5,
      'Start with the 2 overdue tasks, or move them to today.',
    ],
    [
      [task({ dueDate: TODAY }), task({ completedAt: doneOn(TODAY) })],
      5,
      "4 more to hit your goal. You've got this.",
    ],
    [[task({ dueDate: '2026-03-11' })], 5, 'A clear day. Pull something forward from Coming up.'],
  ])('focus line %#', (tasks, goal, text) => {
    expect(focusLine(sets(tasks), goal)).toBe(text);
  });

  it('words the wrap-up card by what is done and what is open', () => {
    expect(
      wrapUpLines(sets([task({ completedAt: doneOn(TODAY) }), task({ dueDate: TODAY })])),
    ).toEqual([
      'You finished 1 task today. 1 still open.',
      'Move what’s left to tomorrow and start fresh, or keep going.',
    ]);
    expect(
      wrapUpLines(
        sets([task({ completedAt: doneOn(TODAY) }), task({ completedAt: doneOn(TODAY) })]),
      ),
    ).toEqual([
      "You finished 2 tasks today. Everything's done.",
      'Switch off. Tomorrow’s list is ready when you are.',
    ]);
    expect(wrapUpLines(sets([task({ dueDate: '2026-03-01' })]))[0]).toBe(
      'Time to wrap up the day. 1 still open.',
    );
  });
});

describe('top three', () => {
  it('keeps pins only on the day they were chosen', () => {
    expect(pinnedIds({ day: TODAY, ids: ['a'] }, TODAY)).toEqual(['a']);
    expect(pinnedIds({ day: '2026-03-09', ids: ['a'] }, TODAY)).toEqual([]);
    expect(pinnedIds(undefined, TODAY)).toEqual([]);
  });

  it('offers overdue, then today, then undated or later, without pinned or done ones', () => {
    const later = task({ dueDate: '2026-03-20' });
    const undatedTask = task();
    const due = task({ dueDate: TODAY });
    const old = task({ dueDate: '2026-03-01' });
    const older = task({ dueDate: '2026-02-01' });
    const pinned = task({ dueDate: TODAY });
    const done = task({ dueDate: TODAY, completedAt: doneOn(TODAY) });
    const list = top3Candidates([later, undatedTask, due, old, done, pinned, older], TODAY, [
      pinned.id,
    ]);
    expect(list.map((t) => t.id)).toEqual([older.id, old.id, due.id, later.id, undatedTask.id]);
    expect(
      top3Candidates(
        Array.from({ length: 12 }, () => task()),
        TODAY,
        [],
      ),
    ).toHaveLength(8);
  });

  it('never holds more than three pins', () => {
    let ids: string[] = [];
    for (const id of ['a', 'b', 'c', 'd']) ids = pinTask(ids, id);
    expect(ids).toEqual(['a', 'b', 'c']);
    expect(pinTask(['a', 'b'], 'a')).toEqual(['b', 'a']);
  });
});
