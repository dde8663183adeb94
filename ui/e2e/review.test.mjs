// The weekly review in Debian's Chromium, in browser mode, on a fixed Monday: My day
// offers it until it is opened, and "All to Monday" moves what slipped a week ahead.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';
import { seedStore, stored, storedWhen, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

// Monday 2 November 2026, mid-morning in this machine's zone.
const MONDAY = new Date(2026, 10, 2, 10, 0, 0);

describe('Weekly review', () => {
  it('is offered on a Monday until opened, and moves what slipped to the next Monday', async () => {
    const { page, errors } = await app.freshPage();
    await page.clock.install({ time: MONDAY });
    await seedStore(page, {
      tasks: [
        taskRecord({ id: 'Send invoice', dueDate: '2026-10-30', priority: 1 }),
        taskRecord({ id: 'Call the plumber', dueDate: '2026-11-01' }),
        taskRecord({ id: 'Board meeting', dueDate: '2026-11-04', priority: 1 }),
        taskRecord({
          id: 'Filed taxes',
          dueDate: '2026-10-31',
          completedAt: new Date(2026, 9, 31, 15, 0).toISOString(),
        }),
      ],
    });
    await page.reload();

    const prompt = page.getByRole('region', { name: 'Weekly review' });
    await prompt.getByText('Your weekly review is ready').waitFor();
    await prompt.getByRole('button', { name: 'Start review' }).click();

    await page.getByRole('heading', { level: 1, name: /^Your week, / }).waitFor();
    await page.getByText('1 more than last week').waitFor();
    const slipped = page.getByRole('region', { name: 'Slipped', exact: true });
    await slipped
      .getByRole('button', { name: /Send invoice/ })
      .first()
      .waitFor();
    const important = page.getByRole('region', { name: 'Important next week' });
    await important
      .getByRole('button', { name: /Board meeting/ })
      .first()
      .waitFor();

    await slipped.getByRole('button', { name: 'All to Monday' }).click();
    const data = await storedWhen(page, (d) =>
      (d.tasks ?? []).every(
        (/** @type {any} */ t) => t.id !== 'Send invoice' || t.dueDate === '2026-11-09',
      ),
    );
    const due = Object.fromEntries(data.tasks.map((/** @type {any} */ t) => [t.id, t.dueDate]));
    assert.deepEqual(due, {
      'Send invoice': '2026-11-09',
      'Call the plumber': '2026-11-09',
      'Board meeting': '2026-11-04',
      'Filed taxes': '2026-10-31',
    });
    await page.getByText('Moved 2 tasks to Monday').waitFor();
    await page.getByText('Nothing overdue. Nice.').waitFor();

    // Opening the review marked this week as seen: My day no longer offers it.
    assert.equal((await stored(page)).settings?.reviewSeen, '2026-11-02');
    assert.equal(
      await page.evaluate(() => localStorage.getItem('vantle-review-seen')),
      '2026-11-02',
    );
    await page.keyboard.press('1');
    await page.getByRole('region', { name: 'Overview' }).waitFor();
    assert.equal(await prompt.count(), 0);
    await page.reload();
    await page.getByRole('region', { name: 'Overview' }).waitFor();
    assert.equal(await prompt.count(), 0);

    // Key 8 comes back to the review.
    await page.keyboard.press('8');
    await page.getByRole('heading', { level: 1, name: /^Your week, / }).waitFor();
    assert.deepEqual(errors, []);
  });
});
