// The import card in Chromium, browser mode: export files picked in the real settings
// card, their preview, the import, and what it made as the project pages show it.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeNodes } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';
import { stored } from './fixtures.mjs';

const app = useBuiltApp();
const SAMPLES = new URL('../data/import/samples/', import.meta.url).pathname;

/** @param {import('playwright-core').Page} page */
const card = (page) => page.getByRole('region', { name: 'Import from Todoist' });

/**
 * Sets the hidden picker's files, as choosing them in the dialog does.
 * @param {import('playwright-core').Page} page
 * @param {string[]} names
 */
const pick = (page, names) =>
  card(page)
    .getByLabel('Todoist export files')
    .setInputFiles(names.map((n) => SAMPLES + n));

/** @param {import('playwright-core').Page} page */
async function openSettings(page) {
  await page.goto(`${app.server.url}?view=settings`);
  await card(page).waitFor();
}

/** @param {import('playwright-core').Page} page */
async function seriousViolations(page) {
  return (await axeNodes(page, '[data-import-card]')).filter(
    (v) => v.impact === 'serious' || v.impact === 'critical',
  );
}

/**
 * The rows of one section (or the loose tasks) on a project page: title and meta text.
 * @param {import('playwright-core').Locator} region
 */
const rows = (region) =>
  region
    .locator('[data-row-body]')
    .evaluateAll((els) => els.map((el) => (el.textContent ?? '').replace(/\s+/g, ' ').trim()));

/** @param {import('playwright-core').Page} page @param {string} name */
async function openProject(page, name) {
  await page.goto(`${app.server.url}?view=projects`);
  await page.getByRole('button', { name: `Open ${name}`, exact: true }).click();
  await page.getByRole('textbox', { name: 'Project name' }).waitFor();
  assert.equal(await page.getByRole('textbox', { name: 'Project name' }).inputValue(), name);
}

/** @param {import('playwright-core').Page} page @param {string} name */
const section = (page, name) =>
  page.getByRole('region', { name: 'Tasks' }).getByRole('region', { name, exact: true });

