// Helpers of the desktop tests: temporary homes, the program and its windows, the tray over D-Bus and
// a small W3C WebDriver client for WebKitWebDriver.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { createServer } from 'node:net';

const exec = promisify(execFile);

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function paths(buildDir) {
  const build = resolve(buildDir);
  return {
    build,
    vantle: join(build, 'src/main/vantle'),
    vantleCmd: join(build, 'src/cmd/vantle-cmd'),
    notifyd: join(build, 'packages/desktop-shell/tests/vantle-test-notifyd'),
    wmclose: join(build, 'packages/desktop-shell/tests/vantle-test-wmclose'),
  };
}

// A fresh home for one program: its own data, config, cache and runtime folders, and a stand-in
// default browser that records the addresses it is asked to open.
export function freshHome() {
  const root = mkdtempSync(join(tmpdir(), 'vantle-desktop-'));
  const dirs = {
    HOME: join(root, 'home'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_RUNTIME_DIR: join(root, 'run'),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  chmodSync(dirs.XDG_RUNTIME_DIR, 0o700);
  const opened = join(root, 'opened.txt');
  const browser = join(root, 'browser.sh');
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  mkdirSync(join(dirs.XDG_DATA_HOME, 'applications'), { recursive: true });
  writeFileSync(
    join(dirs.XDG_DATA_HOME, 'applications', 'vantle-test-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test browser\nExec=${browser} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\n',
  );
  writeFileSync(
    join(dirs.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\n' +
      ['http', 'https', 'mailto', 'tel']
        .map((s) => `x-scheme-handler/${s}=vantle-test-browser.desktop\n`)
        .join(''),
  );
  return { root, env: { ...process.env, ...dirs, NO_AT_BRIDGE: '1' }, opened, dirs };
}

export async function run(cmd, args, options = {}) {
  try {
    const { stdout, stderr } = await exec(cmd, args, { timeout: 20000, ...options });
    return { code: 0, stdout, stderr };
  } catch (e) {
    return { code: e.code ?? 1, stdout: e.stdout ?? '', stderr: e.stderr ?? '' };
  }
}

// A running program with its output collected.
export function start(bin, args, env) {
  const child = spawn(bin, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const out = { stdout: '', stderr: '' };
  child.stdout.on('data', (d) => (out.stdout += d));
  child.stderr.on('data', (d) => (out.stderr += d));
  const exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  return {
    child,
    pid: child.pid,
    out,
    exited,
    alive: () => child.exitCode === null && child.signalCode === null,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}

export async function waitFor(what, fn, timeoutMs = 15000, stepMs = 50) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await fn();
    if (last) return last;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

// X windows titled "Vantle", of one process or of all.
export async function windows({ pid, visible } = {}) {
  const args = ['search'];
  if (visible) args.push('--onlyvisible');
  if (pid) args.push('--pid', String(pid));
  args.push('--name', '^Vantle$');
  const r = await run('xdotool', args);
  return r.stdout.split('\n').filter(Boolean);
}

export async function windowInfo(wid) {
  const info = (await run('xwininfo', ['-id', wid])).stdout;
  const hints = (
    await run('xprop', ['-id', wid, 'WM_NORMAL_HINTS', '_MOTIF_WM_HINTS', 'WM_WINDOW_ROLE'])
  ).stdout;
  const num = (re, text) => Number((text.match(re) || [])[1]);
  return {
    x: num(/Absolute upper-left X:\s+(-?\d+)/, info),
    y: num(/Absolute upper-left Y:\s+(-?\d+)/, info),
    width: num(/Width: (\d+)/, info),
    height: num(/Height: (\d+)/, info),
    minWidth: num(/minimum size: (\d+) by \d+/, hints),
    minHeight: num(/minimum size: \d+ by (\d+)/, hints),
    motif: (hints.match(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)/) || [])[1],
    role: (hints.match(/WM_WINDOW_ROLE\(STRING\) = "(.*)"/) || [])[1],
  };
}

// ---- tray over D-Bus (org.kde.StatusNotifierItem exported by ayatana-appindicator) ----

const gdbus = (args) => run('gdbus', args);
const TRAY_PATH = '/org/ayatana/NotificationItem/vantle_tray';

export async function busNameOf(pid) {
  const names =
    (
      await gdbus([
        'call',
        '--session',
        '--dest',
        'org.freedesktop.DBus',
        '--object-path',
        '/',
        '--method',
        'org.freedesktop.DBus.ListNames',
      ])
    ).stdout.match(/':\d+\.\d+'/g) || [];
  for (const quoted of names) {
    const name = quoted.slice(1, -1);
    const r = await gdbus([
      'call',
      '--session',
      '--dest',
      'org.freedesktop.DBus',
      '--object-path',
      '/',
      '--method',
      'org.freedesktop.DBus.GetConnectionUnixProcessID',
      name,
    ]);
    if (r.code === 0 && Number((r.stdout.match(/uint32 (\d+)/) || [])[1]) === pid) {
      const intro = await gdbus([
        'introspect',
        '--session',
        '--dest',
        name,
        '--object-path',
        TRAY_PATH,
      ]);
      if (intro.code === 0 && intro.stdout.includes('org.kde.StatusNotifierItem')) return name;
    }
  }
  return null;
}

// gdbus prints a string property as (<'text'>,); unquote it (it escapes only quotes and backslashes here).
function unquote(text) {
  const m = text.match(/<'((?:[^'\\]|\\.)*)'>/) || text.match(/<"((?:[^"\\]|\\.)*)">/);
  const escapes = { t: '\t', n: '\n', r: '\r' };
  return m ? m[1].replace(/\\(.)/g, (_, c) => escapes[c] ?? c) : null;
}

export async function trayProperty(bus, name) {
  const r = await gdbus([
    'call',
    '--session',
    '--dest',
    bus,
    '--object-path',
    TRAY_PATH,
    '--method',
    'org.freedesktop.DBus.Properties.Get',
    'org.kde.StatusNotifierItem',
    name,
  ]);
  return r.code === 0 ? unquote(r.stdout) : null;
}

// The tray menu as a tray host reads it (com.canonical.dbusmenu): items with their id and properties.
export async function trayMenu(bus) {
  const menuPath = (
    await gdbus([
      'call',
      '--session',
      '--dest',
      bus,
      '--object-path',
      TRAY_PATH,
      '--method',
      'org.freedesktop.DBus.Properties.Get',
      'org.kde.StatusNotifierItem',
      'Menu',
    ])
  ).stdout.match(/objectpath '([^']+)'/)[1];
  const layout = (
    await gdbus([
      'call',
      '--session',
      '--dest',
      bus,
      '--object-path',
      menuPath,
      '--method',
      'com.canonical.dbusmenu.GetLayout',
      '--',
      '0',
      '-1',
      '[]',
    ])
  ).stdout;
  const items = [...layout.matchAll(/\((\d+), \{([^}]*)\}/g)]
    .map((m) => ({
      id: Number(m[1]),
      label: (m[2].match(/'label': (<'(?:[^'\\]|\\.)*'>)/) || [])[1],
      separator: m[2].includes("'type': <'separator'>"),
    }))
    .filter((i) => i.id !== 0)
    .map((i) => ({ ...i, label: i.label === undefined ? null : unquote(i.label) }));
  return { menuPath, items, layout };
}

// Activates the tray menu item with that label, as a tray host does when the user picks it.
export async function clickTrayItem(bus, label) {
  const { menuPath, items, layout } = await trayMenu(bus);
  const item = items.find((i) => i.label === label);
  if (!item) throw new Error(`no tray item ${JSON.stringify(label)} in ${layout}`);
  const r = await gdbus([
    'call',
    '--session',
    '--dest',
    bus,
    '--object-path',
    menuPath,
    '--method',
    'com.canonical.dbusmenu.Event',
    '--',
    String(item.id),
    'clicked',
    '<int32 0>',
    '0',
  ]);
  if (r.code !== 0) throw new Error(`dbusmenu Event failed: ${r.stderr}`);
}

// ---- WebDriver (WebKitWebDriver over plain HTTP) ----

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
// A port the system says is free now: a fixed range collided with other programs on busy machines.
function freePort() {
  return new Promise((resolvePort, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolvePort(port));
    });
  });
}

