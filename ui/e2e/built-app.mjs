// The built interface served on loopback and one Chromium for a test file: the hooks
// start both before the file's tests and close them after.
import { after, before } from 'node:test';
import { launch, watchErrors } from './browser.mjs';
import { serve } from './serve.mjs';

// VANTLE_DIST lets a second build be tested while another one is being written.
const dist = process.env.VANTLE_DIST ?? new URL('../dist', import.meta.url).pathname;

/**
 * @param {{ prepare?: () => Promise<void>, connect?: () => string | undefined,
 *   feed?: () => string | undefined, dist?: () => string }} [options] a step before
 * serving starts (a build of its own); then the account server and the release feed's origin
 * the pages may connect to, and another build to serve, read when serving starts
 */
export function useBuiltApp(options = {}) {
  /** @type {Awaited<ReturnType<typeof serve>> | undefined} */
  let server;
  /** @type {Awaited<ReturnType<typeof launch>> | undefined} */
  let browser;

  before(async () => {
    await options.prepare?.();
    const connect = options.connect?.();
    const feed = options.feed?.();
    server = await serve(options.dist?.() ?? dist, {
      ...(connect ? { connect } : {}),
      ...(feed ? { feed } : {}),
    });
    browser = await launch();
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  const app = {
    get server() {
      if (!server) throw new Error('the interface is not served yet');
      return server;
    },
    get browser() {
      if (!browser) throw new Error('Chromium is not running yet');
      return browser;
    },
    /** A new page on an empty browser store, with its console errors watched. */
    async freshPage() {
      const page = await app.browser.context.newPage();
      const errors = watchErrors(page);
      await page.goto(app.server.url);
      await page.evaluate(() => localStorage.clear());
      await page.reload();
      return { page, errors };
    },
  };
  return app;
}
