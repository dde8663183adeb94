// Desktop tests: the real `vantle` under Xvfb on a private session bus (see scripts/test-desktop.sh).
// Usage: node tests/desktop/run.mjs BUILD_DIR [NAME-FILTER]
// Prints one line per test and closes with "N passed, N failed".
import assert from 'node:assert/strict';
import { cpSync, existsSync, readFileSync, writeFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  busNameOf,
  childPid,
  clickTrayItem,
  trayMenu,
  freshHome,
  localDay,
  openSession,
  paths,
  run,
  sleep,
  start,
  trayProperty,
  waitFor,
  windowInfo,
  windows,
} from './lib.mjs';
import { accountTests } from './account.mjs';

const P = paths(process.argv[2] || 'build');
const filter = process.argv[3] || '';
const outDir = join(P.build, 'desktop-tests');
mkdirSync(outDir, { recursive: true });

const tests = [];
const test = (name, fn) => tests.push({ name, fn });
const cleanups = [];
const later = (fn) => cleanups.push(fn);
// The WebDriver tests share one program; it is stopped after the last test.
const sessionCleanups = [];

// A program started in a fresh home, stopped after the test.
async function launch(args = [], home = freshHome()) {
  const app = start(P.vantle, args, home.env);
  later(() => app.stop());
  return { app, home };
}

// Waits until set-up has run: the tray item is on the bus. Returns its bus name.
const trayOf = (app) =>
  waitFor(
    'the tray item on the bus',
    () =>
      app.alive()
        ? busNameOf(app.pid)
        : Promise.reject(new Error(`the program ended: ${JSON.stringify(app.out)}`)),
    20000,
    100,
  );

const visibleWindows = (pid) => windows({ pid, visible: true });

async function seed(home, command, args) {
  const r = await run(P.vantleCmd, [command, JSON.stringify(args)], { env: home.env });
  assert.equal(r.code, 0, `vantle-cmd ${command}: ${r.stderr}`);
  return JSON.parse(r.stdout);
}

// ---------------------------------------------------------------- window and start-up

test('window "Vantle" is mapped at 1200x800, minimum 720x520, frameless, role "main"', async () => {
  const { app } = await launch();
  const [wid] = await waitFor('a visible window', () =>
    visibleWindows(app.pid).then((w) => w.length && w),
  );
  const info = await windowInfo(wid);
  assert.equal(info.width, 1200);
  assert.equal(info.height, 800);
  assert.equal(info.minWidth, 720);
  assert.equal(info.minHeight, 520);
  assert.match(info.motif, /^0x2, 0x0/, 'decorations off');
  assert.equal(info.role, 'main');
  const shot = join(outDir, 'window.png');
  // The page is on screen: the window's area of the screen is not one flat colour.
  const painted = await waitFor(
    'the page painted',
    async () => {
      await run('import', [
        '-window',
        'root',
        '-crop',
        `${info.width}x${info.height}+${info.x}+${info.y}`,
        shot,
      ]);
      const r = await run('identify', ['-format', '%[fx:standard_deviation]', shot]);
      return Number(r.stdout) > 0.02 && Number(r.stdout);
    },
    20000,
    500,
  );
  assert.ok(painted);
});

test('a second start (plain or --hidden) exits 0 and shows the first window; no second window', async () => {
  const { app, home } = await launch(['--hidden']);
  await trayOf(app);
  await sleep(1000); // let the first one finish loading its page: it is "running", not starting
  assert.equal((await visibleWindows(app.pid)).length, 0);
  for (const args of [[], ['--hidden']]) {
    const t0 = Date.now();
    const second = start(P.vantle, args, home.env);
    const { code } = await second.exited;
    const elapsed = Date.now() - t0;
    assert.equal(code, 0, second.out.stderr);
    // The 1 s goal is a figure, not a pass mark: a loaded CI machine must not fail it. A hang still does.
    console.log(`      second start ${args.join(' ') || '(plain)'}: exited 0 after ${elapsed} ms (goal 1000 ms)`);
    assert.ok(elapsed < 15000, `second start hung for ${elapsed} ms`);
    await waitFor('the first window shown', () =>
      visibleWindows(app.pid).then((w) => w.length === 1),
    );
    assert.equal(
      (await windows({ visible: true })).length,
      1,
      'exactly one Vantle window on screen',
    );
    await run('xdotool', [
      'search',
      '--pid',
      String(app.pid),
      '--name',
      '^Vantle$',
      'windowunmap',
      '--sync',
    ]);
  }
  assert.ok(app.alive());
});

