// Test helper: the real `vantle-server` on a free loopback port, with its SQLite file and
// mail outbox in a private folder; accounts are signed up and confirmed with the code
// the server mailed, read from the outbox.
import { spawn, type ChildProcess } from 'node:child_process';
import { afterAll, beforeAll } from 'vitest';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { ApiClient } from '../api-client';
import { memoryVault } from '../session-vault';

const CANDIDATES = [
  process.env['VANTLE_SERVER'],
  resolve(__dirname, '../../../build/packages/server/vantle-server'),
].filter((p): p is string => !!p);

/** The built `vantle-server`: $VANTLE_SERVER, else the default build folder; undefined when absent. */
export const vantleServer = CANDIDATES.find((p) => existsSync(p));

export interface TestServer {
  url: string;
  dir: string;
  /** The six-digit code of the latest mail to an address (waits for the mailer). */
  codeFor(email: string): Promise<string>;
  /** A new confirmed account and a client signed in to it. */
  account(through?: typeof fetch): Promise<{ api: ApiClient; email: string }>;
  /** Another client signed in to an existing account (another device). */
  signIn(email: string, through?: typeof fetch): Promise<ApiClient>;
  stop(): Promise<void>;
}

export const PASSWORD = 'correct horse battery';
let counter = 0;

export async function startServer(binary: string): Promise<TestServer> {
  const dir = mkdtempSync(join(tmpdir(), 'vantle-server-test-'));
  const outbox = join(dir, 'outbox');
  const child: ChildProcess = spawn(
    binary,
    [
      '--listen',
      '127.0.0.1:0',
      '--db',
      `sqlite:${join(dir, 'server.db')}`,
      '--mail-outbox',
      outbox,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let log = '';
  child.stderr?.on('data', (chunk: Buffer) => {
    log = (log + chunk.toString()).slice(-4000);
  });
  const url = await new Promise<string>((done, fail) => {
    let out = '';
    const timer = setTimeout(() => fail(new Error(`vantle-server did not start: ${log}`)), 20_000);
    child.stdout?.on('data', (chunk: Buffer) => {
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

  const codeFor = async (email: string) => {
    for (let i = 0; i < 300; i++) {
      const files = existsSync(outbox)
        ? readdirSync(outbox)
            .filter((f) => !f.startsWith('.'))
            .sort()
        : [];
      const mails = files
        .map((f) => readFileSync(join(outbox, f), 'utf8'))
        .filter((m) => m.includes(`\r\nTo: ${email}\r\n`));
      const last = mails.at(-1);
      const body = last?.slice(last.indexOf('\r\n\r\n') + 4);
      const code = body && /(^|[^0-9])([0-9]{6})([^0-9]|$)/.exec(body)?.[2];
      if (code) return code;
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error(`no code mailed to ${email}`);
  };

  const client = (through?: typeof fetch) =>
    ApiClient.open({
      baseUrl: url,
      client: 'test',
      version: '0.0.0',
      vault: memoryVault(),
      ...(through ? { fetch: through } : {}),
    });

  return {
    url,
    dir,
    codeFor,
    account: async (through) => {
      const email = `user${process.pid}-${++counter}@example.com`;
      const api = await client(through);
      await api.signup(email, 'Ann Lee', PASSWORD);
      await api.verifyEmail(await codeFor(email));
      return { api, email };
    },
    signIn: async (email, through) => {
      const api = await client(through);
      await api.login(email, PASSWORD);
      return api;
    },
    stop: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once('exit', r));
        child.kill('SIGTERM');
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** Starts the real server before a file's tests (when one is built) and stops it after them. */
export function useTestServer(started: (server: TestServer) => void): void {
  let running: TestServer | undefined;
  beforeAll(async () => {
    if (!vantleServer) return;
    running = await startServer(vantleServer);
    started(running);
  }, 30_000);
  afterAll(async () => {
    await running?.stop();
  });
}
