// A full morning in Chromium (browser mode), as a person would live it: three tasks through
// My day's composer, the top three, a task moved to Thursday, the palette to a project, a
// project from a template, archived and brought back with Undo. Once with the mouse (and a
// real drag in the agenda), once with the keyboard alone.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';
import { day, stored, storedWhen } from './fixtures.mjs';

const app = useBuiltApp();

/** Days from today to the next Thursday inside the agenda's week (today itself when Thursday). */
const toThursday =
  [0, 1, 2, 3, 4, 5, 6].find((n) => new Date(`${day(n)}T12:00`).getDay() === 4) ?? 0;

/** @param {any} blob @param {string} title */
const taskOf = (blob, title) => blob.tasks.find((/** @type {any} */ t) => t.title === title);

/**
 * Presses Tab until the element has the focus: it is reachable from the keyboard.
 * @param {import('playwright-core').Page} page
 * @param {import('playwright-core').Locator} target
 */
async function tabTo(page, target, max = 120) {
  await target.waitFor();
  for (let i = 0; i < max; i += 1) {
    if (await target.evaluate((el) => el === document.activeElement)) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reached ${target}`);
}

const LINES = ['Write the report p1', 'Buy stamps today p3', 'Plan the trip tomorrow p2'];

/** @param {import('playwright-core').Page} page */
async function checkThreeTasks(page) {
  await storedWhen(page, (b) => b.tasks?.length === 3);
  const blob = await stored(page);
  assert.deepEqual(
    blob.tasks.map((/** @type {any} */ t) => [t.title, t.dueDate, t.priority]),
    // My day's composer dates a line without a date for today.
    [
      ['Write the report', day(0), 1],
      ['Buy stamps', day(0), 3],
      ['Plan the trip', day(1), 2],
    ],
  );
}

/** @param {import('playwright-core').Page} page */
async function checkTopThree(page) {
  const settings = await page.evaluate(() =>
    JSON.parse(localStorage.getItem('vantle-settings') ?? '{}'),
  );
  const blob = await stored(page);
  const ids = ['Write the report', 'Buy stamps', 'Plan the trip'].map((t) => taskOf(blob, t).id);
  assert.deepEqual(settings.top3?.day, day(0));
  assert.deepEqual([...settings.top3.ids].sort(), [...ids].sort());
}

describe('a morning with Vantle', () => {
  it('with the mouse: composer, top three, a drag to Thursday, palette, template, archive and Undo', async () => {
    const { page, errors } = await app.freshPage();
    await page.setViewportSize({ width: 1400, height: 1000 });
    await page.getByRole('button', { name: 'Add my first task' }).click();
    const name = page.getByRole('combobox', { name: 'Task name' });
    for (const line of LINES) {
      await name.fill(line);
      await name.press('Enter');
    }
    await checkThreeTasks(page);

    const top = page.getByRole('region', { name: "Today's top 3" });
    await top.getByRole('button', { name: 'Pick', exact: true }).click();
    const picks = top.getByRole('list', { name: 'Pick a task' });
    for (const title of ['Write the report', 'Buy stamps', 'Plan the trip']) {
      await picks.getByRole('button', { name: new RegExp(title) }).click();
    }
    await top.getByText('0 of 3 done').waitFor();
    await checkTopThree(page);

    await page
      .getByRole('navigation', { name: 'Views' })
      .getByRole('button', { name: /^Plan/ })
      .click();
    const source = page
      .locator(`#plan-${day(0)}`)
      .locator('[draggable="true"]', { hasText: 'Buy stamps' });
    await source.dragTo(page.locator(`#plan-${day(toThursday)}`));
    await storedWhen(page, (b) => taskOf(b, 'Buy stamps').dueDate === day(toThursday));
    await page
      .locator(`#plan-${day(toThursday)}`)
      .getByText('Buy stamps')
      .waitFor();

    // A project from a template, then the palette back to it from My day.
    await page.getByRole('button', { name: 'New project' }).first().click();
    const dialog = page.getByRole('dialog', { name: 'New project' });
    await dialog.getByRole('radio', { name: /Weekly review/ }).click();
    await dialog.getByRole('button', { name: 'Create project' }).click();
    await page.getByText('Created “Weekly review”').waitFor();
    await page
      .getByRole('navigation', { name: 'Views' })
      .getByRole('button', { name: /^My day/ })
      .click();
    await page.keyboard.press('Control+k');
    await page
      .getByRole('dialog', { name: 'Command palette' })
      .getByRole('combobox')
      .fill('weekly');
    await page
      .getByRole('dialog', { name: 'Command palette' })
      // The project, not the review view of the same name above it.
      .getByRole('option', { name: /^Weekly review$/ })
      .click();
    const projectName = page.getByRole('textbox', { name: 'Project name' });
    await projectName.waitFor();
    assert.equal(await projectName.inputValue(), 'Weekly review');

    await page.getByRole('button', { name: 'Project menu' }).click();
    await page.getByRole('menuitem', { name: 'Archive project' }).click();
    await page.getByText('Archived “Weekly review”').waitFor();
    await storedWhen(page, (b) =>
      b.projects.some((/** @type {any} */ p) => p.name === 'Weekly review' && p.archived),
    );
    await page.getByRole('button', { name: 'Undo' }).click();
    await storedWhen(page, (b) =>
      b.projects.some((/** @type {any} */ p) => p.name === 'Weekly review' && !p.archived),
    );
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('with the keyboard alone', async () => {
    const { page, errors } = await app.freshPage();
    await page.getByRole('heading', { level: 1 }).waitFor();
    // Q opens My day's composer with the focus in it.
    await page.keyboard.press('q');
    const name = page.getByRole('combobox', { name: 'Task name' });
    await name.waitFor();
    for (const line of LINES) {
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
    }
    await checkThreeTasks(page);
    await page.keyboard.press('Escape');

    const top = page.getByRole('region', { name: "Today's top 3" });
    await tabTo(page, top.getByRole('button', { name: 'Pick', exact: true }));
    await page.keyboard.press('Enter');
    const picks = top.getByRole('list', { name: 'Pick a task' });
    for (const title of ['Write the report', 'Buy stamps', 'Plan the trip']) {
      await tabTo(page, picks.getByRole('button', { name: new RegExp(title) }));
      await page.keyboard.press('Enter');
    }
    await top.getByText('0 of 3 done').waitFor();
    await checkTopThree(page);

    // Plan, then the task's panel: its due date picker moves it to Thursday.
    await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
    await page.keyboard.press('3');
    await page.getByRole('heading', { name: 'Plan', level: 1 }).waitFor();
    const row = page
      .locator(`#plan-${day(0)}`)
      .getByRole('button', { name: /Buy stamps/ })
      .first();
    await tabTo(page, row);
    await page.keyboard.press('Enter');
    const panel = page.getByRole('dialog');
    await tabTo(page, panel.getByRole('button', { name: /^Due date:/ }));
    await page.keyboard.press('Enter');
    const todayCell = page.locator(`[data-bits-day][data-value="${day(0)}"]`);
    await tabTo(page, todayCell);
    for (let i = 0; i < toThursday; i += 1) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await storedWhen(page, (b) => taskOf(b, 'Buy stamps').dueDate === day(toThursday));
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
    await page
      .locator(`#plan-${day(toThursday)}`)
      .getByText('Buy stamps')
      .waitFor();

    // The palette's "New project", a template chosen with the arrows, then Create.
    const palette = page.getByRole('dialog', { name: 'Command palette' });
    const paletteField = palette.getByRole('combobox');
    await page.keyboard.press('Control+k');
    await page.keyboard.type('new project');
    // Enter takes the highlighted entry: wait until the filtered list highlights the wanted one.
    await palette.getByRole('option', { name: /^New project/, selected: true }).waitFor();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'New project' });
    // The dialog puts the focus in the name field itself; Tab then reaches the templates.
    const nameField = dialog.getByRole('textbox', { name: 'Name' });
    await nameField.waitFor();
    await page.waitForFunction(
      () => document.activeElement?.getAttribute('placeholder') === 'e.g. Website relaunch',
    );
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowRight');
    await dialog.getByRole('radio', { name: /Weekly review/, checked: true }).waitFor();
    await tabTo(page, dialog.getByRole('button', { name: 'Create project' }));
    await page.keyboard.press('Enter');
    await page.getByText('Created “Weekly review”').waitFor();
    await dialog.waitFor({ state: 'detached' });

    // Back to My day, then the palette jumps to the project.
    await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
    await page.keyboard.press('1');
    await page.getByRole('region', { name: "Today's top 3" }).waitFor();
    await page.keyboard.press('Control+k');
    await page.keyboard.type('weekly');
    assert.equal(await paletteField.inputValue(), 'weekly');
    // The review's action and view come first; the project is the third entry.
    await palette.getByRole('option', { name: /Weekly review/, selected: true }).waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await palette.getByRole('option', { name: /^Weekly review$/, selected: true }).waitFor();
    await page.keyboard.press('Enter');
    const projectName = page.getByRole('textbox', { name: 'Project name' });
    await projectName.waitFor();
    assert.equal(await projectName.inputValue(), 'Weekly review');

    // Archive from the project menu, then Undo from the toast.
    await tabTo(page, page.getByRole('button', { name: 'Project menu' }));
    await page.keyboard.press('Enter');
    const archive = page.getByRole('menuitem', { name: 'Archive project' });
    await archive.waitFor();
    for (
      let i = 0;
      i < 10 && !(await archive.evaluate((el) => el === document.activeElement));
      i += 1
    ) {
      await page.keyboard.press('ArrowDown');
    }
    await page.keyboard.press('Enter');
    await page.getByText('Archived “Weekly review”').waitFor();
    await storedWhen(page, (b) =>
      b.projects.some((/** @type {any} */ p) => p.name === 'Weekly review' && p.archived),
    );
    await tabTo(page, page.getByRole('button', { name: 'Undo' }), 200);
    await page.keyboard.press('Enter');
    await storedWhen(page, (b) =>
      b.projects.some((/** @type {any} */ p) => p.name === 'Weekly review' && !p.archived),
    );
    assert.deepEqual(errors, []);
    await page.close();
  });
});
