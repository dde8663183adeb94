// The real `vantle-server` for the account tests: a free loopback port, its SQLite file
// and mail outbox in a private folder, the codes it mails read from the outbox.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:net';
import { join } from 'node:path';

const CANDIDATES = [
  process.env.VANTLE_SERVER,
  new URL('../../build/packages/server/vantle-server', import.meta.url).pathname,
];

/** The built `vantle-server`: $VANTLE_SERVER, else the default build's; undefined when absent. */
export const vantleServer = CANDIDATES.find((p) => p && existsSync(p));

/** A loopback port free now. @returns {Promise<number>} */
export function freePort() {
  return new Promise((done) => {
    const probe = createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {import('node:net').AddressInfo} */ (probe.address());
      probe.close(() => done(port));
    });
  });
}

/**
 * Starts the server on `port` (0: any), answering CORS for the page origin `cors`.
 * @param {string} binary @param {{ port?: number, cors?: string }} [options]
 */
export async function startAccountServer(binary, options = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'vantle-e2e-server-'));
  const outbox = join(dir, 'outbox');
  const child = spawn(
    binary,
    [
      '--listen',
      `127.0.0.1:${options.port ?? 0}`,
      '--db',
      `sqlite:${join(dir, 'server.db')}`,
      '--mail-outbox',
      outbox,
      ...(options.cors ? ['--cors-origin', options.cors] : []),
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let log = '';
  child.stderr.on('data', (chunk) => (log = (log + chunk.toString()).slice(-4000)));
  /** @type {string} */
  const url = await new Promise((done, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`vantle-server did not start: ${log}`)), 20_000);
    child.stdout.on('data', (chunk) => {
      out += chunk.toString();
      const found = /listening on ([^\s]+)/.exec(out);
      if (found) {
        clearTimeout(timer);
        done(`http://${found[1]}`);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`vantle-server exited with ${code}: ${log}`));
    });
  });

  return {
    url,
    /** The server's SQLite file, for putting in what no route makes. */
    dbFile: join(dir, 'server.db'),
    /** The six-digit code of the latest mail to `email`, waiting for the mailer. @param {string} email */
    async codeFor(email) {
      for (let i = 0; i < 300; i++) {
        const mails = existsSync(outbox)
          ? readdirSync(outbox)
              .filter((f) => !f.startsWith('.'))
              .sort()
              .map((f) => readFileSync(join(outbox, f), 'utf8'))
              .filter((m) => m.includes(`\r\nTo: ${email}\r\n`))
          : [];
        const last = mails.at(-1);
        const code =
          last && /(^|[^0-9])([0-9]{6})([^0-9]|$)/.exec(last.slice(last.indexOf('\r\n\r\n')))?.[2];
        if (code) return code;
        await new Promise((r) => setTimeout(r, 50));
      }
      throw new Error(`no code mailed to ${email}`);
    },
    /** GET on the API with a bearer token, the answer's JSON. @param {string} path @param {string} token */
    async get(path, token) {
      const res = await fetch(`${url}/v1${path}`, {
        headers: { Authorization: `Bearer ${token}` },
      });
      if (!res.ok) throw new Error(`GET ${path}: ${res.status} ${await res.text()}`);
      return res.json();
    },
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once('exit', r));
        child.kill('SIGTERM');
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