describe('import from export files', () => {
  it('previews three files, imports them and shows projects, sections, sub-tasks, dates, priorities and labels', async () => {
    const { page, errors } = await app.freshPage();
    await openSettings(page);
    assert.deepEqual(await seriousViolations(page), []);

    await pick(page, ['work_stuff-2024.csv', 'backup.json', 'Home-errands.csv']);
    const summary = card(page).locator('[data-import-preview] p').first();
    await summary.waitFor();
    assert.equal(
      (await summary.textContent())?.replace(/\s+/g, ' ').trim(),
      '23 tasks in 6 projects, 3 sections',
    );
    const chips = card(page)
      .getByRole('list', { name: 'Projects to import' })
      .getByRole('listitem');
    assert.deepEqual(
      await chips.evaluateAll((els) =>
        els.map((el) => [
          el.textContent?.trim(),
          getComputedStyle(/** @type {Element} */ (el.querySelector('span'))).backgroundColor,
        ]),
      ),
      [
        ['work stuff 2024', 'rgb(249, 115, 22)'],
        ['Inbox (Todoist)', 'rgb(184, 184, 184)'],
        ['Garden', 'rgb(126, 204, 73)'],
        ['Someday', 'rgb(59, 130, 246)'],
        ['Imported', 'rgb(249, 115, 22)'],
        ['Home errands', 'rgb(59, 130, 246)'],
      ],
    );
    const completed = card(page).getByRole('switch', { name: 'Include completed tasks' });
    assert.equal(await completed.getAttribute('aria-checked'), 'false');
    assert.equal(
      await card(page).getByRole('button', { name: 'Choose CSV or JSON files' }).count(),
      0,
    );
    assert.deepEqual(await seriousViolations(page), []);
    // Nothing is made before the person confirms.
    assert.equal((await stored(page)).tasks?.length ?? 0, 0);

    await card(page).getByRole('button', { name: 'Import', exact: true }).click();
    await card(page).getByText('Imported 21 tasks into 6 projects.').waitFor();
    await page.getByText('Imported 21 tasks into 6 projects', { exact: true }).waitFor();
    await card(page).getByRole('button', { name: 'Choose CSV or JSON files' }).waitFor();

    // The project pages, from the projects overview.
    await openProject(page, 'work stuff 2024');
    const tasks = page.getByRole('region', { name: 'Tasks' });
    await section(page, 'Reports').waitFor();
    assert.deepEqual(await tasks.getByRole('heading', { level: 3 }).allTextContents(), [
      'Reports',
      'Section',
    ]);
    const all = await rows(tasks);
    assert.ok(
      all.some((r) => /^Plan the offsite.*0\/2.*work.*planning/.test(r)),
      all.join('\n'),
    );
    assert.match((await rows(section(page, 'Reports')))[0] ?? '', /^Quarterly report.*finance/);
    assert.match((await rows(section(page, 'Section')))[0] ?? '', /^@solo.*solo/);

    await openProject(page, 'Garden');
    assert.deepEqual(await tasks.getByRole('heading', { level: 3 }).allTextContents(), ['Spring']);
    assert.match((await rows(section(page, 'Spring')))[0] ?? '', /^Plant bulbs.*0\/3/);
    await tasks.getByText('Fix the fence').waitFor();
    await tasks.getByText('Parent gone').waitFor();

    // The row shows the labels; the task panel the turned-round priority.
    await openProject(page, 'Inbox (Todoist)');
    await tasks.getByText('Renew passport').waitFor();
    assert.match((await rows(tasks))[0] ?? '', /^Renew passport.*admin.*travel/);
    await tasks.getByText('Renew passport').click();
    const panel = page.getByRole('dialog').filter({ has: page.getByLabel('Task title') });
    await panel.waitFor();
    assert.equal(
      await panel.getByRole('button', { name: 'Priority 1' }).getAttribute('aria-pressed'),
      'true',
    );
    await page.keyboard.press('Escape');

    const data = await stored(page);
    /** @param {string} title */
    const made = (title) => data.tasks.find((/** @type {any} */ t) => t.title === title);
    assert.equal(data.tasks.length, 21);
    assert.deepEqual(
      ['Renew passport', 'Plant bulbs', 'Buy bulbs', 'Lost and found', 'Plan the offsite'].map(
        (t) => made(t).priority,
      ),
      [1, 2, 3, 4, 1],
    );
    assert.equal(made('Renew passport').dueDate, '2027-01-15');
    assert.equal(made('Plant bulbs').recurrence, 'weekly');
    assert.equal(made('Orphan sub-task').parentId, null);
    assert.equal(made('Ask a neighbour').parentId, made('Plant bulbs').id);
    assert.equal(made('Bread').parentId, made('Groceries').id);
    assert.deepEqual(made('Groceries').labels, ['errand', 'home']);
    assert.equal(made('Learn the cello'), undefined);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('shows each bad file’s message and creates nothing', async () => {
    const { page, errors } = await app.freshPage();
    await openSettings(page);
    const before = JSON.stringify(await stored(page));
    for (const [name, message] of /** @type {[string, string][]} */ ([
      ['empty.csv', 'The file is empty'],
      [
        'not-an-export.csv',
        'This does not look like a Todoist CSV export (no TYPE and CONTENT columns)',
      ],
      ['broken.json', 'The file is not valid JSON'],
      ['nothing.json', 'No Todoist projects or tasks found in this file'],
    ])) {
      await pick(page, ['backup.json', name]);
      await card(page).getByRole('alert').filter({ hasText: message }).waitFor();
      assert.equal(await card(page).locator('[data-import-preview]').count(), 0);
    }
    assert.deepEqual(await seriousViolations(page), []);
    assert.equal(JSON.stringify(await stored(page)), before);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
