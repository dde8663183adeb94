// The focus timer in Debian's Chromium, in browser mode, on a fake clock: started from a
// task's menu, paused (no time passes while paused), sent to the corner with Escape and
// brought back, run to zero, where "Mark done" completes the task. Another run is started
// from the task panel and the palette, and survives a reload.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';
import { day, seedStore, STORE_KEY, storedWhen, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/** @param {import('playwright-core').Page} page @param {string[]} titles */
async function pageWith(page, titles) {
  await seedStore(
    page,
    { tasks: titles.map((title, i) => taskRecord({ id: `t${i}`, title, dueDate: day(0) })) },
    { clear: true },
  );
  await page.reload();
  await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
}

/** @param {import('playwright-core').Locator} within @param {string} title */
const rowOf = (within, title) => within.getByRole('listitem').filter({ hasText: title });

describe('Focus timer', () => {
  it('counts down from the start time, pauses, hides in a corner and completes the task at zero', async () => {
    const { page, errors } = await app.freshPage();
    const start = new Date();
    start.setHours(10, 0, 0, 0);
    await page.clock.install({ time: start });
    await page.reload();
    await pageWith(page, ['Write the report', 'Call mum']);
    // The clock stands still between the steps, so every shown time is exact: the run
    // starts at 10:01:00.
    await page.clock.pauseAt(new Date(start.getTime() + 60_000));
    const today = page.getByRole('region', { name: 'Today', exact: true });

    await rowOf(today, 'Write the report').getByRole('button', { name: 'Task actions' }).click();
    await page.getByRole('menuitem', { name: 'Focus on this' }).click();
    const timer = page.getByRole('dialog', { name: 'Focus timer' });
    await timer.getByRole('heading', { name: 'Write the report' }).waitFor();
    await timer.getByText('25:00', { exact: true }).waitFor();
    assert.equal(await page.title(), '25:00 · Write the report');
    await timer.getByRole('button', { name: 'Pause' }).waitFor();
    // The timer takes the focus.
    assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim()), 'Pause');

    // Ten minutes later (as after a sleep) it shows fifteen left.
    await page.clock.fastForward('10:00');
    await timer.getByText('15:00', { exact: true }).waitFor();

    // Space away from a button pauses; while paused the time stays.
    await timer.getByRole('heading').click();
    await page.keyboard.press(' ');
    await timer.getByText('Paused', { exact: true }).waitFor();
    await page.clock.fastForward('30:00');
    await timer.getByText('15:00', { exact: true }).waitFor();
    assert.equal(await page.title(), 'Vantle');
    await timer.getByRole('button', { name: 'Resume' }).click();
    await timer.getByText('Focus', { exact: true }).waitFor();

    // Escape keeps it running in a corner; the pill brings it back.
    await page.keyboard.press('Escape');
    await timer.waitFor({ state: 'detached' });
    const pill = page.getByRole('button', {
      name: /^Focus timer: .* left on Write the report\. Show$/,
    });
    await page.clock.fastForward('05:00');
    await page
      .getByRole('button', { name: 'Focus timer: 10:00 left on Write the report. Show' })
      .waitFor();
    await pill.click();
    await timer.waitFor();

    // From the corner, the end brings the full form back with its alert, over a task
    // panel opened meanwhile.
    await page.keyboard.press('Escape');
    await rowOf(today, 'Call mum').getByText('Call mum').click();
    await page.getByLabel('Task title').waitFor();
    await page.clock.fastForward('10:00');
    await timer.getByText('Time is up', { exact: true }).waitFor();
    await timer.getByText('0:00', { exact: true }).waitFor();
    assert.equal(await page.title(), 'Time is up · Vantle');
    await page.getByText('Focus time is up').waitFor();

    // Completing waits for a painted frame, so the clock runs again from here.
    await page.clock.resume();
    await timer.getByRole('button', { name: 'Mark done' }).click();
    await timer.waitFor({ state: 'detached' });
    await page.getByText('Completed “Write the report”').waitFor();
    /** @param {Record<string, any>} d @param {string} id */
    const task = (d, id) => d.tasks?.find((/** @type {{ id: string }} */ t) => t.id === id);
    const data = await storedWhen(page, (d) => !!task(d, 't0')?.completedAt);
    assert.equal(task(data, 't1').completedAt, null);
    assert.equal(await page.evaluate(() => localStorage.getItem('vantle-focus')), null);
    assert.equal(await page.title(), 'Vantle');
    assert.deepEqual(errors, []);
  });

  it('starts from the task panel and the palette, with the configured minutes, and survives a reload', async () => {
    const { page, errors } = await app.freshPage();
    await pageWith(page, ['Write the report']);
    // The browser store keeps the settings in its blob.
    await page.evaluate((key) => {
      const blob = JSON.parse(localStorage.getItem(key) ?? '{}');
      localStorage.setItem(key, JSON.stringify({ ...blob, settings: { focusMinutes: 50 } }));
    }, STORE_KEY);
    await page.reload();
    const today = page.getByRole('region', { name: 'Today', exact: true });
    await rowOf(today, 'Write the report').waitFor();

    await rowOf(today, 'Write the report').getByText('Write the report').click();
    await page.getByRole('button', { name: 'Focus', exact: true }).click();
    const timer = page.getByRole('dialog', { name: 'Focus timer' });
    await timer.getByText('50:00', { exact: true }).waitFor();
    assert.equal(await page.getByLabel('Task title').count(), 0);
    await timer.getByRole('button', { name: 'Stop' }).click();
    await timer.waitFor({ state: 'detached' });

    await rowOf(today, 'Write the report').getByText('Write the report').click();
    await page.getByLabel('Task title').waitFor();
    await page.keyboard.press('Control+k');
    await page.keyboard.type('focus');
    await page.getByRole('option', { name: 'Focus on “Write the report”' }).click();
    await timer.waitFor();
    await timer.getByRole('button', { name: '5 min' }).click();
    await timer.getByText(/^5[45]:\d\d$/).waitFor();

    await page.reload();
    await timer.getByRole('heading', { name: 'Write the report' }).waitFor();
    await timer.getByText(/^5[45]:\d\d$/).waitFor();
    await timer.getByRole('button', { name: 'Stop' }).click();
    await timer.waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
  });
});
