// Test helper: a fetch over Node's own HTTP client, for screens tested in a simulated page
// whose fetch would apply that page's cross-origin rules to the loopback server.
import { request } from 'node:http';

export const nodeFetch: typeof fetch = (input, init) =>
  new Promise((done, fail) => {
    const url = new URL(String(input));
    const headers = Object.fromEntries(new Headers(init?.headers).entries());
    const out = request(
      {
        host: url.hostname,
        port: url.port,
        path: url.pathname + url.search,
        method: init?.method ?? 'GET',
        headers,
      },
      (res) => {
        const chunks: Buffer[] = [];
        res.on('data', (c: Buffer) => chunks.push(c));
        res.on('end', () => {
          const body = Buffer.concat(chunks).toString('utf8');
          done(
            new Response(res.statusCode === 204 ? null : body, { status: res.statusCode ?? 500 }),
          );
        });
      },
    );
    out.on('error', (err) => fail(new TypeError(`fetch failed: ${err.message}`)));
    init?.signal?.addEventListener('abort', () => out.destroy(new Error('aborted')));
    out.end(typeof init?.body === 'string' ? init.body : undefined);
  });
