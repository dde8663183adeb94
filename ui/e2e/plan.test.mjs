// Plan in Debian's Chromium, in browser mode: tasks dragged between days with real
// HTML5 drag and drop in the agenda and the month grid, month navigation, and the
// month grid used from the keyboard.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeViolations } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';
import { day, seedStore, stored, storedWhen, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/**
 * The accessibility rule violations inside the page's main area, as "rule: target".
 * @param {import('playwright-core').Page} page
 */
const mainViolations = (page) => axeViolations(page, 'main');

/** @param {import('playwright-core').Page} page @param {string} title */
const dueOf = async (page, title) =>
  (await stored(page)).tasks.find((/** @type {any} */ t) => t.title === title)?.dueDate;

/** @param {import('playwright-core').Page} page @param {string} title @param {string | null} due */
const waitForDue = (page, title, due) =>
  storedWhen(
    page,
    (data) => data.tasks.find((/** @type {any} */ t) => t.title === title)?.dueDate === due,
  );

/**
 * Plan on a browser store holding the given tasks.
 * @param {{ title: string, dueDate: string | null, priority?: number }[]} tasks
 */
async function planPage(tasks) {
  const { page, errors } = await app.freshPage();
  await seedStore(page, {
    tasks: tasks.map((t, i) => taskRecord({ id: `seed-${i}`, position: i, ...t })),
  });
  await page.goto(`${app.server.url}?view=plan`);
  await page.getByRole('heading', { name: 'Plan', level: 1 }).waitFor();
  return { page, errors };
}

/**
 * The workload button of a day key, by its name: short weekday, day number and count.
 * @param {import('playwright-core').Page} page @param {string} key @param {number} count
 */
async function workloadButton(page, key, count) {
  const short = await page.evaluate(
    (k) => new Date(`${k}T12:00`).toLocaleDateString(undefined, { weekday: 'short' }),
    key,
  );
  const name = `${short} ${Number(key.slice(8))}, ${count} task${count === 1 ? '' : 's'}`;
  return page.getByRole('group', { name: 'Workload' }).getByRole('button', { name, exact: true });
}

/** @param {import('playwright-core').Page} page @param {string} key */
const longDate = (page, key) =>
  page.evaluate((k) => {
    const [y, m, d] = k.split('-').map(Number);
    return new Date(y ?? 0, (m ?? 1) - 1, d).toLocaleDateString(undefined, {
      weekday: 'long',
      day: 'numeric',
      month: 'long',
    });
  }, key);

describe('Plan', () => {
  it('moves a task to Thursday by dragging it in the agenda, and back to no date', async () => {
    // The next Thursday in the agenda's seven days; the task starts on another day.
    const offset = [1, 2, 3, 4, 5, 6].find((n) => new Date(`${day(n)}T12:00`).getDay() === 4);
    const thursday = day(offset ?? 0);
    const yesterday = day(-1);
    const { page, errors } = await planPage([
      { title: 'Pay rent', dueDate: yesterday },
      { title: 'Read a chapter', dueDate: null },
    ]);
    await page.getByText('The next 7 days. Drag a task onto another day to move it.').waitFor();
    // An overdue task shows in today's block and counts on today's workload button.
    const todayBlock = page.locator(`#plan-${day(0)}`);
    await todayBlock.getByText('Pay rent').waitFor();
    const row = todayBlock.locator('[draggable="true"]', { hasText: 'Pay rent' });
    await row.waitFor();
    await (await workloadButton(page, day(0), 1)).waitFor();

    await row.dragTo(page.locator(`#plan-${thursday}`));
    await waitForDue(page, 'Pay rent', thursday);
    await page.locator(`#plan-${thursday}`).getByText('Pay rent').waitFor();
    await (await workloadButton(page, day(0), 0)).waitFor();

    await page.reload();
    await page.locator(`#plan-${thursday}`).getByText('Pay rent').waitFor();
    assert.equal(await dueOf(page, 'Pay rent'), thursday);

    // The "No date" block takes it back and clears the date; a tall window keeps both
    // ends of the drag on screen.
    await page.setViewportSize({ width: 1200, height: 1800 });
    const noDate = page.getByRole('region', { name: 'No date' });
    await page
      .locator(`#plan-${thursday}`)
      .locator('[draggable="true"]', { hasText: 'Pay rent' })
      .dragTo(noDate);
    await waitForDue(page, 'Pay rent', null);
    await noDate.getByText('Pay rent').waitFor();
    assert.deepEqual(await mainViolations(page), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('takes a dragged task id on the workload buttons and the "No date" block', async () => {
    // Any drag carrying "text/vantle-task" moves the task; a stand-in source carries it
    // here, so the targets are checked apart from the rows that usually start a drag.
    const tomorrow = day(1);
    const { page, errors } = await planPage([
      { title: 'Pay rent', dueDate: day(0) },
      { title: 'Read a chapter', dueDate: null },
    ]);
    await page.getByRole('region', { name: 'No date' }).waitFor();
    await page.evaluate(() => {
      const handle = document.createElement('div');
      handle.id = 'drag-source';
      handle.draggable = true;
      handle.textContent = 'drag me';
      handle.style.cssText = 'position:fixed;left:8px;bottom:8px;padding:8px;z-index:99';
      handle.addEventListener('dragstart', (event) => {
        const id = JSON.parse(localStorage.getItem('vantle-desktop-dev') ?? '{}').tasks[0].id;
        event.dataTransfer?.setData('text/vantle-task', id);
      });
      document.body.append(handle);
    });
    const source = page.locator('#drag-source');
    const workload = page.getByRole('group', { name: 'Workload' });
    await source.dragTo(await workloadButton(page, tomorrow, 0));
    await waitForDue(page, 'Pay rent', tomorrow);
    await (await workloadButton(page, tomorrow, 1)).waitFor();
    await page.locator(`#plan-${tomorrow}`).getByText('Pay rent').waitFor();

    await source.dragTo(page.getByRole('region', { name: 'No date' }));
    await waitForDue(page, 'Pay rent', null);
    await page.getByRole('region', { name: 'No date' }).getByText('Pay rent').waitFor();
    assert.deepEqual(await mainViolations(page), []);

    // Clicking a day scrolls its block into view.
    const last = day(6);
    await page.setViewportSize({ width: 1200, height: 500 });
    const [lastButton] = await workload
      .getByRole('button')
      .all()
      .then((b) => b.slice(-1));
    await lastButton?.click();
    await page.waitForFunction((key) => {
      const box = document.getElementById(`plan-${key}`)?.getBoundingClientRect();
      return !!box && box.top >= 0 && box.top < window.innerHeight;
    }, last);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('navigates months, moves a chip to another day and adds on a day chosen by keyboard', async () => {
    const today = day(0);
    // A day of the same month next to today, so both are on the grid.
    const other = day(0).slice(0, 7) === day(1).slice(0, 7) ? day(1) : day(-1);
    const { page, errors } = await planPage([
      { title: 'Dentist', dueDate: today, priority: 1 },
      ...[1, 2, 3, 4].map((n) => ({ title: `Errand ${n}`, dueDate: other })),
    ]);
    await page.getByRole('radio', { name: 'Month' }).click();
    await page.getByText('The whole month. Drag a task onto another day to move it.').waitFor();

    const monthTitle = (/** @type {number} */ shift) =>
      page.evaluate((n) => {
        const d = new Date();
        return new Date(d.getFullYear(), d.getMonth() + n, 1).toLocaleDateString(undefined, {
          month: 'long',
          year: 'numeric',
        });
      }, shift);
    const grid = page.getByRole('grid');
    assert.equal(await grid.getAttribute('aria-label'), await monthTitle(0));
    const cellCount = async () => grid.getByRole('gridcell').count();
    const n = await cellCount();
    assert.ok([28, 35, 42].includes(n), `${n} cells`);
    assert.equal(await grid.getByRole('columnheader').count(), 7);

    await page.getByRole('button', { name: 'Next month' }).click();
    await page.getByRole('heading', { name: await monthTitle(1) }).waitFor();
    await page.getByRole('button', { name: 'Previous month' }).click();
    await page.getByRole('button', { name: 'Previous month' }).click();
    await page.getByRole('heading', { name: await monthTitle(-1) }).waitFor();
    await page.getByRole('button', { name: 'Today', exact: true }).click();
    await page.getByRole('heading', { name: await monthTitle(0) }).waitFor();
    const selected = page.getByRole('region', { name: await longDate(page, today) });
    await selected.getByText('Dentist').waitFor();

    // Four tasks on one day: three chips and "+1 more".
    const otherCell = grid.locator(`[data-day="${other}"]`);
    await otherCell.getByText('+1 more').waitFor();
    assert.equal(await otherCell.locator('button[draggable="true"]').count(), 3);

    const chip = grid
      .locator(`[data-day="${today}"]`)
      .locator('button[draggable="true"]', { hasText: 'Dentist' });
    await chip.dragTo(otherCell);
    await waitForDue(page, 'Dentist', other);
    await otherCell.getByText('+2 more').waitFor();
    // Open first, then by priority: the priority-1 task leads the cell.
    assert.equal(
      (await otherCell.locator('button[draggable="true"]').first().textContent())?.trim(),
      'Dentist',
    );
    // The mode lives only while the app runs: a reload opens the agenda again.
    await page.reload();
    await page.getByRole('radio', { name: 'Month' }).click();
    await page.getByRole('grid').locator(`[data-day="${other}"]`).getByText('+2 more').waitFor();
    assert.equal(await dueOf(page, 'Dentist'), other);

    // Keyboard: focus the cell, Enter selects it, then add a task on that day.
    const cell = page.getByRole('grid').locator(`[data-day="${other}"]`);
    await cell.focus();
    await page.keyboard.press('Enter');
    const chosen = page.getByRole('region', { name: await longDate(page, other) });
    await chosen.getByText('Errand 4').waitFor();
    assert.equal(await cell.getAttribute('aria-selected'), 'true');
    await chosen.getByRole('button', { name: 'Add task on this day' }).focus();
    await page.keyboard.press('Enter');
    const name = page.getByRole('combobox', { name: 'Task name' });
    await name.waitFor();
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    await page.keyboard.type('Buy flowers');
    await page.keyboard.press('Enter');
    await waitForDue(page, 'Buy flowers', other);
    await chosen.getByText('Buy flowers').waitFor();
    // Space on another cell selects it and closes the day's composer.
    await page.getByRole('grid').locator(`[data-day="${today}"]`).focus();
    await page.keyboard.press(' ');
    await page.getByRole('region', { name: await longDate(page, today) }).waitFor();
    assert.equal(await name.count(), 0);
    assert.deepEqual(await mainViolations(page), []);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
