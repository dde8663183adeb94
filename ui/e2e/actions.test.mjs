// The task actions in Debian's Chromium, in browser mode: completing, deleting and
// "Undo", with their toasts and the celebration overlay under the host's CSP.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { watchErrors } from './browser.mjs';
import { useBuiltApp } from './built-app.mjs';
import { day, seedStore, stored, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/**
 * A fresh page whose browser store holds the given tasks (title, due offset in days
 * from today or null, repeat rule or null).
 * @param {[string, number | null, string | null][]} tasks
 */
async function pageWith(tasks) {
  const page = await app.browser.context.newPage();
  const errors = watchErrors(page);
  await page.goto(app.server.url);
  await seedStore(
    page,
    {
      tasks: tasks.map(([title, due, recurrence], i) =>
        taskRecord({ id: `t${i}`, title, dueDate: due === null ? null : day(due), recurrence }),
      ),
    },
    { clear: true },
  );
  await page.reload();
  await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
  return { page, errors };
}

/** The row of the task with this title inside a list or region. */
/** @param {import('playwright-core').Locator} within @param {string} title */
const rowOf = (within, title) => within.getByRole('listitem').filter({ hasText: title });

/** The local weekday name n days from today, as rows show days two to six ahead. */
/** @param {import('playwright-core').Page} page @param {number} n */
const weekdayFromNow = (page, n) =>
  page.evaluate(
    (key) => new Date(`${key}T12:00`).toLocaleDateString(undefined, { weekday: 'long' }),
    day(n),
  );

/**
 * @param {import('playwright-core').Page} page
 * @returns {Promise<{ title: string, dueDate: string | null, completedAt: string | null, recurrence: string | null }[]>}
 */
const storedTasks = async (page) => (await stored(page)).tasks;

describe('task actions', () => {
  it('completing a repeating task shows its toast and schedules the next one', async () => {
    const { page, errors } = await pageWith([
      ['Water the plants', 0, 'daily'],
      ['Pay rent', 0, null],
    ]);
    const today = page.getByRole('region', { name: 'Today', exact: true });
    await rowOf(today, 'Water the plants').getByRole('button', { name: 'Complete task' }).click();
    await page.getByText('Completed “Water the plants”. Next one scheduled.').waitFor();

    const tomorrow = day(1);
    // The next occurrence is listed under "Coming up", in tomorrow's list.
    const tomorrowList = page
      .getByRole('region', { name: 'Coming up' })
      .getByRole('list', { name: 'Tomorrow', exact: true });
    await rowOf(tomorrowList, 'Water the plants').waitFor();
    const stored = (await storedTasks(page)).filter((t) => t.title === 'Water the plants');
    assert.deepEqual(
      stored.map((t) => [!!t.completedAt, t.dueDate, t.recurrence]),
      [
        [true, day(0), 'daily'],
        [false, tomorrow, 'daily'],
      ],
    );

    // The last task due today ends the day: its toast and the confetti overlay.
    await rowOf(today, 'Pay rent').getByRole('button', { name: 'Complete task' }).click();
    await page.getByText('Everything for today is done. Enjoy the rest of your day!').waitFor();
    await page.waitForFunction(
      () => document.querySelector('body > canvas[aria-hidden="true"]') !== null,
    );
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('"Undo" after delete brings the task back', async () => {
    const { page, errors } = await pageWith([
      ['Pay rent', 2, null],
      ['Call mum', null, null],
    ]);
    // Both live in the Inbox, listed on "Inbox & lists".
    await page
      .getByRole('navigation', { name: 'Views' })
      .getByRole('button', { name: /^Inbox/ })
      .click();
    const inbox = page.getByRole('region', { name: 'Inbox', exact: true });
    await rowOf(inbox, 'Call mum').waitFor();
    await rowOf(inbox, 'Pay rent').getByRole('button', { name: 'Task actions' }).click();
    await page.getByRole('menuitem', { name: 'Delete' }).click();
    await page.getByText('Deleted “Pay rent”').waitFor();
    await inbox.getByText('Pay rent').waitFor({ state: 'detached' });
    assert.equal((await storedTasks(page)).length, 1);

    await page.getByRole('button', { name: 'Undo' }).click();
    // It comes back with its due day, shown as the weekday two days ahead.
    await rowOf(inbox, 'Pay rent')
      .getByText(await weekdayFromNow(page, 2))
      .waitFor();
    assert.deepEqual((await storedTasks(page)).map((t) => [t.title, t.dueDate]).sort(), [
      ['Call mum', null],
      ['Pay rent', day(2)],
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('shows no confetti when the system asks for reduced motion', async () => {
    const { page } = await pageWith([['Pay rent', 0, null]]);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await rowOf(page.getByRole('region', { name: 'Today', exact: true }), 'Pay rent')
      .getByRole('button', { name: 'Complete task' })
      .click();
    await page.getByText('Everything for today is done. Enjoy the rest of your day!').waitFor();
    assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0);
    await page.close();
  });
});
