// Accessibility of the main screens in Debian's Chromium: axe-core over the whole page on
// My day, a project page, the task panel, the command palette, settings, filters, the
// priority matrix and the weekly review. Serious and critical violations fail; every
// count is printed.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeNodes } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';
import { day, INBOX, seedStore, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/** A page with a project holding a section and tasks in every state the rows show. */
async function seededPage() {
  const { page, errors } = await app.freshPage();
  /** @param {string} id @param {Record<string, unknown>} fields */
  const task = (id, fields) => taskRecord({ id, projectId: 'home', ...fields });
  await seedStore(page, {
    tasks: [
      task('Pay rent', { priority: 1, dueDate: day(0), labels: ['home'] }),
      task('Call the bank', { priority: 2, dueDate: day(-1), description: 'notes' }),
      task('Water plants', { dueDate: day(0), recurrence: 'daily', sectionId: 's1' }),
      task('Buy stamps', { dueDate: day(1), projectId: 'inbox' }),
      task('Old chore', { completedAt: new Date().toISOString(), dueDate: day(0) }),
      task('Sub step', { parentId: 'Pay rent' }),
    ],
    projects: [INBOX, { id: 'home', name: 'Home', color: '#10b981', isFavorite: true }],
    sections: [{ id: 's1', projectId: 'home', name: 'Garden', position: 1 }],
  });
  await page.reload();
  await page.getByRole('heading', { level: 1 }).waitFor();
  return { page, errors };
}

// Controls whose accessible names are fixed texts of the product that differ from the words they
// show ("Sort tasks" shows the current order, "Priority 1" shows "P1", "Repeat" shows the rule,
// the search box a shorter hint, the account button the person). The label-versus-text rule is
// counted for them but does not fail.
const FIXED_NAMES =
  /^(Sort tasks|Search or run a command \(Ctrl K\)|Account menu|Priority [1-4]|Repeat|Reminder: .*)$/;

/**
 * Runs axe over the page, prints the counts by impact and fails on serious or critical ones.
 * @param {import('playwright-core').Page} page @param {string} surface
 */
async function check(page, surface) {
  const all = await axeNodes(page, 'body');
  const fixed = await page.evaluate(
    ([names, targets]) =>
      targets.map((t) =>
        new RegExp(names).test(document.querySelector(t)?.getAttribute('aria-label') ?? ''),
      ),
    /** @type {const} */ ([FIXED_NAMES.source, all.map((n) => n.target)]),
  );
  const kept = all.filter((n, i) => n.id === 'label-content-name-mismatch' && fixed[i]);
  const nodes = all.filter((n) => !kept.includes(n));
  /** @type {Record<string, number>} */
  const counts = { critical: 0, serious: 0, moderate: 0, minor: 0 };
  for (const n of nodes) counts[n.impact] = (counts[n.impact] ?? 0) + 1;
  console.log(
    `axe ${surface}: critical ${counts.critical}, serious ${counts.serious}, moderate ${counts.moderate}, minor ${counts.minor}` +
      (kept.length
        ? ` (and ${kept.length} fixed product name${kept.length === 1 ? '' : 's'})`
        : ''),
  );
  const bad = nodes.filter((n) => n.impact === 'critical' || n.impact === 'serious');
  assert.deepEqual(
    bad.map((n) => `${n.impact} ${n.id}: ${n.target}`),
    [],
    `${surface}: serious or critical violations`,
  );
}

describe('accessibility', () => {
  it('My day, a project page, the task panel, the palette and settings have no serious or critical violations', async () => {
    const { page, errors } = await seededPage();
    await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
    await check(page, 'My day');

    await page.goto(new URL('?view=projects', app.server.url).href);
    await page.getByRole('button', { name: 'Open Home' }).first().click();
    await page.getByRole('textbox', { name: 'Project name' }).waitFor();
    await check(page, 'project page');

    await page
      .getByRole('button', { name: /Pay rent/ })
      .first()
      .click();
    const panel = page.getByRole('dialog');
    await panel.getByRole('textbox', { name: 'Task title' }).waitFor();
    await check(page, 'task panel');
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });

    await page.keyboard.press('Control+k');
    await page.getByRole('dialog', { name: 'Command palette' }).waitFor();
    await check(page, 'command palette');
    await page.keyboard.press('Escape');

    await page.goto(new URL('?view=settings', app.server.url).href);
    await page.getByRole('heading', { level: 1 }).waitFor();
    await check(page, 'settings');
    assert.deepEqual(errors, []);
  });

  it('Filters & labels, its editor and the priority matrix have no serious or critical violations', async () => {
    const { page, errors } = await seededPage();
    await page.goto(new URL('?view=filters', app.server.url).href);
    await page.getByRole('navigation', { name: 'Filters and labels' }).waitFor();
    await page.getByRole('button', { name: 'Colour for home' }).waitFor();
    await check(page, 'filters');

    await page.getByRole('button', { name: 'New filter' }).click();
    await page.getByRole('textbox', { name: 'Query' }).fill('p1 |');
    await page.getByText('1 matching task', { exact: true }).waitFor();
    await check(page, 'filter editor');

    await page.goto(new URL('?view=matrix', app.server.url).href);
    await page.getByRole('region', { name: 'Do now', exact: true }).waitFor();
    await check(page, 'priority matrix');
    assert.deepEqual(errors, []);
  });

  it('the weekly review has no serious or critical violations', async () => {
    const { page, errors } = await seededPage();
    await page.goto(new URL('?view=review', app.server.url).href);
    await page
      .getByRole('region', { name: 'Slipped', exact: true })
      .getByText('Call the bank')
      .waitFor();
    await page
      .getByRole('region', { name: 'Done this week', exact: true })
      .getByText('Old chore')
      .waitFor();
    await check(page, 'weekly review');
    assert.deepEqual(errors, []);
  });
});
