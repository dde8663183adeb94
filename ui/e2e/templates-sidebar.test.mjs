// Task templates and the sidebar settings in Debian's Chromium, browser mode: a built-in
// template added from the composer's chip with its checklist, a view hidden, moved and
// restyled from the Sidebar card, and a saved template deleted from the Task templates card.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';
import { day, INBOX, seedStore, storedWhen, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();
const SHOTS = process.env.VANTLE_SHOTS;
if (SHOTS) mkdirSync(SHOTS, { recursive: true });

/** @param {import('playwright-core').Page} page */
const sidebarViews = (page) =>
  page
    .getByRole('complementary', { name: 'Sidebar' })
    .getByRole('navigation', { name: 'Views' })
    .getByRole('button');

/** @param {import('playwright-core').Page} page */
const settingsCard = (page, /** @type {string} */ title) =>
  page.getByRole('region', { name: title });

describe('task templates and the sidebar settings', () => {
  it('adds a built-in template from the composer chip with its checklist as sub-tasks', async () => {
    const { page, errors } = await app.freshPage();
    await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Add task', exact: true }).click();
    await page.getByRole('button', { name: 'Add from a template' }).click();

    const menu = page.getByRole('menu');
    await menu.getByText('Add a task with its checklist').waitFor();
    const bills = menu.getByRole('menuitem', { name: /^Monthly bills/ });
    assert.equal(
      (await bills.innerText()).replace(/\s+/g, ' ').trim(),
      'Monthly bills 5 sub-tasks · Rent, Electricity, Internet',
    );
    assert.deepEqual(
      (await menu.getByRole('menuitem').allInnerTexts()).map((t) => t.split('\n')[0]),
      ['Monthly bills', 'Trip packing', 'Weekly review', 'Meeting prep'],
    );
    await menu.getByText('Save your own from a task: open it → Template').waitFor();
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/template-chip-menu.png` });

    await bills.click();
    await page.getByText('Added “Pay the monthly bills” with 5 sub-tasks').waitFor();
    // The menu hands the focus back to the name line.
    const name = page.getByRole('combobox', { name: 'Task name' });
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);

    const data = await storedWhen(page, (d) => (d.tasks ?? []).length === 6);
    const parent = data.tasks.find((/** @type {any} */ t) => !t.parentId);
    assert.equal(parent.title, 'Pay the monthly bills');
    assert.equal(parent.dueDate, day(0));
    assert.equal(parent.priority, 2);
    assert.deepEqual(parent.labels, ['bills']);
    assert.equal(parent.projectId, 'inbox');

    // The checklist shows as the task's sub-tasks in its panel.
    await page.getByRole('main').getByText('Pay the monthly bills').click();
    const subtasks = page.getByRole('list', { name: 'Sub-tasks' }).getByRole('listitem');
    await subtasks.first().waitFor();
    assert.deepEqual(
      (await subtasks.allInnerTexts()).map((t) => t.trim()),
      ['Rent', 'Electricity', 'Internet', 'Phone', 'Credit card'],
    );
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('hides, moves and restyles the sidebar from its settings card', async () => {
    const { page, errors } = await app.freshPage();
    await page.goto(`${app.server.url}?view=settings`);
    const card = settingsCard(page, 'Sidebar');
    await card.waitFor();
    assert.deepEqual(await sidebarViews(page).allInnerTexts(), [
      'My day',
      'Inbox',
      'Plan',
      'Priority matrix',
      'Daily goals',
      'Weekly review',
      'Stats',
      'Filters & labels',
    ]);
    // My day can move but not be hidden.
    assert.equal(await card.getByRole('switch', { name: 'Show My day' }).count(), 0);
    assert.equal(await card.getByRole('button', { name: 'Move My day up' }).isDisabled(), true);
    assert.equal(
      await card.getByRole('button', { name: 'Move Filters & labels down' }).isDisabled(),
      true,
    );

    await card.getByRole('switch', { name: 'Show Inbox' }).click();
    await sidebarViews(page).getByText('Inbox').waitFor({ state: 'detached' });
    await card.getByRole('button', { name: 'Move Plan up' }).click();
    await card.getByRole('button', { name: 'Move Plan up' }).click();
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll('nav[aria-label="Views"] button')]
          .map((b) => b.textContent?.trim())
          .join() ===
        'Plan,My day,Priority matrix,Daily goals,Weekly review,Stats,Filters & labels',
    );
    // The hidden view stays in the card, switched off, to be brought back.
    assert.deepEqual(
      (await card.getByRole('listitem').allInnerTexts()).map((t) => t.trim()),
      [
        'Plan',
        'My day',
        'Inbox',
        'Priority matrix',
        'Daily goals',
        'Weekly review',
        'Stats',
        'Filters & labels',
      ],
    );
    assert.equal(
      await card.getByRole('switch', { name: 'Show Inbox' }).getAttribute('aria-checked'),
      'false',
    );

    const sidebar = page.getByRole('complementary', { name: 'Sidebar' });
    assert.equal(await sidebar.getAttribute('data-style'), 'inset');
    await card.getByRole('radio', { name: 'Floating' }).click();
    await page.waitForFunction(
      () =>
        document.querySelector('aside[aria-label="Sidebar"]')?.getAttribute('data-style') ===
        'floating',
    );
    if (SHOTS) {
      await card.scrollIntoViewIfNeeded();
      await page.screenshot({ path: `${SHOTS}/sidebar-card.png` });
    }

    // "Open on" offers only the views this build has.
    assert.deepEqual(
      await page.getByRole('group', { name: 'Open on' }).getByRole('radio').allInnerTexts(),
      ['My day', 'Inbox', 'Plan', 'Stats'],
    );

    // All of it survives a reload.
    await page.reload();
    await sidebar.waitFor();
    assert.deepEqual(await sidebarViews(page).allInnerTexts(), [
      'Plan',
      'My day',
      'Priority matrix',
      'Daily goals',
      'Weekly review',
      'Stats',
      'Filters & labels',
    ]);
    assert.equal(await sidebar.getAttribute('data-style'), 'floating');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('deletes a saved template and hides and brings back a built-in one', async () => {
    const { page, errors } = await app.freshPage();
    await seedStore(page, {
      projects: [INBOX],
      tasks: [
        taskRecord({ id: 't0', title: 'Pack the car', dueDate: day(0) }),
        taskRecord({ id: 's1', title: 'Tent', parentId: 't0' }),
        taskRecord({ id: 's2', title: 'Stove', parentId: 't0' }),
      ],
    });
    await page.reload();
    await page.getByRole('main').getByText('Pack the car').click();
    await page.getByRole('button', { name: 'Template', exact: true }).click();
    await page
      .getByText("Saved “Pack the car” as a template. Use it from the composer's Template chip.")
      .waitFor();
    await page.keyboard.press('Escape');

    await page.goto(`${app.server.url}?view=settings`);
    const card = settingsCard(page, 'Task templates');
    const rows = card.getByRole('listitem');
    await rows.first().waitFor();
    assert.deepEqual(
      (await rows.allInnerTexts()).map((t) => t.replace(/\s+/g, ' ').trim()),
      [
        'Pack the car Tent · Stove Delete',
        'Monthly bills built-in Rent · Electricity · Internet · Phone · Credit card Hide',
        'Trip packing built-in Passport and tickets · Phone charger · Clothes for each day · Toiletries · Medicines Hide',
        'Weekly review built-in Clear the Inbox · Look at what got done · Reschedule what slipped · Pick 3 priorities for next week Hide',
        'Meeting prep built-in Read the agenda · Write down my questions · Share notes afterwards Hide',
      ],
    );
    assert.equal(
      await card.getByRole('button', { name: 'Show the built-in templates again' }).count(),
      0,
    );

    await rows.filter({ hasText: 'Pack the car' }).getByRole('button', { name: 'Delete' }).click();
    await rows.filter({ hasText: 'Pack the car' }).waitFor({ state: 'detached' });
    await storedWhen(
      page,
      (d) => Array.isArray(d.settings?.taskTemplates) && d.settings.taskTemplates.length === 0,
    );

    await rows.filter({ hasText: 'Trip packing' }).getByRole('button', { name: 'Hide' }).click();
    await rows.filter({ hasText: 'Trip packing' }).waitFor({ state: 'detached' });
    await card.getByRole('button', { name: 'Show the built-in templates again' }).click();
    await rows.filter({ hasText: 'Trip packing' }).waitFor();
    await storedWhen(page, (d) => JSON.stringify(d.settings?.hiddenTemplates) === '[]');
    assert.equal(await rows.count(), 4);

    // The composer's chip offers what the card leaves.
    await page.goto(app.server.url);
    await page.getByRole('button', { name: 'Add task', exact: true }).click();
    await page.getByRole('button', { name: 'Add from a template' }).click();
    assert.equal(
      await page
        .getByRole('menu')
        .getByRole('menuitem', { name: /Pack the car/ })
        .count(),
      0,
    );
    assert.deepEqual(errors, []);
    await page.close();
  });
});
