// The desktop build's data path in Chromium: a page whose host marker hands the core's
// commands to the real `vantle-cmd` on a private data folder, as the window's bridge hands
// them to the core. The window's own commands (frame buttons, autostart, links,
// notifications, secrets) have no window here and answer nothing; the server address is
// always allowed.
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const CANDIDATES = [
  process.env.VANTLE_CMD,
  new URL('../../build/src/cmd/vantle-cmd', import.meta.url).pathname,
];

/** The built `vantle-cmd`: $VANTLE_CMD, else the default build's; undefined when absent. */
export const vantleCmd = CANDIDATES.find((p) => p && existsSync(p));

const SHELL_COMMANDS = new Set([
  'window_minimize',
  'window_toggle_maximize',
  'window_hide',
  'window_start_drag',
  'autostart_enable',
  'autostart_disable',
  'autostart_is_enabled',
  'open_url',
  'notification_show',
  'secret_get',
  'secret_set',
  'secret_delete',
]);

/**
 * Gives the context's pages the host marker over the real core; `run` calls a command
 * directly (e.g. to seed tasks) and `close` removes the data folder.
 * @param {import('playwright-core').BrowserContext} context @param {string} cmd
 */
export async function nativeHost(context, cmd) {
  const dir = mkdtempSync(join(tmpdir(), 'vantle-e2e-core-'));
  /** @param {string} command @param {unknown} args @returns {Promise<unknown>} */
  const run = (command, args) =>
    new Promise((resolve, reject) => {
      execFile(
        cmd,
        [command, JSON.stringify(args ?? {})],
        { env: { ...process.env, XDG_DATA_HOME: dir } },
        (err, stdout, stderr) =>
          err ? reject(new Error(stderr.trim() || err.message)) : resolve(JSON.parse(stdout)),
      );
    });
  await context.exposeBinding('__vantleCore', (_source, command, args) =>
    command === 'server_address_set'
      ? true
      : SHELL_COMMANDS.has(command)
        ? null
        : run(command, args),
  );
  await context.addInitScript(() => {
    Object.defineProperty(window, '__VANTLE_HOST__', {
      value: Object.freeze({
        invoke: (/** @type {string} */ command, /** @type {object} */ args) =>
          /** @type {any} */ (window).__vantleCore(command, args),
        listen: () => () => undefined,
      }),
    });
  });
  return { run, close: () => rmSync(dir, { recursive: true, force: true }) };
}
