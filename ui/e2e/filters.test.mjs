// Filters & labels and the priority matrix in Chromium, browser mode: a saved filter
// with its live count and invalid marking, kept across a reload; a label's colour; a
// matrix fix moving a task to another box.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';
import { day, INBOX, seedStore, storedWhen, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/** @param {import('playwright-core').Page} page */
const settings = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('vantle-settings') ?? '{}'));

/** @param {import('playwright-core').Page} page @param {string} view */
async function seeded(page, view) {
  await seedStore(page, {
    tasks: [
      taskRecord({ id: 'Ship report', labels: ['Work'], dueDate: day(2), priority: 1 }),
      taskRecord({
        id: 'Old report',
        labels: ['work'],
        dueDate: day(1),
        completedAt: new Date().toISOString(),
      }),
      taskRecord({ id: 'Plan trip', labels: ['travel'], dueDate: day(20) }),
      taskRecord({ id: 'Renew passport', dueDate: day(-2), priority: 4, projectId: 'home' }),
      taskRecord({ id: 'Sort photos', priority: 3 }),
    ],
    projects: [INBOX, { id: 'home', name: 'Home', color: '#10b981', isInbox: false }],
  });
  await page.goto(`${app.server.url}?view=${view}`);
  await page.getByRole('heading', { level: 1 }).waitFor();
}

describe('filters and the matrix', () => {
  it('saves a filter with a live count, marks an unreadable query, and keeps it after a reload', async () => {
    const { page, errors } = await app.freshPage();
    await seeded(page, 'filters');
    const side = page.getByRole('navigation', { name: 'Filters and labels' });
    await side.getByText('No saved filters yet.').waitFor();
    // Nothing saved: "Urgent" is shown, with the one open p1 task.
    const result = page.getByRole('region', { name: /^Urgent/ });
    await result.getByText('Ship report').waitFor();

    await page.getByRole('button', { name: 'New filter' }).click();
    const editor = page.getByRole('region', { name: 'New filter' });
    const name = editor.getByRole('textbox', { name: 'Name' });
    const query = editor.getByRole('textbox', { name: 'Query' });
    const save = editor.getByRole('button', { name: 'Save filter' });
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    assert.equal(await save.isDisabled(), true);
    await name.fill('Work week');
    await query.fill('|');
    assert.equal(await query.getAttribute('aria-invalid'), 'true');
    await editor.getByText('0 matching tasks').waitFor();
    await page.getByText('Type a query to see matching tasks.').waitFor();

    await query.fill('#work & 7 days');
    assert.equal(await query.getAttribute('aria-invalid'), 'false');
    await editor.getByText('1 matching task', { exact: true }).waitFor();
    const preview = page.getByRole('region', { name: /^Preview/ });
    await preview.getByText('Ship report').waitFor();
    // "Show done" lists the completed one too, and the count follows.
    await preview.getByRole('switch', { name: 'Show done' }).click();
    await editor.getByText('2 matching tasks').waitFor();
    await preview.getByText('Old report').waitFor();
    await preview.getByRole('switch', { name: 'Show done' }).click();
    await editor.getByText('1 matching task', { exact: true }).waitFor();

    await save.click();
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem('vantle-settings') ?? '{}').filters?.length === 1,
    );
    const data = await settings(page);
    assert.equal(data.filters.length, 1);
    assert.deepEqual((({ name, query, color }) => ({ name, query, color }))(data.filters[0]), {
      name: 'Work week',
      query: '#work & 7 days',
      color: '#8b5cf6',
    });

    await page.reload();
    const entry = side.getByRole('button', { name: /Work week/ });
    await entry.waitFor();
    assert.equal(await entry.getAttribute('aria-current'), 'true');
    assert.equal((await entry.textContent())?.replace(/\s+/g, ''), 'Workweek1');
    const shown = page.getByRole('region', { name: /^Work week/ });
    await shown.getByText('#work & 7 days').waitFor();
    await shown.getByText('Ship report').waitFor();
    assert.equal(await shown.getByText('Plan trip').count(), 0);
    assert.deepEqual(errors, []);
  });

  it('gives a label a colour that is saved under its lower-case name', async () => {
    const { page, errors } = await app.freshPage();
    await seeded(page, 'filters');
    const side = page.getByRole('navigation', { name: 'Filters and labels' });
    // "Work" and "work" are one label, under the form met first, with one open task.
    const work = side.getByRole('button', { name: /^Work/ });
    assert.equal((await work.textContent())?.replace(/\s+/g, ''), 'Work1');
    await side.getByRole('button', { name: 'Colour for Work' }).click();
    await page
      .getByRole('radiogroup', { name: 'Colour for Work' })
      .getByRole('radio', { name: 'Red' })
      .click();
    await page.waitForFunction(
      () =>
        JSON.parse(localStorage.getItem('vantle-settings') ?? '{}').labelColors?.work === '#ef4444',
    );
    await page.keyboard.press('Escape');
    const icon = work.locator('svg');
    assert.equal(await icon.evaluate((el) => getComputedStyle(el).color), 'rgb(239, 68, 68)');

    await work.click();
    const shown = page.getByRole('region', { name: /^#Work/ });
    await shown.getByText('Ship report').waitFor();
    assert.deepEqual(errors, []);
  });

  it('moves a task to "Do now" with its box\'s fix', async () => {
    const { page, errors } = await app.freshPage();
    await seeded(page, 'matrix');
    const box = (/** @type {string} */ name) => page.getByRole('region', { name, exact: true });
    await box('Quick wins').getByText('Renew passport').waitFor();
    await box('Do now').getByText('Nothing on fire. Nice.').waitFor();
    await box('Schedule').getByText('Ship report').waitFor();
    await box('Later').getByText('Sort photos').waitFor();

    await box('Quick wins').getByRole('button', { name: 'Make important: Renew passport' }).click();
    await box('Do now').getByText('Renew passport').waitFor();
    await box('Quick wins').getByText('Empty').waitFor();
    // Now important and overdue, it is offered "To today".
    await box('Do now').getByRole('button', { name: 'To today: Renew passport' }).click();
    const data = await storedWhen(page, (d) =>
      d.tasks.some((/** @type {any} */ t) => t.title === 'Renew passport' && t.dueDate === day(0)),
    );
    const task = data.tasks.find((/** @type {any} */ t) => t.title === 'Renew passport');
    assert.equal(task.priority, 2);
    await box('Do now').getByText('Renew passport').waitFor();
    assert.equal(
      await box('Do now').getByRole('button', { name: 'To today: Renew passport' }).count(),
      0,
    );
    assert.deepEqual(errors, []);
  });

  it('shows the first 8 of a box until "Show all"', async () => {
    const { page, errors } = await app.freshPage();
    await seedStore(page, {
      tasks: Array.from({ length: 10 }, (_, i) => taskRecord({ id: `Someday ${i + 1}` })),
    });
    await page.goto(`${app.server.url}?view=matrix`);
    const later = page.getByRole('region', { name: 'Later', exact: true });
    await later.getByRole('button', { name: 'Show all 10' }).click();
    await later.getByText('Someday 10').waitFor();
    await later.getByRole('button', { name: 'Show fewer' }).click();
    assert.equal(await later.getByText('Someday 10').count(), 0);
    assert.equal(await later.getByRole('listitem').count(), 8);
    assert.deepEqual(errors, []);
  });
});
