// The task actions in Debian's Chromium, in browser mode: completing, deleting and
// "Undo", with their toasts and the celebration overlay under the host's CSP.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { watchErrors } from './browser.mjs';
import { useBuiltApp } from './built-app.mjs';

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
  await page.evaluate((rows) => {
    const dayKey = (/** @type {Date} */ d) =>
      `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    const now = new Date().toISOString();
    localStorage.clear();
    localStorage.setItem(
      'vantle-desktop-dev',
      JSON.stringify({
        projects: [{ id: 'inbox', name: 'Inbox', color: '#9aa3a8', isInbox: true }],
        tasks: rows.map(([title, due, recurrence], i) => ({
          id: `t${i}`,
          projectId: 'inbox',
          title,
          description: '',
          priority: 4,
          dueDate: due === null ? null : dayKey(new Date(Date.now() + due * 86_400_000)),
          startDate: null,
          labels: [],
          completedAt: null,
          createdAt: now,
          updatedAt: now,
          parentId: null,
          sectionId: null,
          recurrence,
          remindAt: null,
          seriesId: null,
          type: 'task',
        })),
      }),
    );
  }, tasks);
  await page.reload();
  await page.getByRole('region', { name: 'Tasks' }).waitFor();
  return { page, errors };
}

/** @param {import('playwright-core').Page} page */
const storedTasks = (page) =>
  page.evaluate(
    () =>
      /** @type {{ title: string, dueDate: string | null, completedAt: string | null, recurrence: string | null }[]} */ (
        JSON.parse(localStorage.getItem('vantle-desktop-dev') ?? '{}').tasks
      ),
  );

/** @param {import('playwright-core').Page} page */
const dayFromNow = (page, days = 0) =>
  page.evaluate((n) => {
    const d = new Date(Date.now() + n * 86_400_000);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  }, days);

describe('task actions', () => {
  it('completing a repeating task shows its toast and schedules the next one', async () => {
    const { page, errors } = await pageWith([
      ['Water the plants', 0, 'daily'],
      ['Pay rent', 0, null],
    ]);
    const tasks = page.getByRole('region', { name: 'Tasks' });
    await tasks.getByRole('checkbox', { name: 'Complete Water the plants' }).click();
    await page.getByText('Completed “Water the plants”. Next one scheduled.').waitFor();

    const tomorrow = await dayFromNow(page, 1);
    // The next occurrence is listed with tomorrow's date.
    const row = tasks.getByRole('listitem').filter({ hasText: 'Water the plants' });
    await row.getByText(tomorrow).waitFor();
    const stored = (await storedTasks(page)).filter((t) => t.title === 'Water the plants');
    assert.deepEqual(
      stored.map((t) => [!!t.completedAt, t.dueDate, t.recurrence]),
      [
        [true, await dayFromNow(page), 'daily'],
        [false, tomorrow, 'daily'],
      ],
    );

    // The last task due today ends the day: its toast and the confetti overlay.
    await tasks.getByRole('checkbox', { name: 'Complete Pay rent' }).click();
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
    const tasks = page.getByRole('region', { name: 'Tasks' });
    await tasks.getByRole('button', { name: 'Delete Pay rent' }).click();
    await page.getByText('Deleted “Pay rent”').waitFor();
    await tasks.getByText('Pay rent').waitFor({ state: 'detached' });
    assert.equal((await storedTasks(page)).length, 1);

    await page.getByRole('button', { name: 'Undo' }).click();
    const row = tasks.getByRole('listitem').filter({ hasText: 'Pay rent' });
    await row.getByText(await dayFromNow(page, 2)).waitFor();
    assert.deepEqual((await storedTasks(page)).map((t) => t.title).sort(), [
      'Call mum',
      'Pay rent',
    ]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('shows no confetti when the system asks for reduced motion', async () => {
    const { page } = await pageWith([['Pay rent', 0, null]]);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.getByRole('checkbox', { name: 'Complete Pay rent' }).click();
    await page.getByText('Everything for today is done. Enjoy the rest of your day!').waitFor();
    assert.equal(await page.evaluate(() => document.querySelectorAll('canvas').length), 0);
    await page.close();
  });
});
