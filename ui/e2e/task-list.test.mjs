// The task list in Debian's Chromium, in browser mode, on the "Inbox & lists" view:
// manual order by drag and drop and by Alt+Arrow (kept across a reload), and selection
// mode with one bulk reschedule of three tasks, and one that fails.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { watchErrors } from './browser.mjs';
import { useBuiltApp } from './built-app.mjs';
import { seedStore, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/**
 * A fresh Inbox page whose browser store holds open Inbox tasks with the given titles
 * (priorities 1, 2, 3… so the priority order is the given order).
 * @param {string[]} titles
 */
async function inboxWith(titles) {
  const page = await app.browser.context.newPage();
  const errors = watchErrors(page);
  await page.goto(app.server.url);
  await seedStore(
    page,
    {
      tasks: titles.map((title, i) =>
        taskRecord({ id: `t${i}`, title, priority: Math.min(4, i + 1) }),
      ),
    },
    { clear: true },
  );
  await page.goto(`${app.server.url}?view=inbox`);
  await page.locator('main li[data-task-id]').first().waitFor();
  return { page, errors };
}

/** @param {import('playwright-core').Page} page */
const shownOrder = (page) =>
  page
    .locator('main li[data-task-id] [data-row-body] > span:first-child')
    .evaluateAll((spans) => spans.map((s) => s.textContent?.trim()));

/** @param {import('playwright-core').Page} page */
const storedTasks = (page) =>
  page.evaluate(
    () =>
      /** @type {{ title: string, dueDate: string | null, position?: number }[]} */ (
        JSON.parse(localStorage.getItem('vantle-desktop-dev') ?? '{}').tasks
      ),
  );

describe('task list', () => {
  it('reorders by drag and drop and Alt+Arrow in My order, and keeps the order after a reload', async () => {
    const { page, errors } = await inboxWith(['Alpha', 'Bravo', 'Charlie', 'Delta']);
    assert.deepEqual(await shownOrder(page), ['Alpha', 'Bravo', 'Charlie', 'Delta']);

    await page.getByRole('button', { name: 'Sort tasks' }).first().click();
    const menu = page.getByRole('menu');
    await menu.getByText('Sort tasks').waitFor();
    await menu.getByRole('menuitemradio', { name: /My order/ }).click();
    await page.locator('main [data-grip]').first().waitFor({ state: 'attached' });

    // Delta dropped on the upper half of Alpha goes first.
    const row = (/** @type {string} */ title) =>
      page.locator('main li[data-task-id]', { hasText: title });
    await row('Delta').dragTo(row('Alpha'), { targetPosition: { x: 40, y: 4 } });
    await page.waitForFunction(
      () =>
        document.querySelector('main li[data-task-id] [data-row-body]')?.textContent?.trim() ===
        'Delta',
    );
    assert.deepEqual(await shownOrder(page), ['Delta', 'Alpha', 'Bravo', 'Charlie']);

    // Alt+Arrow Down twice moves Alpha below Charlie; the focus stays on it.
    await row('Alpha').locator('[data-row-body]').focus();
    await page.keyboard.press('Alt+ArrowDown');
    await page.waitForFunction(
      () =>
        [
          ...document.querySelectorAll('main li[data-task-id] [data-row-body]'),
        ][2]?.textContent?.trim() === 'Alpha',
    );
    await page.keyboard.press('Alt+ArrowDown');
    await page.waitForFunction(
      () =>
        [
          ...document.querySelectorAll('main li[data-task-id] [data-row-body]'),
        ][3]?.textContent?.trim() === 'Alpha',
    );
    assert.equal(
      await page.evaluate(() => document.activeElement?.closest('li')?.textContent?.trim()),
      'Alpha',
    );
    // Alt+Arrow Up on Bravo puts it first.
    await row('Bravo').locator('[data-row-body]').focus();
    await page.keyboard.press('Alt+ArrowUp');
    await page.keyboard.press('Alt+ArrowUp');
    await page.waitForFunction(
      () =>
        document.querySelector('main li[data-task-id] [data-row-body]')?.textContent?.trim() ===
        'Bravo',
    );
    const expected = ['Bravo', 'Delta', 'Charlie', 'Alpha'];
    assert.deepEqual(await shownOrder(page), expected);

    await page.reload();
    await page.locator('main li[data-task-id]').first().waitFor();
    assert.deepEqual(await shownOrder(page), expected);
    const stored = (await storedTasks(page)).sort((a, b) => (a.position ?? 0) - (b.position ?? 0));
    assert.deepEqual(
      stored.map((t) => t.title),
      expected,
    );
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a long list draws only the rows in view and still reorders from the keyboard', async () => {
    const titles = Array.from({ length: 300 }, (_, i) => `Task ${String(i).padStart(3, '0')}`);
    const { page, errors } = await inboxWith(titles);
    const rows = page.locator('main li[data-task-id]');
    assert.ok((await rows.count()) < 80, `${await rows.count()} rows drawn`);

    await page.getByRole('button', { name: 'Sort tasks' }).first().click();
    await page.getByRole('menuitemradio', { name: /My order/ }).click();
    await page.locator('main [data-grip]').first().waitFor({ state: 'attached' });
    await rows.first().locator('[data-row-body]').focus();
    await page.keyboard.press('Alt+ArrowDown');
    await page.waitForFunction(
      () =>
        [
          ...document.querySelectorAll('main li[data-task-id] [data-row-body]'),
        ][1]?.textContent?.trim() === 'Task 000',
    );
    assert.equal(
      await page.evaluate(() => document.activeElement?.closest('li')?.textContent?.trim()),
      'Task 000',
    );

    // Scrolled to the end, the last task is drawn and the first ones are not.
    await page.evaluate(() => {
      const main = /** @type {HTMLElement} */ (document.querySelector('main'));
      main.scrollTop = main.scrollHeight;
    });
    await page.locator('main li[data-task-id]', { hasText: 'Task 299' }).waitFor();
    assert.equal(await page.locator('main li[data-task-id]', { hasText: 'Task 001' }).count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('selects three tasks with X and moves them to tomorrow in one bulk action', async () => {
    const { page, errors } = await inboxWith(['One', 'Two', 'Three', 'Four']);
    await page.locator('main').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('x');
    const toolbar = page.getByRole('toolbar', { name: 'Bulk actions' });
    await toolbar.waitFor();
    assert.equal(await toolbar.getByRole('button', { name: 'Tomorrow' }).isDisabled(), true);

    for (const title of ['One', 'Two', 'Four']) {
      await page.getByRole('checkbox', { name: `Select ${title}` }).click();
    }
    await toolbar.getByText('3 selected').waitFor();
    await toolbar.getByRole('button', { name: 'Tomorrow' }).click();
    await page.getByText('Updated 3 tasks').waitFor();
    await toolbar.waitFor({ state: 'hidden' });

    const tomorrow = await page.evaluate(() => {
      const d = new Date(Date.now() + 86_400_000);
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    const due = Object.fromEntries((await storedTasks(page)).map((t) => [t.title, t.dueDate]));
    assert.deepEqual(due, { One: tomorrow, Two: tomorrow, Three: null, Four: tomorrow });
    assert.equal(await page.getByRole('checkbox', { name: /^Select / }).count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a bulk action that fails shows one error and still ends selection mode', async () => {
    const { page, errors } = await inboxWith(['One', 'Two', 'Three']);
    await page.locator('main').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('x');
    const toolbar = page.getByRole('toolbar', { name: 'Bulk actions' });
    await toolbar.waitFor();
    for (const title of ['One', 'Two', 'Three']) {
      await page.getByRole('checkbox', { name: `Select ${title}` }).click();
    }
    await toolbar.getByText('3 selected').waitFor();
    // Another window of the same store deletes one of the selected tasks meanwhile.
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem('vantle-desktop-dev') ?? '{}');
      data.tasks = data.tasks.filter((/** @type {{ id: string }} */ t) => t.id !== 't1');
      localStorage.setItem('vantle-desktop-dev', JSON.stringify(data));
    });
    await toolbar.getByRole('button', { name: 'Tomorrow' }).click();
    await page.getByText('Something went wrong: task t1 not found').waitFor();
    await toolbar.waitFor({ state: 'hidden' });
    assert.equal(await page.getByText(/^Something went wrong/).count(), 1);
    assert.equal(await page.getByText(/^Updated \d+ task/).count(), 0);
    assert.equal(await page.getByRole('checkbox', { name: /^Select / }).count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
