// The release feed in Chromium: the interface built with its feed address on a loopback
// server of this test's own, served under the window's policy. The new-version notice and
// banner, "Later", "What's new" from the palette (with its accessibility), and a feed that
// is not one.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { promisify } from 'node:util';
import { axeViolations } from './axe.mjs';
import { watchErrors } from './browser.mjs';
import { useBuiltApp } from './built-app.mjs';

const UI = new URL('..', import.meta.url).pathname;
const RUNNING = /** @type {string} */ (
  /^project\(vantle VERSION (\d+\.\d+\.\d+)/m.exec(
    readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8'),
  )?.[1]
);

/** @param {string} latest */
function feedFor(latest) {
  return {
    latest: { windows: latest },
    downloads: { windows: `https://example.org/vantle-${latest}.exe` },
    releases: [
      {
        version: '9.0.0',
        date: '2030-05-04',
        title: 'Vantle 9.0.0: Calendars',
        features: [{ title: 'Calendars', body: 'Plan your month at a glance.' }],
        // Markup in the feed must show as text and never run.
        fixes: ['<img src=x onerror="window.__fed=1">'],
      },
      { version: RUNNING, date: '2026-01-10', title: 'The running one', features: [], fixes: [] },
    ],
  };
}

/** @type {string} */
let body = JSON.stringify(feedFor('9.0.0'));
/** @type {string[]} */
const asked = [];
const feedServer = createServer((req, res) => {
  const url = new URL(req.url ?? '/', 'http://x');
  if (url.pathname !== '/releases.json') return void res.writeHead(404).end();
  asked.push(url.searchParams.get('v') ?? '');
  res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
  res.end(body);
});
let feedOrigin = '';
let dist = '';

// This build names the test's feed; the suite's own build names none.
async function buildWithFeed() {
  await new Promise((done) => feedServer.listen(0, '127.0.0.1', () => done(undefined)));
  const { port } = /** @type {import('node:net').AddressInfo} */ (feedServer.address());
  feedOrigin = `http://127.0.0.1:${port}`;
  dist = mkdtempSync(join(tmpdir(), 'vantle-release-dist-'));
  await promisify(execFile)(
    process.execPath,
    [join(UI, 'node_modules/vite/bin/vite.js'), 'build', '--outDir', dist, '--emptyOutDir'],
    {
      cwd: UI,
      env: { ...process.env, VANTLE_RELEASE_FEED_URL: `${feedOrigin}/releases.json` },
      maxBuffer: 16 * 1024 * 1024,
    },
  );
}

const app = useBuiltApp({ prepare: buildWithFeed, dist: () => dist, feed: () => feedOrigin });

after(async () => {
  await new Promise((done) => feedServer.close(done));
  if (dist) rmSync(dist, { recursive: true, force: true });
});

/**
 * A page on an empty local storage, once the feed has been asked for and the frame is
 * there. The storage is emptied before the first load, so no earlier load of the feed can
 * write to it afterwards.
 */
async function pageWithFeed() {
  const page = await app.browser.context.newPage();
  const errors = watchErrors(page);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Storage.clearDataForOrigin', {
    origin: new URL(app.server.url).origin,
    storageTypes: 'local_storage',
  });
  const before = asked.length;
  await page.goto(app.server.url);
  await page.getByRole('navigation', { name: 'Views' }).waitFor();
  await waitFor(() => asked.length > before);
  return { page, errors };
}

/** @param {() => boolean} ready */
async function waitFor(ready) {
  for (let i = 0; i < 100 && !ready(); i += 1) await new Promise((r) => setTimeout(r, 50));
  assert.ok(ready(), 'timed out');
}

/** @param {import('playwright-core').Page} page */
async function openWhatsNew(page) {
  await page.keyboard.press('Control+k');
  // Six actions show before anything is typed; the word finds this one.
  await page.keyboard.type('vantle');
  await page.getByRole('option', { name: 'What’s new in Vantle' }).click();
  return page.getByRole('dialog', { name: 'What’s new' });
}

describe('release feed', () => {
  it('tells of a newer version once, and "Later" hides its banner until a newer one', async () => {
    body = JSON.stringify(feedFor('9.0.0'));
    const { page, errors } = await pageWithFeed();
    assert.equal(asked.at(-1), RUNNING, 'the feed is asked with the running version');

    const toast = page.locator('[data-sonner-toast]').filter({ hasText: 'Vantle 9.0.0 is out' });
    await toast.waitFor();
    assert.match(await toast.innerText(), /Calendars/);
    assert.equal(await toast.getByRole('button', { name: 'Download' }).count(), 1);
    const banner = page.getByRole('status').filter({ hasText: 'Vantle 9.0.0 is available' });
    assert.equal(
      await banner.innerText().then((t) => t.split('\n')[0]),
      'Vantle 9.0.0 is available: Vantle 9.0.0: Calendars.',
    );

    // Loaded again after a restart: the banner stays, the notice is not repeated.
    await page.reload();
    await banner.waitFor();
    await page.waitForTimeout(500);
    assert.equal(await page.locator('[data-sonner-toast]').count(), 0);

    await banner.getByRole('button', { name: 'Later' }).click();
    await banner.waitFor({ state: 'detached' });
    await page.reload();
    // The notes arriving show the feed has loaded; still no banner for 9.0.0.
    const dialog = await openWhatsNew(page);
    await dialog.getByText('Plan your month at a glance.').waitFor();
    assert.equal(await page.locator('[data-update-banner]').count(), 0);
    await dialog.getByRole('button', { name: 'Got it' }).click();

    body = JSON.stringify(feedFor('9.0.1'));
    await page.reload();
    await page.getByRole('status').filter({ hasText: 'Vantle 9.0.1 is available.' }).waitFor();
    await page
      .locator('[data-sonner-toast]')
      .filter({ hasText: 'A new version is ready.' })
      .waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('opens "What’s new" from the palette with every release, readable and accessible', async () => {
    body = JSON.stringify(feedFor('9.0.0'));
    const { page, errors } = await pageWithFeed();
    const dialog = await openWhatsNew(page);
    const list = dialog.getByRole('region', { name: 'Releases' });
    await list.getByText('Plan your month at a glance.').waitFor();
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
      'Releases',
    );
    const installed = list.getByRole('article', { name: `Version ${RUNNING}` });
    assert.match(await installed.innerText(), /Installed/);
    assert.match(await list.innerText(), /4 May 2030|May 4, 2030/);
    await list.getByText('<img src=x onerror="window.__fed=1">').waitFor();
    assert.equal(await page.evaluate(() => '__fed' in window), false);
    assert.deepEqual(await axeViolations(page, '[role="dialog"]'), []);
    await dialog.getByRole('button', { name: 'Got it' }).click();
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('a feed that is not one shows no banner and says the notes can’t be loaded', async () => {
    body = '{"releases": "soon"}';
    const { page, errors } = await pageWithFeed();
    const dialog = await openWhatsNew(page);
    await dialog.getByText('Release notes can’t be loaded right now.').waitFor();
    assert.equal(await page.locator('[data-update-banner]').count(), 0);
    assert.equal(await page.locator('[data-sonner-toast]').count(), 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