// One driver and one session; a driver that dies or drops the connection while the program starts
// (seen under heavy load) is replaced, and the last failure says what the driver printed.
async function startSession(vantle, env) {
  let lastError;
  for (let attempt = 1; attempt <= 3; attempt++) {
    const port = await freePort();
    const driver = start('WebKitWebDriver', [`--port=${port}`], env);
    const base = `http://127.0.0.1:${port}`;
    const call = async (method, path, body) => {
      const r = await fetch(base + path, {
        method,
        headers: { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const j = await r.json();
      if (j.value && j.value.error)
        throw new Error(`${method} ${path}: ${j.value.error}: ${j.value.message}`);
      return j.value;
    };
    try {
      await waitFor('WebKitWebDriver', async () => {
        if (!driver.alive()) throw new Error('WebKitWebDriver exited');
        try {
          await call('GET', '/status');
          return true;
        } catch {
          return false;
        }
      });
      const session = await call('POST', '/session', {
        capabilities: {
          alwaysMatch: { 'webkitgtk:browserOptions': { binary: vantle, args: ['--automation'] } },
        },
      });
      return { driver, call, session };
    } catch (e) {
      const cause = e.cause ? ` (${e.cause.code || e.cause.message})` : '';
      lastError = new Error(
        `WebDriver session, attempt ${attempt}: ${e.message}${cause}; driver said: ${driver.out.stderr.trim().slice(-500)}`,
      );
      // A program left behind by the failed attempt would hold the single-instance lock.
      await run('pkill', ['-KILL', '-P', String(driver.pid)]);
      await driver.stop();
    }
  }
  throw lastError;
}

export async function openSession(vantle, env) {
  const { driver, call, session } = await startSession(vantle, env);
  const S = `/session/${session.sessionId}`;
  const wd = {
    driver,
    // What the program told the driver about itself: browserName, browserVersion, ...
    capabilities: session.capabilities,
    call,
    url: () => call('GET', `${S}/url`),
    navigate: (url) => call('POST', `${S}/url`, { url }),
    // Runs an async function body in the page: `done` is the callback argument.
    exec: (body, args = []) =>
      call('POST', `${S}/execute/async`, {
        script: `const done = arguments[arguments.length - 1]; (async () => { ${body} })().then(done, (e) => done({ error: String(e && e.message || e) }));`,
        args,
      }),
    invoke: (command, args) =>
      wd.exec(
        `try { return { value: await window.__VANTLE_HOST__.invoke(arguments[0], arguments[1]) }; }
         catch (e) { return { rejected: true, isError: e instanceof Error, message: e.message }; }`,
        [command, args],
      ),
    find: async (css) =>
      (await call('POST', `${S}/element`, { using: 'css selector', value: css }))[ELEMENT],
    click: (el) => call('POST', `${S}/element/${el}/click`, {}),
    findAll: async (css) =>
      (await call('POST', `${S}/elements`, { using: 'css selector', value: css })).map(
        (e) => e[ELEMENT],
      ),
    text: (el) => call('GET', `${S}/element/${el}/text`),
    attribute: (el, name) => call('GET', `${S}/element/${el}/attribute/${name}`),
    // Types into the element as a person would (it gets the focus first); "\uE007" is Enter.
    type: (el, text) => call('POST', `${S}/element/${el}/value`, { text }),
    clear: (el) => call('POST', `${S}/element/${el}/clear`, {}),
    screenshot: async () => Buffer.from(await call('GET', `${S}/screenshot`), 'base64'),
    async close() {
      try {
        await call('DELETE', S);
      } catch {
        // The program may already be gone (quit_app).
      }
      await driver.stop();
    },
  };
  return wd;
}

// The pid of the program a WebDriver session started: the driver's child (the launcher becomes the
// shell in the same process).
export async function childPid(parentPid) {
  const r = await run('pgrep', ['-P', String(parentPid)]);
  return Number(r.stdout.trim().split('\n')[0]) || null;
}

export function localDay(offsetDays = 0) {
  const d = new Date();
  d.setDate(d.getDate() + offsetDays);
  const pad = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}