test('--hidden maps no window; "Open My day" chosen over D-Bus shows it', async () => {
  const { app } = await launch(['--hidden']);
  const bus = await trayOf(app);
  await sleep(500);
  assert.equal((await visibleWindows(app.pid)).length, 0);
  await clickTrayItem(bus, 'Open My day');
  await waitFor('the window shown', () => visibleWindows(app.pid).then((w) => w.length === 1));
});

test('the tray menu reads Quick Add / Open My day / separator / Quit Vantle', async () => {
  const { app } = await launch(['--hidden']);
  const { items } = await trayMenu(await trayOf(app));
  assert.deepEqual(
    items.map((i) => (i.separator ? '---' : i.label)),
    ['Quick Add\tCtrl+Alt+A', 'Open My day', '---', 'Quit Vantle'],
  );
});

test('closing the window (WM close request) hides it and the program stays', async () => {
  const { app } = await launch();
  const [wid] = await waitFor('a visible window', () =>
    visibleWindows(app.pid).then((w) => w.length && w),
  );
  const r = await run(P.wmclose, [wid]);
  assert.equal(r.code, 0, r.stderr);
  await waitFor('the window hidden', () => visibleWindows(app.pid).then((w) => w.length === 0));
  await sleep(500);
  assert.ok(app.alive(), 'still running');
});

test('"Quit Vantle" in the tray ends the program with code 0', async () => {
  const { app } = await launch();
  const bus = await trayOf(app);
  // The program may be gone before the menu's D-Bus answer reaches us.
  await clickTrayItem(bus, 'Quit Vantle').catch((e) =>
    assert.match(e.message, /NoReply|disconnected/),
  );
  const { code, signal } = await app.exited;
  assert.equal(signal, null);
  assert.equal(code, 0);
});

