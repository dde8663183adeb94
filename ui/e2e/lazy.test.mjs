// The start-up script and the chunks after it, in Chromium under the window's policy: My day
// is painted before any other view's chunk is fetched, idle time then fetches the rest (less
// the pages of views that are off), and a chunk that cannot be fetched is reported with a way
// to try again instead of a blank page.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';

const app = useBuiltApp();

/** Chunks of parts My day does not show, by the start of their file names. */
const LATER = ['StatsView', 'TaskDetail', 'SettingsView', 'DescriptionEditor', 'MonthCalendar'];

/**
 * The file names of the scripts fetched before the "vantle-view-painted" mark, and of all of
 * them so far.
 * @param {import('playwright-core').Page} page
 */
function scripts(page) {
  return page.evaluate(async () => {
    for (;;) {
      const [mark] = performance.getEntriesByName('vantle-view-painted');
      if (mark) {
        const all = performance
          .getEntriesByType('resource')
          .filter((e) => e.name.endsWith('.js'))
          .map((e) => ({ file: e.name.slice(e.name.lastIndexOf('/') + 1), at: e.startTime }));
        return {
          before: all.filter((e) => e.at <= mark.startTime).map((e) => e.file),
          all: all.map((e) => e.file),
        };
      }
      await new Promise((r) => setTimeout(r, 20));
    }
  });
}

/** @param {string[]} files @param {string} part */
const has = (files, part) => files.some((f) => f.startsWith(`${part}-`));

describe('lazy chunks', () => {
  it('paints My day from the start-up script, then fetches the other parts in idle time', async () => {
    const { page, errors } = await app.freshPage();
    await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
    const { before } = await scripts(page);
    assert.deepEqual(
      LATER.filter((part) => has(before, part)),
      [],
    );
    // Nobody opens them, yet they arrive while the page idles; the sign-in form comes last.
    await page.waitForFunction(() =>
      performance.getEntriesByType('resource').some((e) => /\/SignIn-[^/]*\.js$/.test(e.name)),
    );
    const { all } = await scripts(page);
    assert.deepEqual(
      LATER.filter((part) => !has(all, part)),
      [],
    );
    // Notes are off by default: their page, with the block editor, waits until they are on.
    assert.equal(has(all, 'NotesView'), false);
    // Opening a page fetched meanwhile shows it at once, with no loading state.
    await page
      .getByRole('navigation', { name: 'Views' })
      .getByRole('button', { name: /^Stats/ })
      .click();
    await page.getByRole('heading', { name: 'Stats', level: 1 }).waitFor();
    assert.equal(await page.locator('main [role="status"]').count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('reports a chunk that cannot be fetched and shows the page after "Try again"', async () => {
    const page = await app.browser.context.newPage();
    /** @type {string[]} */
    const errors = [];
    page.on('pageerror', (err) => errors.push(err.message));
    await page.route(/\/assets\/StatsView-[^/]*\.js$/, (route) => route.abort());
    await page.goto(app.server.url);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.getByRole('region', { name: 'Today', exact: true }).waitFor();

    await page
      .getByRole('navigation', { name: 'Views' })
      .getByRole('button', { name: /^Stats/ })
      .click();
    const alert = page.locator('main [role="alert"]');
    await alert.getByText('Couldn’t load the statistics.').waitFor();
    // The one error reporter's toast says what failed.
    await page
      .locator('[data-sonner-toast]', { hasText: 'Couldn’t load the statistics:' })
      .waitFor();

    await page.unroute(/\/assets\/StatsView-[^/]*\.js$/);
    await alert.getByRole('button', { name: 'Try again' }).click();
    await page.getByRole('heading', { name: 'Stats', level: 1 }).waitFor();
    // The failure was handled: nothing reached the page as an uncaught error.
    assert.deepEqual(errors, []);
    await page.close();
  });
});
