// The built interface in Debian's Chromium, in browser mode, served on loopback with
// the desktop host's content security policy.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';
import { seedStore, stored, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/** @param {import('playwright-core').Page} page */
const rootState = (page) =>
  page.evaluate(() => {
    const root = document.documentElement;
    return {
      theme: root.dataset.theme,
      density: root.dataset.density,
      primary: root.style.getPropertyValue('--primary'),
      radius: root.style.getPropertyValue('--radius'),
      icon: document.querySelector('link[rel="icon"]')?.getAttribute('href') ?? '',
    };
  });

/** Settings are reached through the account menu. */
/** @param {import('playwright-core').Page} page */
async function openSettings(page) {
  await page.getByRole('button', { name: 'Account menu' }).click();
  await page.getByRole('menuitem', { name: 'Settings' }).click();
}

/** The search text is set by the command palette's "Search all tasks for …" entry. */
/** @param {import('playwright-core').Page} page @param {string} text */
async function searchFromPalette(page, text) {
  await page.getByRole('button', { name: 'Search or run a command (Ctrl K)' }).click();
  await page.keyboard.type(text);
  await page.getByRole('option', { name: `Search all tasks for “${text}”` }).click();
  // Until the closing palette is gone its own Escape handling still takes the key.
  await page.getByRole('dialog', { name: 'Command palette' }).waitFor({ state: 'detached' });
}

/** The sidebar's view list, there once the frame has loaded. */
/** @param {import('playwright-core').Page} page */
const views = (page) => page.getByRole('navigation', { name: 'Views' });

describe('browser mode', () => {
  it('opens with the Inbox seeded, under the CSP, without errors', async () => {
    const { page, errors } = await app.freshPage();
    // The seeded Inbox is listed on "Inbox & lists", reached from the sidebar.
    await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
    await views(page)
      .getByRole('button', { name: /^Inbox/ })
      .click();
    await page.getByRole('heading', { name: 'Inbox & lists', level: 1 }).waitFor();
    await page.getByRole('region', { name: 'Inbox', exact: true }).waitFor();
    const blob = await stored(page);
    assert.deepEqual(
      blob.projects.map((/** @type {{ id: string, name: string, isInbox: boolean }} */ p) => [
        p.id,
        p.name,
        p.isInbox,
      ]),
      [['inbox', 'Inbox', true]],
    );
    // Scripts, styles and icons load from relative addresses (or inline data).
    const assets = await page.evaluate(() =>
      [...document.querySelectorAll('script[src], link[href]')].map(
        (e) => e.getAttribute('src') ?? e.getAttribute('href') ?? '',
      ),
    );
    for (const address of assets) assert.match(address, /^(\.\/|data:)/);
    const fcp = await page.evaluate(
      () => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? -1,
    );
    console.log(`first contentful paint: ${Math.round(fcp)} ms after navigation start`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('serves the icon that browser notifications show', async () => {
    const { page, errors } = await app.freshPage();
    // The address the notifications name, from the page's origin.
    const icon = await page.evaluate(async () => {
      const answer = await fetch('/icons/icon-256.png');
      const picture = await createImageBitmap(await answer.blob());
      return {
        status: answer.status,
        type: answer.headers.get('Content-Type'),
        size: [picture.width, picture.height],
      };
    });
    assert.deepEqual(icon, { status: 200, type: 'image/png', size: [256, 256] });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('applies theme, accent and density at once and keeps them after a reload', async () => {
    const { page, errors } = await app.freshPage();
    await openSettings(page);
    await page.getByText('Saved on this device.').waitFor();
    assert.equal((await rootState(page)).theme, 'dark');

    await page.getByRole('group', { name: 'Theme' }).getByRole('radio', { name: 'Light' }).click();
    await page.getByRole('radio', { name: 'Blue' }).click();
    await page
      .getByRole('group', { name: 'Density' })
      .getByRole('radio', { name: 'Compact' })
      .click();
    await page
      .getByRole('group', { name: 'Corners' })
      .getByRole('radio', { name: 'Round' })
      .click();

    const applied = await rootState(page);
    assert.equal(applied.theme, 'light');
    assert.equal(applied.density, 'compact');
    assert.equal(applied.primary, 'color-mix(in oklch, #3b82f6 86%, black)');
    assert.equal(applied.radius, '1.25rem');
    assert.doesNotMatch(decodeURIComponent(applied.icon), /#14b8a6/);
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.notEqual(background, 'rgb(24, 24, 27)');

    await page.reload();
    await views(page).waitFor();
    assert.deepEqual(await rootState(page), applied);
    await openSettings(page);
    const light = page.getByRole('group', { name: 'Theme' }).getByRole('radio', { name: 'Light' });
    assert.equal(await light.getAttribute('aria-checked'), 'true');
    assert.equal(
      await page.getByRole('radio', { name: 'Blue' }).getAttribute('aria-checked'),
      'true',
    );

    // Teal, the default, takes the custom colour variables away again.
    await page.getByRole('radio', { name: 'Teal' }).click();
    assert.equal((await rootState(page)).primary, '');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('follows the system colour scheme live under the "System" theme', async () => {
    const { page } = await app.freshPage();
    await page.emulateMedia({ colorScheme: 'light' });
    await openSettings(page);
    await page.getByRole('group', { name: 'Theme' }).getByRole('radio', { name: 'System' }).click();
    assert.equal((await rootState(page)).theme, 'light');
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    await page.emulateMedia({ colorScheme: 'light' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
    await page.close();
  });

  it('searches the tasks after typing stops', async () => {
    const { page } = await app.freshPage();
    await seedStore(page, {
      tasks: [
        taskRecord({ id: 'a', title: 'Pay rent', description: 'to the landlord' }),
        taskRecord({ id: 'b', title: 'Call mum' }),
      ],
    });
    await page.reload();
    await searchFromPalette(page, 'landlord');
    await page.getByRole('heading', { name: 'Search' }).waitFor();
    const results = page.getByRole('region', { name: 'Matching tasks' });
    await results.getByText('Pay rent').waitFor();
    assert.equal(await results.getByRole('listitem').count(), 1);
    await searchFromPalette(page, 'zebra');
    await page.getByText('No tasks match “zebra”').waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('heading', { name: 'Search' }).waitFor({ state: 'detached' });
    await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
    await page.close();
  });
});
