// The built interface and the real `vantle-server` for one account test suite. The page's
// policy names the server and the server answers CORS for the page, so the server's port is
// chosen first and the server starts once the page has its address. Call inside `describe`.
import { after, before } from 'node:test';
import { freePort, startAccountServer, vantleServer } from './account-server.mjs';
import { useBuiltApp } from './built-app.mjs';

export function useAccountApp() {
  /** @type {string | undefined} */
  let apiUrl;
  before(async () => {
    apiUrl = `http://127.0.0.1:${await freePort()}`;
  });
  const app = useBuiltApp({ connect: () => apiUrl });
  const suite = {
    app,
    /** @type {Awaited<ReturnType<typeof startAccountServer>>} */
    server: /** @type {any} */ (undefined),
  };
  before(async () => {
    suite.server = await startAccountServer(/** @type {string} */ (vantleServer), {
      port: Number(new URL(/** @type {string} */ (apiUrl)).port),
      cors: new URL(app.server.url).origin,
    });
  });
  after(async () => suite.server?.stop());
  return {
    ...suite,
    get server() {
      return suite.server;
    },
    /**
     * Creates an account from the sidebar's sign-in screen on this suite's server, typing the
     * mailed code. @param {import('playwright-core').Page} page @param {string} email @param {string} password
     */
    async signUp(page, email, password) {
      await page.getByRole('button', { name: 'Account menu' }).click();
      await page.getByRole('menuitem', { name: 'Sign in to sync' }).click();
      await page.getByRole('tab', { name: 'Create account' }).click();
      await page.getByRole('textbox', { name: 'Name' }).fill('Ann Lee');
      await page.getByRole('textbox', { name: 'Email' }).fill(email);
      await page.getByLabel('Password', { exact: true }).fill(password);
      await page.getByRole('button', { name: 'Server…' }).click();
      await page.getByRole('textbox', { name: 'Server' }).fill(suite.server.url);
      await page.getByRole('button', { name: 'Create account' }).last().click();
      await page.getByRole('textbox', { name: 'Digit 1' }).focus();
      await page.keyboard.type(await suite.server.codeFor(email));
    },
  };
}
