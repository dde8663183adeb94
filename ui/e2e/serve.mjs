// Serves the built interface on loopback with the desktop host's content security
// policy, so that the browser tests also catch anything the policy would block:
// connections reach the page's own origin and, when given, the one account server and the
// build's release feed.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';

/** The policy of a page that may connect to `server` and `feed` (origins) besides itself. */
/** @param {string} [server] @param {string} [feed] */
export function policy(server, feed) {
  return (
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; " +
    "img-src 'self' data: blob: http: https:; connect-src 'self' ipc: http://ipc.localhost" +
    (server ? ` ${server}` : '') +
    (feed && feed !== server ? ` ${feed}` : '')
  );
}

/** @type {Record<string, string>} */
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.json': 'application/json',
};

/**
 * Starts a server for `root` on 127.0.0.1 and a free port; resolves to its address and a
 * close function. `connect` names the account server the pages may reach, `feed` the
 * origin of the release feed the interface was built with.
 * @param {string} root @param {{ connect?: string, feed?: string }} [options]
 * @returns {Promise<{ url: string, close: () => Promise<unknown> }>}
 */
export function serve(root, options = {}) {
  const csp = policy(options.connect, options.feed);
  const base = resolve(root);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    const file = normalize(join(base, path === '/' ? 'index.html' : path));
    let ok = file.startsWith(base);
    try {
      ok = ok && statSync(file).isFile();
    } catch {
      ok = false;
    }
    if (!ok) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
      'Content-Security-Policy': csp,
      'Cache-Control': 'no-store',
    });
    createReadStream(file).pipe(res);
  });
  return new Promise((done) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {import('node:net').AddressInfo} */ (server.address());
      done({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}
