// The Stats view in Chromium, browser mode (counted from the loaded tasks): the tiles, the
// chart and its table, the range toggle, the habits, axe over both forms of the chart, and
// "Open on" → Stats in the settings.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeNodes } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';
import { day, INBOX, seedStore, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/** Local noon of the day n days from today, as an instant. @param {number} n */
const noon = (n) => new Date(`${day(n)}T12:00:00`).toISOString();

/** @param {import('playwright-core').Page} page */
async function seeded(page) {
  await seedStore(page, {
    tasks: [
      taskRecord({ id: 'Done today', completedAt: noon(0), dueDate: day(0), projectId: 'home' }),
      taskRecord({ id: 'Done yesterday', completedAt: noon(-1), dueDate: day(-3) }),
      taskRecord({ id: 'Done weeks ago', completedAt: noon(-20) }),
      taskRecord({ id: 'Late one', dueDate: day(-2), projectId: 'home' }),
      taskRecord({
        id: 'Walk',
        recurrence: 'daily',
        seriesId: 'walk',
        dueDate: day(-1),
        completedAt: noon(-1),
      }),
      taskRecord({
        id: 'Walk again',
        title: 'Walk',
        recurrence: 'daily',
        seriesId: 'walk',
        dueDate: day(0),
      }),
    ],
    projects: [INBOX, { id: 'home', name: 'Home', color: '#10b981', isInbox: false }],
  });
  await page.goto(`${app.server.url}?view=stats`);
  await page.getByRole('heading', { name: 'Stats', level: 1 }).waitFor();
}

/** @param {import('playwright-core').Page} page @param {string} surface */
async function noSerious(page, surface) {
  const nodes = await axeNodes(page, 'main');
  const bad = nodes.filter((n) => n.impact === 'critical' || n.impact === 'serious');
  console.log(`axe ${surface}: ${nodes.length} violations, ${bad.length} serious or critical`);
  assert.deepEqual(
    bad.map((n) => `${n.impact} ${n.id}: ${n.target}`),
    [],
  );
}

describe('stats', () => {
  it('shows the tiles, switches chart and table, changes the range, and passes axe', async () => {
    const { page, errors } = await app.freshPage();
    await seeded(page);
    await page.getByText('Your completed work, counted in your time zone.').waitFor();
    await page.getByText('Best: 2 days').waitFor();
    await page.getByText('2 days', { exact: true }).first().waitFor();
    await page.getByText('1 overdue').waitFor();
    await page.getByText('4 in the last 30 days').waitFor();
    // The habit: one kept occurrence, the current one still open.
    const habits = page.getByRole('region', { name: 'Habits' });
    await habits.getByText('Every day · 100% on time').waitFor();
    await page.getByRole('listitem', { name: 'Home: 1 done, 1 open' }).waitFor();

    const chart = page.getByRole('group', {
      name: /^Bar chart of tasks completed per day over the last 30 days\. \d+ this week\.$/,
    });
    await chart.waitFor();
    const bars = chart.getByRole('button', { name: / completed$/ });
    assert.equal(await bars.count(), 30);
    assert.match((await bars.last().getAttribute('aria-label')) ?? '', /: 1 completed$/);
    await noSerious(page, 'stats chart');

    await page.getByRole('button', { name: 'Table', exact: true }).click();
    const table = page.getByRole('table');
    await table.waitFor();
    assert.deepEqual(await table.getByRole('columnheader').allTextContents(), [
      'Day',
      'Completed',
      'Created',
    ]);
    // Newest day first: today with one completion.
    assert.equal(await table.getByRole('row').count(), 31);
    const first = table.getByRole('row').nth(1);
    assert.equal(await first.getByRole('cell').first().textContent(), '1');
    await noSerious(page, 'stats table');

    await page
      .getByRole('group', { name: 'Range' })
      .getByRole('radio', { name: '14 days' })
      .click();
    await page.getByText('3 in the last 14 days').waitFor();
    assert.equal(await table.getByRole('row').count(), 15);
    await page.getByRole('button', { name: 'Chart', exact: true }).click();
    await page.getByRole('group', { name: /over the last 14 days/ }).waitFor();
    assert.deepEqual(errors, []);
  });

  it('opens on Stats when the settings say so', async () => {
    const { page, errors } = await app.freshPage();
    await seeded(page);
    await page.goto(`${app.server.url}?view=settings`);
    await page
      .getByRole('group', { name: 'Open on' })
      .getByRole('radio', { name: 'Stats' })
      .click();
    await page.goto(app.server.url);
    await page.getByRole('heading', { name: 'Stats', level: 1 }).waitFor();
    assert.deepEqual(errors, []);
  });
});
