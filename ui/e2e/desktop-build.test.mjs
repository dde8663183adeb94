// The desktop build's data path in Chromium: the interface on the real core through
// `vantle-cmd` (see native-host.mjs), for what only that path shows. Skipped when no
// `vantle-cmd` is built; scripts/test.sh builds it and passes it in VANTLE_CMD.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launch, watchErrors } from './browser.mjs';
import { nativeHost, vantleCmd } from './native-host.mjs';
import { serve } from './serve.mjs';

const dist = process.env.VANTLE_DIST ?? new URL('../dist', import.meta.url).pathname;

describe('desktop build', { skip: vantleCmd ? false : 'no vantle-cmd built' }, () => {
  /** @type {Awaited<ReturnType<typeof serve>>} */
  let server;
  /** @type {Awaited<ReturnType<typeof launch>>} */
  let browser;
  /** @type {Awaited<ReturnType<typeof nativeHost>>} */
  let core;

  before(async () => {
    server = await serve(dist);
    browser = await launch();
    core = await nativeHost(browser.context, /** @type {string} */ (vantleCmd));
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    core?.close();
  });

  it('says a task from a stale address is gone, opens nothing and keeps the keys working', async () => {
    await core.run('add_task', { input: { title: 'Water the plants' } });
    const page = await browser.context.newPage();
    const errors = watchErrors(page);
    await page.goto(`${server.url}?task=no-such-task`);
    await page.getByText('That task is no longer available').waitFor();
    await page.getByRole('navigation', { name: 'Views' }).waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);
    await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
    await page.keyboard.press('2');
    await page.getByRole('main').getByText('Water the plants').waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });
});
