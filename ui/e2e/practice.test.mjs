// Affirmations, gratitude, the visualisation session and lists in Debian's Chromium, in
// browser mode: what is written is kept after a reload, the session runs to its end on a
// fake clock, and each page passes axe without serious violations.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeNodes } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';

const app = useBuiltApp();

/**
 * Every load starts with these settings switched on, as the settings page would store them.
 * @param {import('playwright-core').Page} page
 * @param {Record<string, unknown>} settings
 */
async function withSettings(page, settings) {
  await page.addInitScript((on) => {
    const blob = JSON.parse(localStorage.getItem('vantle-desktop-dev') ?? 'null');
    if (blob) {
      blob.settings = { ...blob.settings, ...on };
      localStorage.setItem('vantle-desktop-dev', JSON.stringify(blob));
    }
    const own = JSON.parse(localStorage.getItem('vantle-settings') ?? '{}');
    localStorage.setItem('vantle-settings', JSON.stringify({ ...own, ...on }));
  }, settings);
}

/** @param {import('playwright-core').Page} page @param {string} selector */
async function seriousViolations(page, selector) {
  return (await axeNodes(page, selector)).filter(
    (v) => v.impact === 'serious' || v.impact === 'critical',
  );
}

/**
 * axe waits on timers of its own, which a paused fake clock never fires: the clock is moved
 * on in small steps until the check is back.
 * @param {import('playwright-core').Page} page @param {string} selector
 */
async function violationsOnFakeClock(page, selector) {
  let back = false;
  const found = seriousViolations(page, selector).finally(() => (back = true));
  while (!back) await page.clock.runFor(50);
  return found;
}

describe('Practice', () => {
  it('keeps an affirmation and a gratitude line after a reload', async () => {
    const { page, errors } = await app.freshPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    await withSettings(page, { loa: { on: true } });
    await page.goto(`${app.server.url}?view=home`);

    const card = page.getByRole('region', { name: 'Law of attraction' });
    await card.getByText('Add a few affirmations and one will greet you here every day.').waitFor();
    await card.getByRole('button', { name: 'Manage affirmations' }).click();
    await page.getByRole('heading', { name: 'No affirmations yet' }).waitFor();
    const field = page.getByRole('textbox', { name: 'New affirmation' });
    await field.fill('I finish what I start.');
    await field.press('Enter');
    await page.getByRole('button', { name: 'I finish what I start.', exact: true }).waitFor();
    assert.deepEqual(await seriousViolations(page, 'main'), []);

    await page.getByRole('tab', { name: 'Gratitude' }).click();
    const line = page.getByRole('textbox', { name: 'I’m grateful for, line 1' });
    await line.fill('A long walk');
    await line.press('Enter');
    await page.getByRole('textbox', { name: 'I’m grateful for, line 2' }).press('Tab');
    await page.getByText('1 day in a row').waitFor();
    assert.deepEqual(await seriousViolations(page, 'main'), []);

    await page.goto(`${app.server.url}?view=home`);
    await card.getByText('I finish what I start.').waitFor();
    assert.equal(
      await card.getByRole('textbox', { name: 'I’m grateful for, line 1' }).inputValue(),
      'A long walk',
    );
    assert.deepEqual(await seriousViolations(page, 'section[aria-label="Law of attraction"]'), []);
    assert.deepEqual(errors, []);
  });

  it('runs a visualisation to its end on a fake clock, pausing and skipping on', async () => {
    const { page, errors } = await app.freshPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    const start = new Date();
    start.setHours(10, 0, 0, 0);
    await page.clock.install({ time: start });
    // 60 s over two affirmation slides: 30 s each.
    await withSettings(page, { loa: { on: true, visualizeSeconds: 60, music: 'calm' } });
    await page.goto(`${app.server.url}?view=dreams`);
    // The Dreams page opens on the vision board; the affirmations are its second tab.
    await page.getByRole('tab', { name: /^Affirmations/ }).click();
    for (const text of ['I am calm.', 'I am ready.']) {
      const field = page.getByRole('textbox', { name: 'New affirmation' });
      await field.fill(text);
      await field.press('Enter');
      await page.getByRole('button', { name: text, exact: true }).waitFor();
    }
    await page.clock.pauseAt(new Date(start.getTime() + 60_000));

    const opener = page.getByRole('button', { name: 'Visualize', exact: true });
    await opener.click();
    const session = page.getByRole('dialog', { name: 'Visualize' });
    await session.getByText('“I am calm.”').waitFor();
    await session.getByText('Breathe in').waitFor();
    await session.getByText('60 s', { exact: true }).waitFor();
    // The session takes the focus, and Tab stays inside it.
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Pause',
    );
    for (let i = 0; i < 5; i++) await page.keyboard.press('Tab');
    assert.ok(
      await page.evaluate(() => !!document.activeElement?.closest('[aria-label="Visualize"]')),
    );

    await page.clock.runFor(5_000);
    await session.getByText('Breathe out').waitFor();
    await session.getByText('55 s', { exact: true }).waitFor();

    // Space pauses: no time passes until it resumes.
    await session.getByRole('heading', { name: 'Visualize' }).click();
    await page.keyboard.press(' ');
    await session.getByRole('button', { name: 'Play' }).waitFor();
    await page.clock.runFor(20_000);
    await session.getByText('55 s', { exact: true }).waitFor();
    // Checked while paused, as axe needs the page's timers to run.
    assert.deepEqual(await violationsOnFakeClock(page, '[role="dialog"]'), []);
    await session.getByText('55 s', { exact: true }).waitFor();
    await page.keyboard.press(' ');
    await session.getByRole('button', { name: 'Pause' }).waitFor();

    // Arrow Right goes to the next slide's start.
    await page.keyboard.press('ArrowRight');
    await session.getByText('“I am ready.”').waitFor();
    await session.getByText('30 s', { exact: true }).waitFor();

    await page.clock.runFor(31_000);
    await session.getByText('Feel it as if it’s already yours.').waitFor();
    await session.getByText('Carry this feeling into your day.').waitFor();
    await session.getByRole('button', { name: 'Done' }).click();
    await session.waitFor({ state: 'detached' });
    // The focus goes back where it was.
    assert.equal(
      await page.evaluate(() => document.activeElement?.textContent?.trim()),
      'Visualize',
    );

    // Escape ends a session early.
    await opener.click();
    await session.waitFor();
    await page.keyboard.press('Escape');
    await session.waitFor({ state: 'detached' });
    // The clock is the browser context's, which the next tests share: it runs on again.
    await page.clock.resume();
    assert.deepEqual(errors, []);
  });
});

