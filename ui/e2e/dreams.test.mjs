// Dreams in Debian's Chromium, in browser mode: the page is turned on in the settings, a
// dream gets a target day and a picture, My day counts down to it, and all of it is
// still there after a reload.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeNodes } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';

const app = useBuiltApp();

// A 1×1 PNG, enough for the picture to be read, shrunk and kept inline.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
  'base64',
);

/**
 * Serious and critical axe violations inside the elements a selector names.
 * @param {import('playwright-core').Page} page
 * @param {string} selector
 */
async function serious(page, selector) {
  return (await axeNodes(page, selector)).filter(
    (v) => v.impact === 'serious' || v.impact === 'critical',
  );
}

describe('Dreams', () => {
  it('is turned on in the settings, counts down on My day and keeps its picture', async () => {
    const { page, errors } = await app.freshPage();
    await page.setViewportSize({ width: 1280, height: 860 });
    await page.goto(`${app.server.url}?view=settings`);

    const heading = page.getByRole('heading', { name: 'Notes, dreams, lists & law of attraction' });
    await heading.waitFor();
    const views = page.getByRole('navigation', { name: 'Views' });
    assert.equal(await views.getByText('Dreams', { exact: true }).count(), 0);
    await page.getByRole('switch', { name: 'Dreams & vision board' }).click();
    await views.getByText('Dreams', { exact: true }).waitFor();

    // The card's own controls, the practice's included, pass axe.
    await page.getByRole('switch', { name: 'Law of attraction' }).click();
    await page.getByRole('button', { name: 'More lines' }).waitFor();
    await heading.evaluate((h) => h.closest('section')?.setAttribute('data-growth-card', ''));
    assert.deepEqual(await serious(page, '[data-growth-card]'), []);
    await page.getByRole('switch', { name: 'Law of attraction' }).click();

    await views.getByText('Dreams', { exact: true }).click();
    await page.getByRole('heading', { name: 'Your vision board', exact: true }).waitFor();
    await page.getByRole('heading', { name: 'Your vision board is empty' }).waitFor();
    await page.getByRole('textbox', { name: 'New dream' }).fill('Sail the fjords');
    await page.getByRole('button', { name: 'Add', exact: true }).click();

    const sheet = page.getByRole('dialog');
    await sheet.getByRole('textbox', { name: 'Dream' }).waitFor();
    await sheet.getByRole('button', { name: /^Comes true by:/ }).click();
    await page.getByRole('button', { name: 'Tomorrow' }).click();
    await sheet.getByText('Tomorrow', { exact: true }).first().waitFor();
    await sheet.locator('input[type="file"]:not([multiple])').setInputFiles({
      name: 'fjord.png',
      mimeType: 'image/png',
      buffer: PNG,
    });
    await sheet.getByRole('button', { name: 'Change picture' }).waitFor();
    await sheet.locator('img[src^="data:image/"]').waitFor();
    assert.deepEqual(await serious(page, '[role="dialog"]'), []);
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });

    const card = page.getByRole('list', { name: 'Dreams' }).getByRole('button');
    await card.filter({ hasText: 'Sail the fjords' }).waitFor();
    assert.equal(await card.locator('img[src^="data:image/"]').count(), 1);
    assert.deepEqual(await serious(page, 'main'), []);

    await views.getByText('My day', { exact: true }).click();
    const countdowns = page.getByRole('region', { name: 'Countdowns' });
    await countdowns.getByText('Sail the fjords').waitFor();
    await countdowns.getByText('Tomorrow', { exact: true }).waitFor();
    assert.match(await countdowns.innerText(), /Dream · /);

    await page.reload();
    // The address may still name the page the run opened on.
    await views.getByText('My day', { exact: true }).click();
    await countdowns.getByText('Sail the fjords').waitFor();
    await countdowns.getByRole('button', { name: /Sail the fjords/ }).click();
    await page.getByRole('heading', { name: 'Your vision board', exact: true }).waitFor();
    const kept = page.getByRole('list', { name: 'Dreams' }).getByRole('button');
    await kept.locator('img[src^="data:image/"]').waitFor();
    assert.match(await kept.innerText(), /Tomorrow/);
    if (process.env.VANTLE_SHOTS)
      await page.screenshot({ path: `${process.env.VANTLE_SHOTS}/dreams.png` });
    assert.deepEqual(errors, []);
  });
});
