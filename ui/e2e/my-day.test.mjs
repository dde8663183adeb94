// My day in Debian's Chromium, in browser mode: tasks added through the composer land
// in the right sections, the top three is picked and kept in the settings, overdue
// tasks move to today and back, and the composer is reached with the keyboard alone.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeViolations } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';
import { day, seedStore, stored, storedWhen, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/**
 * The accessibility rule violations inside the page's main area, as "rule: target". The
 * sort menu is the task list's own control and is checked with the list.
 * @param {import('playwright-core').Page} page
 */
const mainViolations = (page) => axeViolations(page, 'main', {}, ['[aria-label="Sort tasks"]']);

/** @param {import('playwright-core').Page} page @param {number} n */
const waitForTasks = (page, n) => storedWhen(page, (data) => (data.tasks ?? []).length === n);

/**
 * A page whose browser store holds the given tasks (title and due date, and any other field).
 * @param {({ title: string, dueDate: string | null } & Record<string, unknown>)[]} tasks
 */
async function seededPage(tasks) {
  const { page, errors } = await app.freshPage();
  await seedStore(page, {
    tasks: tasks.map((t, i) => taskRecord({ id: `seed-${i}`, position: i, ...t })),
  });
  await page.reload();
  await page.getByRole('heading', { level: 1 }).waitFor();
  return { page, errors };
}

describe('My day', () => {
  it('adds tasks through the composer and pins the top three', async () => {
    const { page, errors } = await app.freshPage();
    // An empty store greets with the welcome card; its first button opens the composer.
    await page.getByRole('region', { name: 'Welcome to Vantle' }).waitFor();
    await page.getByRole('button', { name: 'Add my first task' }).click();
    const name = page.getByRole('combobox', { name: 'Task name' });
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    const lines = ['Write the report p1', 'Buy stamps p3', 'Plan the trip tomorrow p2'];
    for (const [i, line] of lines.entries()) {
      await name.fill(line);
      await name.press('Enter');
      await waitForTasks(page, i + 1);
    }
    const [today, tomorrow] = [day(0), day(1)];
    const tasks = (await stored(page)).tasks;
    assert.deepEqual(
      tasks.map((/** @type {any} */ t) => [t.title, t.dueDate, t.priority]),
      [
        ['Write the report', today, 1],
        ['Buy stamps', today, 3],
        ['Plan the trip', tomorrow, 2],
      ],
    );
    // Two are due today, the third waits under "Coming up".
    await page.getByText('2 tasks to go.').waitFor();
    await page.getByRole('img', { name: '0 of 2 done' }).waitFor();
    const comingUp = page.getByRole('region', { name: 'Coming up' });
    await comingUp.getByText('Plan the trip').waitFor();
    assert.equal(await page.getByRole('region', { name: 'Welcome to Vantle' }).count(), 0);

    // Pick three; the Pick button leaves once three are pinned.
    const top = page.getByRole('region', { name: "Today's top 3" });
    await top.getByText('Pick up to three tasks that would make today count.').waitFor();
    await top.getByRole('button', { name: 'Pick', exact: true }).click();
    const picks = top.getByRole('list', { name: 'Pick a task' });
    // Candidates: due today first, then later.
    const offered = await picks
      .getByRole('button')
      .evaluateAll((els) =>
        els.map((el) => [...el.querySelectorAll('span')].map((s) => s.textContent?.trim())),
      );
    assert.deepEqual(offered, [
      ['Write the report', 'Today'],
      ['Buy stamps', 'Today'],
      ['Plan the trip', 'Tomorrow'],
    ]);
    await picks.getByRole('button', { name: /Plan the trip/ }).click();
    await top.getByText('0 of 1 done').waitFor();
    await picks.getByRole('button', { name: /Write the report/ }).click();
    await picks.getByRole('button', { name: /Buy stamps/ }).click();
    await top.getByText('0 of 3 done').waitFor();
    assert.equal(await top.getByRole('button', { name: 'Pick', exact: true }).count(), 0);
    assert.equal(await top.getByRole('list', { name: 'Pick a task' }).count(), 0);
    const ids = (/** @type {string[]} */ titles) =>
      titles.map((title) => tasks.find((/** @type {any} */ t) => t.title === title).id);
    const settings = await page.evaluate(() =>
      JSON.parse(localStorage.getItem('vantle-settings') ?? '{}'),
    );
    assert.deepEqual(settings.top3, {
      day: today,
      ids: ids(['Plan the trip', 'Write the report', 'Buy stamps']),
    });

    // Unpinning frees a place; the pins survive a reload.
    await top.getByRole('button', { name: 'Unpin Write the report' }).click();
    await top.getByText('0 of 2 done').waitFor();
    await top.getByRole('button', { name: 'Pick', exact: true }).waitFor();
    await page.reload();
    await page.getByRole('region', { name: "Today's top 3" }).getByText('0 of 2 done').waitFor();
    await page
      .getByRole('region', { name: 'Today', exact: true })
      .getByText('Buy stamps')
      .waitFor();
    assert.deepEqual(await mainViolations(page), []);
    // The week's bars open Plan, from the keyboard and under the pointer.
    await page.getByRole('button', { name: '3 tasks planned over the next 7 days' }).focus();
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'Plan', level: 1 }).waitFor();
    await page.goto(`${app.server.url}?view=home`);
    await page.getByRole('region', { name: 'Overview' }).getByTitle('2 tasks').click();
    await page.getByRole('heading', { name: 'Plan', level: 1 }).waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('moves every overdue task to today and Undo gives each its own date back', async () => {
    const [yesterday, threeAgo, today] = [day(-1), day(-3), day(0)];
    const { page, errors } = await seededPage([
      { title: 'Renew passport', dueDate: yesterday },
      { title: 'Send the invoice', dueDate: threeAgo },
      { title: 'Water the plants', dueDate: today },
    ]);
    const overdue = page.getByRole('region', { name: 'Overdue' });
    await overdue.getByText('Renew passport').waitFor();
    await page.getByText('3 tasks to go, 2 overdue.').waitFor();
    await overdue.getByRole('button', { name: 'Move all to today' }).click();
    await page.getByText('Moved 2 tasks to today').waitFor();
    assert.equal(await overdue.count(), 0);
    await page.getByText('3 tasks to go.').waitFor();
    const moved = (await stored(page)).tasks.map((/** @type {any} */ t) => t.dueDate);
    assert.deepEqual(moved, [today, today, today]);

    await page.getByRole('button', { name: 'Undo' }).click();
    await page.getByRole('region', { name: 'Overdue' }).getByText('Send the invoice').waitFor();
    const restored = (await stored(page)).tasks.map((/** @type {any} */ t) => t.dueDate);
    assert.deepEqual(restored, [yesterday, threeAgo, today]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('keeps "Completed" and "Coming up" in the store\'s order, without drag grips', async () => {
    const [today, tomorrow] = [day(0), day(1)];
    const doneAt = new Date().toISOString();
    // Store order, priority order and the saved positions all differ.
    const { page, errors } = await seededPage(
      [
        { title: 'Call the bank', dueDate: today, priority: 2 },
        { title: 'Book the dentist', dueDate: today, priority: 3 },
        { title: 'Later low', dueDate: tomorrow, priority: 4 },
        { title: 'Later high', dueDate: tomorrow, priority: 1 },
        { title: 'Done low', dueDate: today, priority: 4, completedAt: doneAt },
        { title: 'Done high', dueDate: today, priority: 1, completedAt: doneAt },
      ].map((t, i) => ({ ...t, position: 100 - i })),
    );
    await page.getByRole('button', { name: 'Completed · 2' }).click();
    /** @param {string} name */
    const rows = (name) =>
      page
        .getByRole('list', { name, exact: true })
        .locator('li[data-task-id] [data-row-body] > span:first-child')
        .evaluateAll((spans) => spans.map((s) => s.textContent?.trim()));
    const check = async () => {
      assert.deepEqual(await rows('Completed today'), ['Done low', 'Done high']);
      assert.deepEqual(await rows('Tomorrow'), ['Later low', 'Later high']);
    };
    await check();
    // In "My order" only today's own list can be dragged.
    const todaySection = page.getByRole('region', { name: 'Today', exact: true });
    await todaySection.getByRole('button', { name: 'Sort tasks' }).click();
    await page.getByRole('menuitemradio', { name: /My order/ }).click();
    await todaySection
      .getByRole('list', { name: "Today's tasks" })
      .locator('[data-grip]')
      .first()
      .waitFor({ state: 'attached' });
    await check();
    for (const name of ['Completed today', 'Tomorrow']) {
      const list = page.getByRole('list', { name, exact: true });
      assert.equal(await list.locator('[data-grip]').count(), 0, name);
      assert.equal(await list.locator('li[draggable]').count(), 0, name);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('Escape in the composer closes the composer and leaves selection mode on', async () => {
    const { page, errors } = await seededPage([{ title: 'Water the plants', dueDate: day(0) }]);
    await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
    await page.keyboard.press('x');
    const toolbar = page.getByRole('toolbar', { name: 'Bulk actions' });
    await toolbar.waitFor();
    // The bulk toolbar floats over the list's foot, so reach "Add task" from the keyboard.
    await page.getByRole('button', { name: /^Add task/ }).focus();
    await page.keyboard.press('Enter');
    const name = page.getByRole('combobox', { name: 'Task name' });
    await name.waitFor();
    await name.press('Escape');
    await name.waitFor({ state: 'detached' });
    assert.equal(await toolbar.isVisible(), true);
    // The next Escape ends selection mode.
    await page.keyboard.press('Escape');
    await toolbar.waitFor({ state: 'hidden' });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('reaches the composer with the keyboard alone', async () => {
    const today = day(0);
    const { page: seeded } = await seededPage([{ title: 'Water the plants', dueDate: today }]);
    const name = seeded.getByRole('combobox', { name: 'Task name' });
    assert.equal(await name.count(), 0);
    await seeded.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
    // The quick-add key opens the composer with the focus in it.
    await seeded.keyboard.press('q');
    await name.waitFor();
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    assert.equal(await name.inputValue(), '');
    await name.press('Escape');
    await seeded.getByRole('button', { name: /^Add task/ }).waitFor();
    assert.equal(await name.count(), 0);

    // Tab to "Add task" and press Enter: the same composer, focused.
    await seeded.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
    let reached = false;
    for (let i = 0; i < 60 && !reached; i += 1) {
      await seeded.keyboard.press('Tab');
      reached = await seeded.evaluate(
        () => document.activeElement?.textContent?.trim().startsWith('Add task') ?? false,
      );
    }
    assert.ok(reached, 'Tab reaches the "Add task" button');
    await seeded.keyboard.press('Enter');
    await name.waitFor();
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    await name.fill('Stretch p2');
    await seeded.keyboard.press('Enter');
    await seeded.getByRole('region', { name: 'Today', exact: true }).getByText('Stretch').waitFor();
    const titles = (await stored(seeded)).tasks.map((/** @type {any} */ t) => [t.title, t.dueDate]);
    assert.deepEqual(titles, [
      ['Water the plants', today],
      ['Stretch', today],
    ]);
    await seeded.close();
  });
});
