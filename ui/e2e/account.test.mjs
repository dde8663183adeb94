// Account mode in Debian's Chromium against the real `vantle-server`: signing up with the
// code from the server's outbox, signing in on a second browser, and a change made on one
// reaching the other through the event stream without a reload.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useAccountApp } from './account-app.mjs';
import { vantleServer } from './account-server.mjs';
import { launch, watchErrors } from './browser.mjs';

const PASSWORD = 'correct horse battery';
const EMAIL = `e2e-${process.pid}@example.com`;

describe('account mode', { skip: vantleServer ? false : 'no vantle-server built' }, () => {
  const account = useAccountApp();
  const { app } = account;

  /** @param {import('playwright-core').Page} page @param {'login' | 'signup'} mode */
  async function openForm(page, mode) {
    await page.getByRole('button', { name: 'Account menu' }).click();
    await page.getByRole('menuitem', { name: 'Sign in to sync' }).click();
    if (mode === 'signup') await page.getByRole('tab', { name: 'Create account' }).click();
    await page.getByRole('textbox', { name: 'Email' }).fill(EMAIL);
    await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page.getByRole('button', { name: 'Server…' }).click();
    await page.getByRole('textbox', { name: 'Server' }).fill(account.server.url);
  }

  /** @param {import('playwright-core').Page} page */
  const session = (page) =>
    page.evaluate(() => JSON.parse(localStorage.getItem('vantle-session') ?? 'null'));

  /** @param {import('playwright-core').Page} page @param {string} title */
  async function addTask(page, title) {
    const name = page.getByRole('combobox', { name: 'Task name' });
    // The composer stays open after a task, ready for the next.
    if ((await name.count()) === 0) {
      await page.getByRole('button', { name: 'Add task', exact: true }).click();
    }
    await name.fill(title);
    await name.press('Enter');
  }

  /** @param {string} title */
  async function onServer(title) {
    for (let i = 0; i < 100; i++) {
      const tasks = await account.server.get('/tasks', (await session(first)).accessToken);
      const found = tasks.filter((/** @type {{ title: string }} */ t) => t.title === title);
      if (found.length > 0) return found;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`"${title}" never reached the server`);
  }

  /** @type {import('playwright-core').Page} */
  let first;
  /** @type {string[]} */
  let firstErrors;

  it('signs up with the code the server mailed and syncs a new task', async () => {
    ({ page: first, errors: firstErrors } = await app.freshPage());
    await openForm(first, 'signup');
    await first.getByRole('textbox', { name: 'Name' }).fill('Ann Lee');
    await first.getByRole('button', { name: 'Create account' }).last().click();
    await first.getByRole('heading', { name: 'Check your email' }).waitFor();
    await first.getByRole('textbox', { name: 'Digit 1' }).focus();
    await first.keyboard.type(await account.server.codeFor(EMAIL));
    await first.locator('[data-mode="account"]').waitFor();
    await first.getByRole('button', { name: /^Synced\. Sync now$/ }).waitFor();
    const kept = await session(first);
    assert.equal(kept.user.email, EMAIL);
    assert.equal(kept.user.emailVerified, true);

    await addTask(first, 'Renew the passport');
    const [task] = await onServer('Renew the passport');
    assert.equal(task.title, 'Renew the passport');
    assert.deepEqual(firstErrors, []);
  });

  it('a second browser signed in to the account sees the first one’s change live', async () => {
    const other = await launch();
    try {
      const second = await other.context.newPage();
      const secondErrors = watchErrors(second);
      await second.goto(app.server.url);
      await openForm(second, 'login');
      await second.getByRole('button', { name: 'Sign in', exact: true }).last().click();
      await second.locator('[data-mode="account"]').waitFor();
      await second.getByText('Renew the passport').first().waitFor();
      // A mark the page would lose on any reload.
      await second.evaluate(() => Reflect.set(window, '__stayed', true));
      const loads = await second.evaluate(() => performance.getEntriesByType('navigation').length);

      await addTask(first, 'Water the ferns');
      await onServer('Water the ferns');
      await second.getByText('Water the ferns').first().waitFor({ timeout: 15_000 });
      assert.equal(await second.evaluate(() => Reflect.get(window, '__stayed')), true);
      assert.equal(
        await second.evaluate(() => performance.getEntriesByType('navigation').length),
        loads,
      );
      assert.deepEqual(secondErrors, []);
      assert.deepEqual(firstErrors, []);
    } finally {
      await other.close();
    }
  });
});