describe('Lists', () => {
  it('creates a list and items, completes and reorders them, and keeps them after a reload', async () => {
    const { page, errors } = await app.freshPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    await withSettings(page, { lists: true });
    await page.goto(`${app.server.url}?view=lists`);

    await page.getByRole('button', { name: /Watch list Movies and shows to watch/ }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: 'Film' }).click();
    await dialog.getByRole('button', { name: 'Create list' }).click();
    await dialog.waitFor({ state: 'detached' });

    const list = page.getByRole('region', { name: 'List' });
    const field = list.getByRole('textbox', { name: 'Add a movie or show' });
    for (const title of ['Alien', 'Brazil', 'Casablanca']) {
      await field.fill(title);
      await field.press('Enter');
      await list.getByRole('button', { name: `Mark watched: ${title}` }).waitFor();
    }
    await list.getByRole('button', { name: 'Mark watched: Brazil' }).click();
    await list.getByRole('button', { name: 'Not watched yet: Brazil' }).waitFor();

    // Casablanca moves above Alien through its menu.
    await list.getByRole('button', { name: 'Item actions: Casablanca' }).click();
    await page.getByRole('menuitem', { name: 'Move up' }).click();
    const openTitles = () =>
      list
        .getByRole('region', { name: 'Open' })
        .getByRole('button', { name: /^Mark watched: / })
        .evaluateAll((nodes) => nodes.map((n) => n.getAttribute('aria-label')));
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll('[aria-label^="Mark watched: "]')]
          .map((n) => n.getAttribute('aria-label'))
          .join('|') === 'Mark watched: Casablanca|Mark watched: Alien',
    );

    // The item sheet keeps notes.
    await list.getByRole('button', { name: /^Alien/ }).click();
    const sheet = page.getByRole('dialog');
    await sheet.getByRole('textbox', { name: 'Notes' }).fill('Director’s cut');
    await sheet.getByRole('button', { name: 'Save' }).click();
    await sheet.waitFor({ state: 'detached' });
    await list.getByLabel('Has notes').waitFor();
    assert.deepEqual(await seriousViolations(page, 'main'), []);

    await page.reload();
    await list.getByRole('heading', { name: 'Watch list' }).waitFor();
    assert.deepEqual(await openTitles(), ['Mark watched: Casablanca', 'Mark watched: Alien']);
    await list.getByRole('button', { name: 'Not watched yet: Brazil' }).waitFor();
    await list.getByLabel('Has notes').waitFor();
    // The list wears the icon picked for it.
    await page.getByRole('button', { name: 'Icon for Watch list' }).locator('svg').waitFor();
    assert.deepEqual(errors, []);
  });
});