test('without a display: "error while running Vantle" and a non-zero exit', async () => {
  const home = freshHome();
  const env = { ...home.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const r = await run(P.vantle, [], { env });
  assert.notEqual(r.code, 0);
  assert.match(r.stderr, /^error while running Vantle: cannot open a display/m);
});

test('a store that cannot be opened ends start-up with "error while running Vantle" and no window stays', async () => {
  const home = freshHome();
  // The store's folder is taken by a file.
  writeFileSync(join(home.dirs.XDG_DATA_HOME, 'vantle'), 'not a folder');
  const app = start(P.vantle, [], home.env);
  later(() => app.stop());
  const { code } = await app.exited;
  assert.notEqual(code, 0);
  assert.match(app.out.stderr, /^error while running Vantle: /m);
});

// ---------------------------------------------------------------- tray title and due count

test('tray title reads "Vantle · all clear" on an empty store', async () => {
  const { app } = await launch(['--hidden']);
  const bus = await trayOf(app);
  assert.equal(await trayProperty(bus, 'Title'), 'Vantle · all clear');
});

test('tray title reads "Vantle · 3 due" for the seeded store (label "3")', async () => {
  const home = freshHome();
  const add = (title, dueDate) => seed(home, 'add_task', { input: { title, dueDate } });
  await add('overdue one', localDay(-1));
  await add('overdue two', localDay(-1));
  await add('due today', localDay(0));
  await add('due tomorrow', localDay(1));
  const done = await add('completed today', localDay(0));
  await seed(home, 'update_task', {
    id: done.id,
    patch: { completedAt: new Date().toISOString() },
  });
  const gone = await add('deleted today', localDay(0));
  await seed(home, 'delete_task', { id: gone.id });
  const { app } = await launch(['--hidden'], home);
  const bus = await trayOf(app);
  assert.equal(await trayProperty(bus, 'Title'), 'Vantle · 3 due');
  assert.equal(await trayProperty(bus, 'XAyatanaLabel'), '3');
});

test('global shortcut held by another program: the app starts and prints the registration error', async () => {
  const { app: holder } = await launch(['--hidden']);
  await trayOf(holder);
  const { app } = await launch();
  await waitFor('a visible window', () => visibleWindows(app.pid).then((w) => w.length === 1));
  await trayOf(app);
  assert.match(app.out.stderr, /^Vantle: could not register ctrl\+alt\+a: .+$/m);
  assert.doesNotMatch(holder.out.stderr, /could not register/);
});

// ---------------------------------------------------------------- through WebDriver

async function withSession(fn) {
  const home = freshHome();
  const notifyd = start(P.notifyd, ['300'], home.env);
  sessionCleanups.push(() => notifyd.stop());
  await waitFor('the notification service', () => notifyd.out.stdout.includes('NOTIFYD-READY'));
  const wd = await openSession(P.vantle, home.env);
  sessionCleanups.push(() => wd.close());
  const pid = await waitFor('the program', () => childPid(wd.driver.pid));
  return fn({ wd, home, pid, notifyd });
}

let shared;
const session = async () => {
  if (!shared) {
    shared = await new Promise((resolveSession, reject) => {
      withSession(async (s) => resolveSession(s)).catch(reject);
    });
  }
  return shared;
};

test('WebDriver: add_task and list_tasks through the bridge give the task record shape', async () => {
  const { wd } = await session();
  assert.match(await wd.url(), /^app:\/\/vantle\//);
  const added = await wd.invoke('add_task', {
    input: { title: '  Pay rent ', dueDate: localDay(0), labels: ['home'] },
  });
  assert.ok(!added.rejected, added.message);
  const keys = [
    'id',
    'projectId',
    'title',
    'description',
    'priority',
    'dueDate',
    'labels',
    'completedAt',
    'createdAt',
    'updatedAt',
    'parentId',
    'sectionId',
    'recurrence',
    'remindAt',
    'seriesId',
    'startDate',
  ];
  // WebDriver's own transport reorders object keys, so the page reports the order it received.
  const order = await wd.exec(
    `const t = await window.__VANTLE_HOST__.invoke('list_tasks', {}); return Object.keys(t[0]);`,
  );
  assert.deepEqual(order, keys, 'every key, in order');
  assert.deepEqual(Object.keys(added.value).sort(), [...keys].sort());
  assert.match(
    added.value.id,
    /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
  );
  assert.equal(added.value.title, 'Pay rent');
  assert.equal(added.value.projectId, 'inbox');
  assert.equal(added.value.priority, 4);
  assert.deepEqual(added.value.labels, ['home']);
  assert.equal(added.value.completedAt, null);
  const listed = await wd.invoke('list_tasks', {});
  assert.deepEqual(
    listed.value.map((t) => t.id),
    [added.value.id],
  );
  assert.deepEqual(listed.value[0], added.value);

  // Replies cross as UTF-8 bytes: text beyond ASCII arrives exactly as it was stored.
  const title = 'Café “quoted” — ✓ 😀 中文 \\ "done"';
  const same = await wd.exec(
    `const [title] = arguments;
     const made = await window.__VANTLE_HOST__.invoke('add_task', { input: { title } });
     const list = await window.__VANTLE_HOST__.invoke('list_tasks', {});
     const same = list.find((t) => t.id === made.id)?.title === title && made.title === title;
     await window.__VANTLE_HOST__.invoke('delete_task', { id: made.id });
     return same;`,
    [title],
  );
  assert.equal(same, true);
});

test('WebDriver: unknown commands and bad arguments reject with an Error carrying a message', async () => {
  const { wd } = await session();
  const cases = [
    [['no_such_command', {}], /^unknown command: no_such_command$/],
    [['add_task', {}], /^invalid arguments for command add_task: /],
    [['add_task', [1, 2]], /^invalid arguments for command add_task: expected a JSON object$/],
    [['add_task', { input: { title: '   ' } }], /^title is required$/],
    [
      ['open_url', { url: 'file:///etc/passwd' }],
      /^only web, mail and telephone addresses can be opened$/,
    ],
  ];
  for (const [[command, args], message] of cases) {
    const r = await wd.invoke(command, args);
    assert.equal(r.rejected, true, `${command} should reject`);
    assert.equal(r.isError, true);
    assert.match(r.message, message);
  }
  // A value JSON cannot carry rejects at once instead of hanging.
  const r =
    await wd.exec(`try { await window.__VANTLE_HOST__.invoke('list_tasks', { n: 1n }); return 'resolved'; }
                           catch (e) { return e instanceof TypeError; }`);
  assert.equal(r, true);
});

// Replies come through the web process extension in "web-extensions" beside the program; a copy of the
// program without that folder falls back to script messages. Either way text beyond ASCII arrives intact,
// an error rejects with the host's message, and the extension's function is the marker object's alone.
test('WebDriver: calls take the extension beside the program, else script messages, with the same results', async () => {
  const bare = mkdtempSync(join(tmpdir(), 'vantle-bare-'));
  later(() => rmSync(bare, { recursive: true, force: true }));
  for (const name of ['vantle', 'vantle-shell']) cpSync(join(P.build, 'src/main', name), join(bare, name));
  const title = 'Café “quoted” — ✓ 😀 中文 \\ "done"';
  for (const [program, route] of [
    [P.vantle, 'extension'],
    [join(bare, 'vantle'), 'script-message'],
  ]) {
    const wd = await openSession(program, { ...freshHome().env, VANTLE_STARTUP_MARKS: '1' });
    try {
      const r = await wd.exec(
        `const [title, long] = arguments;
         const host = window.__VANTLE_HOST__;
         // A short reply travels inside the message, a long one (over 64 KiB) in a memory file.
         const made = await host.invoke('add_task', { input: { title } });
         const big = await host.invoke('add_task', { input: { title: 'long', description: long } });
         const listed = await host.invoke('list_tasks', {});
         const rejection = await host.invoke('add_task', { input: { title: ' ' } }).then(
           () => null, (e) => ({ isError: e instanceof Error, message: e.message }));
         // A frame of our own origin: bridge.js is not injected there, so only the extension's own
         // main-frame check keeps the function out.
         const frame = document.createElement('iframe');
         frame.src = '/no-such-file.txt';
         await new Promise((ok) => { frame.onload = ok; document.body.appendChild(frame); });
         const inFrame = '__VANTLE_HOST_CHANNEL__' in frame.contentWindow;
         frame.remove();
         return { made: made.title, big: big.description === long,
                  listed: listed.map((t) => [t.title, t.description === long]).sort(), rejection, inFrame,
                  inPage: '__VANTLE_HOST_CHANNEL__' in window };`,
        [title, '€✓😀中 é'.repeat(10000)],
      );
      const expected = {
        made: title,
        big: true,
        listed: [
          [title, false],
          ['long', true],
        ].sort(),
        rejection: { isError: true, message: 'title is required' },
        inFrame: false,
        inPage: false,
      };
      assert.deepEqual(r, expected, route);
      const mark = await waitFor('the route mark', () => wd.driver.out.stderr.match(/^vantle-mark bridge (\S+) /m));
      assert.equal(mark[1], route);
    } finally {
      await wd.close();
    }
  }
});

// The window paints in software, where a blurred shadow is blurred again on every repaint of its area (a
// whole-window repaint took about 290 ms with the main card's small shadow, about 33 ms without): there
// every shadow utility, and every shadow on the page, is drawn without blur.
test('WebDriver: the window draws its shadows without blur', async () => {
  const { wd } = await session();
  const sizes = ['2xs', 'xs', 'sm', '', 'md', 'lg', 'xl', '2xl'].map((s) => (s ? `shadow-${s}` : 'shadow'));
  const r = await wd.exec(
    `const probe = document.createElement('div');
     document.body.appendChild(probe);
     const utilities = {};
     for (const name of arguments[0]) {
       probe.className = name;
       utilities[name] = getComputedStyle(probe).boxShadow;
     }
     probe.remove();
     const onPage = [...document.querySelectorAll('*')].map((e) => getComputedStyle(e).boxShadow);
     return { paint: document.documentElement.dataset.paint, utilities, onPage };`,
    [sizes],
  );
  assert.equal(r.paint, 'software');
  // Each layer reads "colour x y blur spread"; the blur is its third length.
  const blurs = (value) =>
    value === 'none' ? [] : value.split(/,(?![^(]*\))/).map((layer) => parseFloat(layer.match(/-?[\d.]+px/g)[2]));
  // The utilities the interface uses are in the stylesheet, and still draw an edge.
  for (const name of ['shadow-xs', 'shadow-sm', 'shadow-md', 'shadow-lg', 'shadow-xl', 'shadow-2xl'])
    assert.notEqual(r.utilities[name], 'none', name);
  for (const [name, value] of Object.entries(r.utilities))
    assert.deepEqual(blurs(value).filter(Boolean), [], `${name}: ${value}`);
  assert.deepEqual(
    r.onPage.filter((value) => blurs(value).some(Boolean)),
    [],
  );
});

test('WebDriver: the marker object is frozen and cannot be replaced', async () => {
  const { wd } = await session();
  const r = await wd.exec(`
    const host = window.__VANTLE_HOST__;
    try { window.__VANTLE_HOST__ = {}; } catch {}
    try { host.invoke = () => 'hijacked'; } catch {}
    return { frozen: Object.isFrozen(host), same: window.__VANTLE_HOST__ === host,
             invokeIntact: host.invoke('list_tasks', {}) instanceof Promise,
             keys: Object.keys(host).sort() };`);
  assert.deepEqual(r, { frozen: true, same: true, invokeIntact: true, keys: ['invoke', 'listen'] });
});

test('WebDriver: every response carries the content security policy and an inline script is blocked', async () => {
  const { wd } = await session();
  const r = await wd.exec(`
    const violations = [];
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
    const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true;';
    document.head.appendChild(s);
    await new Promise((ok) => setTimeout(ok, 200));
    // Connections reach the build's account server only; another is refused before it leaves.
    const elsewhere = await fetch('http://127.0.0.1:9/v1/tasks').then(() => 'sent', () => 'refused');
    const headers = [];
    for (const path of ['/index.html', '/no-such-file.js']) {
      const res = await fetch(path);
      headers.push([res.status, res.headers.get('content-security-policy'), res.headers.get('content-type')]);
    }
    return { ran: window.__inlineRan === true, violations, headers, elsewhere };`);
  assert.equal(r.ran, false, 'the inline script must not run');
  assert.ok(
    r.violations.some((v) => v.startsWith('script-src')),
    JSON.stringify(r.violations),
  );
  assert.equal(r.elsewhere, 'refused');
  assert.ok(r.violations.includes('connect-src'), JSON.stringify(r.violations));
  const policy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; " +
    "img-src 'self' data: blob: http: https:; connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:8787";
  assert.deepEqual(r.headers, [
    [200, policy, 'text/html'],
    [404, policy, 'text/plain'],
  ]);
  // The interface's stylesheet applied (served with its type; nosniff refuses it otherwise).
  const styled = await wd.exec(
    `return [...document.styleSheets].every((s) => s.cssRules.length > 0);`,
  );
  assert.equal(styled, true);
});

test('WebDriver: a page script navigating to another origin stays on app://vantle', async () => {
  const { wd, home } = await session();
  const before = await wd.url();
  for (const target of ['https://example.org/', 'app://other/index.html', 'file:///etc/passwd']) {
    await wd.exec(`location.href = arguments[0];`, [target]);
    await sleep(400);
    assert.equal(await wd.url(), before, target);
  }
  assert.equal(await wd.exec(`return typeof window.__VANTLE_HOST__.invoke;`), 'function');
  // A script's attempt opens nothing outside either.
  assert.ok(
    !existsSync(home.opened) || !readFileSync(home.opened, 'utf8').includes('example.org/\n'),
  );
});

test('WebDriver: a link opening a new window goes to the system browser; no second window', async () => {
  const { wd, home, pid } = await session();
  await wd.exec(`
    for (const [id, href, target] of [['ext', 'https://example.org/blank', '_blank'], ['mail', 'mailto:someone@example.org', '_blank']]) {
      const a = document.createElement('a');
      a.id = id; a.href = href; a.target = target; a.textContent = id;
      a.style = 'position:fixed;left:200px;top:' + (id === 'ext' ? 200 : 260) + 'px;z-index:99999;font-size:30px;background:#fff';
      document.body.appendChild(a);
    }`);
  await wd.click(await wd.find('#ext'));
  await wd.click(await wd.find('#mail'));
  const opened = await waitFor(
    'the stand-in browser',
    () =>
      existsSync(home.opened) &&
      readFileSync(home.opened, 'utf8').split('\n').filter(Boolean).length >= 2 &&
      readFileSync(home.opened, 'utf8'),
  );
  assert.deepEqual(opened.split('\n').filter(Boolean).sort(), [
    'https://example.org/blank',
    'mailto:someone@example.org',
  ]);
  assert.match(await wd.url(), /^app:\/\/vantle\//);
  assert.equal((await visibleWindows(pid)).length, 1);
  await wd.exec(
    `document.getElementById('ext').remove(); document.getElementById('mail').remove();`,
  );
});

test('WebDriver: set_due_count 7 then null changes the tray title', async () => {
  const { wd, pid } = await session();
  const bus = await busNameOf(pid);
  const title = () => trayProperty(bus, 'Title');
  const storeCount = (await wd.invoke('list_tasks', {})).value.filter(
    (t) => t.completedAt === null && t.dueDate !== null && t.dueDate <= localDay(0),
  ).length;
  assert.equal(await title(), storeCount ? `Vantle · ${storeCount} due` : 'Vantle · all clear');
  assert.equal((await wd.invoke('set_due_count', { count: 7 })).value, null);
  assert.equal(await title(), 'Vantle · 7 due');
  assert.equal(await trayProperty(bus, 'XAyatanaLabel'), '7');
  await wd.invoke('add_task', { input: { title: 'another due today', dueDate: localDay(0) } });
  assert.equal(await title(), 'Vantle · 7 due', 'a local task does not change an override');
  await wd.invoke('set_due_count', { count: null });
  assert.equal(await title(), `Vantle · ${storeCount + 1} due`);
});

test('WebDriver: Ctrl+Alt+A shows the hidden window and the page receives "quick-add"', async () => {
  const { wd, pid } = await session();
  await wd.exec(
    `window.__quickAdds = []; window.__VANTLE_HOST__.listen('quick-add', (p) => window.__quickAdds.push(p)); return true;`,
  );
  await wd.invoke('window_hide', {});
  await waitFor('the window hidden', () => visibleWindows(pid).then((w) => w.length === 0));
  await run('xdotool', ['key', 'ctrl+alt+a']);
  await waitFor('the window shown', () => visibleWindows(pid).then((w) => w.length === 1));
  const got = await waitFor('the event', () =>
    wd.exec(`return window.__quickAdds.length ? window.__quickAdds : null;`),
  );
  assert.deepEqual(got, [null]);
});

test('WebDriver: tray "Quick Add" shows the window and emits "quick-add"; "Open My day" emits nothing', async () => {
  const { wd, pid } = await session();
  const bus = await busNameOf(pid);
  await wd.exec(
    `window.__trayQuickAdds = []; window.__VANTLE_HOST__.listen('quick-add', (p) => window.__trayQuickAdds.push(p)); return true;`,
  );
  await wd.invoke('window_hide', {});
  await waitFor('the window hidden', () => visibleWindows(pid).then((w) => w.length === 0));
  await clickTrayItem(bus, 'Quick Add\tCtrl+Alt+A');
  await waitFor('the window shown', () => visibleWindows(pid).then((w) => w.length === 1));
  await waitFor('the event', () => wd.exec(`return window.__trayQuickAdds.length === 1;`));
  await wd.invoke('window_hide', {});
  await waitFor('the window hidden', () => visibleWindows(pid).then((w) => w.length === 0));
  await clickTrayItem(bus, 'Open My day');
  await waitFor('the window shown', () => visibleWindows(pid).then((w) => w.length === 1));
  await sleep(300);
  assert.equal(await wd.exec(`return window.__trayQuickAdds.length;`), 1);
});

test('WebDriver: a notification raised by the page reaches the notification service', async () => {
  const { wd, notifyd } = await session();
  const r = await wd.exec(`
    const permission = [Notification.permission, await Notification.requestPermission()];
    const n = new Notification('Task due', { body: 'Write the weekly report' });
    const shown = await new Promise((ok) => { n.onshow = () => ok('show'); n.onerror = () => ok('error'); });
    return { permission, shown };`);
  assert.deepEqual(r, { permission: ['granted', 'granted'], shown: 'show' });
  await waitFor('the notification', () =>
    notifyd.out.stdout.includes('NOTIFY Task due\tWrite the weekly report\tVantle'),
  );
});

test('WebDriver: a reminder due while the window is hidden becomes a desktop notification; clicking it opens the task', async () => {
  const { wd, pid, notifyd } = await session();
  const title = `Call the bank ${Date.now()}`;
  const remindAt = new Date(Date.now() - 10 * 60_000).toISOString();
  const added = await wd.invoke('add_task', { input: { title, remindAt } });
  assert.ok(!added.rejected, added.message);
  await wd.invoke('window_hide', {});
  await waitFor('the window hidden', () => visibleWindows(pid).then((w) => w.length === 0));
  assert.equal(await wd.exec(`return document.visibilityState;`), 'hidden');
  // A fresh start of the page: its first reminder check comes 4 s later.
  await wd.exec(`location.reload(); return true;`);
  const line = new RegExp(`^NOTIFY Reminder\\t${title}\\tVantle\\t(\\d+)\\tdefault$`, 'm');
  const shown = await waitFor(
    'the reminder notification',
    () => notifyd.out.stdout.match(line),
    45000,
    200,
  );
  const id = shown[1];
  // A click on the notification (its "default" action) as the notification service sends it.
  const click = await run('gdbus', [
    'call',
    '--session',
    '--dest',
    'org.freedesktop.Notifications',
    '--object-path',
    '/org/freedesktop/Notifications',
    '--method',
    'app.vantle.TestNotifications.InvokeAction',
    id,
    'default',
  ]);
  assert.equal(click.code, 0, click.stderr);
  await waitFor('the window shown', () => visibleWindows(pid).then((w) => w.length === 1));
  const opened = await waitFor('the task open in the window', () =>
    wd.exec(`return document.querySelector('textarea[aria-label="Task title"]')?.value ?? null;`),
  );
  assert.equal(opened, title);
  await waitFor('the notification closed by the program', () =>
    notifyd.out.stdout.includes(`CLOSED ${id}\n`),
  );
  // The reminder is announced once: the record holds its time.
  const reminded = await wd.exec(`return JSON.parse(localStorage.getItem('vantle-reminded'));`);
  assert.equal(reminded[added.value.id], remindAt);
});

test('WebDriver: autostart commands write, query and remove the entry (nothing enables it by itself)', async () => {
  const { wd, home } = await session();
  const entry = join(home.dirs.XDG_CONFIG_HOME, 'autostart', 'app.vantle.windows.desktop');
  assert.equal(existsSync(entry), false, 'not enabled by the program');
  assert.equal((await wd.invoke('autostart_is_enabled', {})).value, false);
  assert.equal((await wd.invoke('autostart_enable', {})).value, null);
  assert.match(readFileSync(entry, 'utf8'), /^Exec=\S*vantle --hidden$/m);
  assert.equal((await wd.invoke('autostart_is_enabled', {})).value, true);
  await wd.invoke('autostart_disable', {});
  assert.equal(existsSync(entry), false);
  assert.equal((await wd.invoke('autostart_is_enabled', {})).value, false);
});

test('WebDriver: the program and its settings page carry the version of the CMake project', async () => {
  const { wd } = await session();
  const cache = readFileSync(join(P.build, 'CMakeCache.txt'), 'utf8');
  const version = cache.match(/^CMAKE_PROJECT_VERSION:STATIC=(\d+\.\d+\.\d+)$/m)?.[1];
  assert.ok(version, 'the build folder names its project version');
  assert.equal(wd.capabilities.browserName, 'Vantle');
  assert.equal(wd.capabilities.browserVersion, version);
  await wd.exec(`history.replaceState(null, '', '?view=settings'); location.reload(); return true;`);
  const shown = await waitFor('the settings page', () =>
    wd
      .exec(
        `return [...document.querySelectorAll('p')].map((p) => p.textContent.trim()).find((t) => t.startsWith('Vantle ')) ?? null;`,
      )
      .catch(() => null),
  );
  assert.equal(shown, `Vantle ${version}`);
});

test('WebDriver: Ctrl+Alt+A on the hidden window focuses My day\'s composer; Enter stores the task', async () => {
  const { wd, pid, home } = await session();
  const bus = await busNameOf(pid);
  await wd.invoke('set_due_count', { count: null });
  // Another view first, so the shortcut has to bring My day back.
  await wd.exec(`history.replaceState(null, '', '?view=projects'); location.reload(); return true;`);
  await waitFor('the page reloaded', () =>
    wd.exec(`return !!document.querySelector('main') && !!window.__VANTLE_HOST__;`).catch(() => false),
  );
  await sleep(500);
  await wd.invoke('window_hide', {});
  await waitFor('the window hidden', () => visibleWindows(pid).then((w) => w.length === 0));
  const before = await trayProperty(bus, 'Title');
  await run('xdotool', ['key', 'ctrl+alt+a']);
  await waitFor('the window shown', () => visibleWindows(pid).then((w) => w.length === 1));
  await waitFor('the composer focused', () =>
    wd.exec(`return document.activeElement?.getAttribute('aria-label') === 'Task name';`),
  );
  const title = `Desktop capture ${Date.now()}`;
  await run('xdotool', ['type', '--delay', '15', `${title} today p1`]);
  await run('xdotool', ['key', 'Return']);
  const stored = await waitFor('the task in the store', async () => {
    const r = await run(P.vantleCmd, ['list_tasks'], { env: home.env });
    return JSON.parse(r.stdout).find((t) => t.title === title) ?? null;
  });
  assert.equal(stored.dueDate, localDay(0));
  assert.equal(stored.priority, 1);
  const due = (await wd.invoke('list_tasks', {})).value.filter(
    (t) => t.completedAt === null && t.dueDate !== null && t.dueDate <= localDay(0),
  ).length;
  assert.equal(await trayProperty(bus, 'Title'), `Vantle · ${due} due`);
  assert.notEqual(await trayProperty(bus, 'Title'), before);
});

test('WebDriver: a goal ticked on My day survives kill -9 100 ms later, every round', async () => {
  // The tick goes through the card's check button, the page's store and the core; the program is
  // then killed without warning and the store file read afresh.
  const rounds = Number(process.env.VANTLE_KILL_ROUNDS || 20);
  // One instance per session bus: the shared program ends first (the next test starts another).
  while (sessionCleanups.length) await sessionCleanups.pop()();
  shared = undefined;
  const home = freshHome();
  const today = localDay(0);
  const now = new Date().toISOString();
  const goal = {
    id: 'kill-goal',
    title: 'Stretch',
    kind: 'check',
    target: 1,
    days: 127,
    remindAt: null,
    position: 1,
    archived: false,
    createdAt: now,
    updatedAt: now,
  };
  await seed(home, 'save_goal', { goal });
  const countToday = async () => {
    const book = await seed(home, 'list_goals', {});
    return book.checks.find((c) => c.goalId === goal.id && c.day === today)?.count ?? 0;
  };
  let losses = 0;
  for (let round = 0; round < rounds; round++) {
    await seed(home, 'set_goal_check', { goalId: goal.id, day: today, count: 0 });
    const wd = await openSession(P.vantle, home.env);
    try {
      const pid = await waitFor('the program', () => childPid(wd.driver.pid));
      const button = await waitFor(
        'the goal on My day',
        () => wd.find('button[aria-label="Mark Stretch done"]').catch(() => null),
        20000,
        100,
      );
      await wd.click(button);
      await sleep(100);
      process.kill(pid, 'SIGKILL');
    } finally {
      await wd.close();
    }
    if ((await countToday()) !== 1) losses++;
  }
  console.log(`       kill -9 rounds: ${rounds}, ticks lost: ${losses}`);
  assert.equal(losses, 0);
});

test('WebDriver: screenshot of the running window', async () => {
  const { wd } = await session();
  await wd.exec(`window.__VANTLE_HOST__.invoke('window_hide', {}); return true;`);
  await wd.invoke('set_due_count', { count: null });
  // Bring the window back the way a user would, then let the page settle.
  await run('xdotool', ['key', 'ctrl+alt+a']);
  await sleep(1000);
  writeFileSync(join(outDir, 'webdriver.png'), await wd.screenshot());
});

// ---------------------------------------------------------------- account

accountTests(test, later, P);

// ---------------------------------------------------------------- runner

let passed = 0;
let failed = 0;
for (const t of tests) {
  if (filter && !t.name.includes(filter)) continue;
  const t0 = Date.now();
  try {
    await t.fn();
    passed++;
    console.log(`ok   - ${t.name} (${Date.now() - t0} ms)`);
  } catch (e) {
    failed++;
    const text =
      e instanceof Error
        ? `${e.message}\n${(e.stack || '').split('\n').find((l) => l.includes('run.mjs')) || ''}`
        : String(e);
    console.log(`FAIL - ${t.name}\n       ${text.split('\n').slice(0, 30).join('\n       ')}`);
  }
  // Each test's own programs stop here; the shared WebDriver session stays for the next one.
  while (cleanups.length) await cleanups.pop()();
}
while (sessionCleanups.length) await sessionCleanups.pop()();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
