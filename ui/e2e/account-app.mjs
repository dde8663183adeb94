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
  return suite;
}
