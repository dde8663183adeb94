// The account in the real window: the real `vantle-server` on loopback, a real Secret Service
// (gnome-keyring on the test's private bus) holding the session.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { childPid, freshHome, openSession, run, start, waitFor } from './lib.mjs';

const PASSWORD = 'correct horse battery';

// A loopback port free now, so the server can be started again on the same address.
const freePort = () =>
  new Promise((done) => {
    const probe = createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });

// gnome-keyring for the test's bus, its keyring in the home's data folder, unlocked with an
// empty password (the line it reads on standard input).
function startKeyring(env) {
  const child = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  child.stdin.end('\n');
  const exited = new Promise((r) => child.on('exit', r));
  return {
    async stop() {
      if (child.exitCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}

function startServer(binary, root, port) {
  return start(
    binary,
    [
      '--listen',
      `127.0.0.1:${port}`,
      '--db',
      `sqlite:${join(root, 'server.db')}`,
      '--mail-outbox',
      join(root, 'outbox'),
    ],
    process.env,
  );
}

async function codeFor(root, email) {
  return waitFor(`the code mailed to ${email}`, () => {
    const dir = join(root, 'outbox');
    if (!existsSync(dir)) return null;
    const mail = readdirSync(dir)
      .filter((f) => !f.startsWith('.'))
      .sort()
      .map((f) => readFileSync(join(dir, f), 'utf8'))
      .filter((m) => m.includes(`\r\nTo: ${email}\r\n`))
      .at(-1);
    return mail && /(^|[^0-9])([0-9]{6})([^0-9]|$)/.exec(mail.slice(mail.indexOf('\r\n\r\n')))?.[2];
  });
}

// A session of the account's own, for reading the server with `curl`.
async function serverToken(url, email) {
  const login = await run('curl', [
    '-sf',
    '-H',
    'Content-Type: application/json',
    '-d',
    JSON.stringify({ email, password: PASSWORD }),
    `${url}/v1/auth/login`,
  ]);
  assert.equal(login.code, 0, `curl login: ${login.stderr}`);
  return JSON.parse(login.stdout).accessToken;
}

// One of the account's lists (`/v1/tasks`, `/v1/projects`, `/v1/sections`) as `curl` reads it.
async function serverList(url, token, path) {
  const list = await run('curl', ['-sf', '-H', `Authorization: Bearer ${token}`, `${url}${path}`]);
  assert.equal(list.code, 0, `curl ${path}: ${list.stderr}`);
  return JSON.parse(list.stdout);
}

// The titles of the account's tasks as `curl` reads them from the server.
async function serverTitles(url, email) {
  return (await serverList(url, await serverToken(url, email), '/v1/tasks')).map((t) => t.title);
}

// A 1×1 PNG, the picture in a local task's description.
const PIXEL =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const SEEDED = ['Plant the tulips', 'Buy bulbs', 'File the taxes'];

// A file's bytes, or nothing when it went away after it was listed: the running program writes
// its files under a temporary name and renames them.
function bytesOf(path) {
  try {
    return statSync(path).size < 64 * 1024 * 1024 ? readFileSync(path) : undefined;
  } catch (e) {
    if (e.code === 'ENOENT') return undefined;
    throw e;
  }
}

// Every file under `dir`, for the search for a token written in the clear.
function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(e.parentPath ?? e.path, e.name);
    if (e.isDirectory()) return filesUnder(path);
    return e.isFile() ? [path] : [];
  });
}

export function accountTests(test, later, P) {
  const server =
    process.env.VANTLE_SERVER ?? join(P.build, 'packages/server/vantle-server');

  test('WebDriver: account — sign up with the mailed code, sync, offline queue, still signed in after a restart with no token in the clear', async () => {
    assert.ok(existsSync(server), `no vantle-server at ${server} (set VANTLE_SERVER)`);
    const home = freshHome();
    const keyring = startKeyring(home.env);
    later(() => keyring.stop());
    await waitFor('the Secret Service on the bus', async () => {
      const r = await run('gdbus', [
        'call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
        '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.freedesktop.secrets',
      ]);
      return r.stdout.includes('true');
    });
    const port = await freePort();
    const url = `http://127.0.0.1:${port}`;
    let api = startServer(server, home.root, port);
    later(() => api.stop());
    await waitFor('the server', () => api.out.stdout.includes('listening on'));
    const email = `desktop-${process.pid}@example.com`;

    let wd = await openSession(P.vantle, home.env);
    later(() => wd.close());
    const el = (css, what = css, timeout = 20000) =>
      waitFor(what, () => wd.find(css).catch(() => null), timeout, 100).catch(async (e) => {
        const page = await wd.exec('return location.href + "\\n" + document.body.innerText;').catch((x) => String(x));
        throw new Error(`${e.message}; the page: ${JSON.stringify(page).slice(0, 1500)}`);
      });
    // The page re-renders while it syncs: an element found a moment ago may be gone by the time it
    // is read, and the read is tried again.
    const unlessStale = (read, fallback) =>
      read.catch((e) => {
        if (/stale element/.test(e.message)) return fallback;
        throw e;
      });
    const byText = async (css, text) =>
      waitFor(`${css} "${text}"`, async () => {
        // The first line: a button's key hint may follow its label.
        for (const e of await wd.findAll(css))
          if ((await unlessStale(wd.text(e), '')).trim().split('\n')[0].trim() === text) return e;
        return null;
      });
    const fill = async (css, text) => {
      const input = await el(css);
      await wd.clear(input);
      await wd.type(input, text);
    };
    const syncButton = () => el('button[data-state][aria-label$="Sync now"]', 'the sync button');
    const syncState = async (state) =>
      waitFor(`the sync button "${state}"`, async () => {
        const b = await syncButton();
        return (await unlessStale(wd.attribute(b, 'data-state'), null)) === state ? b : null;
      }, 30000, 200);

    const signUp = async ({ fromMenu }) => {
      if (fromMenu) {
        await wd.click(await el('button[aria-label="Account menu"]'));
        await wd.click(await byText('[role="menuitem"]', 'Sign in to sync'));
      }
      await wd.click(await byText('[role="tab"]', 'Create account'));
      await fill('input[autocomplete="name"]', 'Ann Lee');
      await fill('input[type="email"]', email);
      await fill('input[type="password"]', PASSWORD);
      await wd.click(await byText('button', 'Server…'));
      await fill('input[placeholder="https://vantle.example.org"]', url);
      await wd.click(await byText('button[type="submit"]', 'Create account'));
    };
    // Local data from before the account, made in the window through its host: a project with a
    // section, a task there with a sub-task, and a dated task with a priority, a label and a
    // picture in its description.
    const host = async (command, args) => {
      const r = await wd.invoke(command, args);
      assert.ok(!r.rejected, `${command}: ${r.message}`);
      return typeof r.value === 'string' ? JSON.parse(r.value) : r.value;
    };
    const garden = await host('add_project', { name: 'Garden', color: '#22c55e' });
    const beds = await host('add_section', { projectId: garden.id, name: 'Beds' });
    const tulips = await host('add_task', {
      input: { title: 'Plant the tulips', projectId: garden.id, sectionId: beds.id },
    });
    await host('add_task', { input: { title: 'Buy bulbs', projectId: garden.id, parentId: tulips.id } });
    await host('add_task', {
      input: {
        title: 'File the taxes',
        projectId: 'inbox',
        dueDate: '2027-04-15',
        priority: 1,
        labels: ['money'],
        description: `Forms first.\n![receipt [scan]](data:image/png;base64,${PIXEL})\nThen the rest.`,
      },
    });

    // The window's policy allows the build's server only: choosing another loads the page
    // again under the new policy, back on the sign-in screen, where the person goes on.
    await wd.exec(`window.__beforeReload = true; return true;`);
    await signUp({ fromMenu: true });
    await waitFor('the page to load again', async () =>
      (await wd.exec(`return window.__beforeReload !== true;`).catch(() => false)) === true,
    );
    await el('[role="tab"]', 'the sign-in screen after the reload');
    await signUp({ fromMenu: false });
    const code = await codeFor(home.root, email);
    for (let i = 0; i < 6; i++) await wd.type(await el(`input[aria-label="Digit ${i + 1}"]`), code[i]);
    await el('h1', 'the upload offer');
    await wd.click(await byText('button', 'Upload 3 tasks'));
    await byText('h1', 'Uploaded 3 tasks');
    await el('[data-mode="account"]', 'account mode');
    await syncState('synced');

    // Each local record arrived once, with its project, section, parent, date, priority, label
    // and picture.
    const token = await serverToken(url, email);
    const once = (list, key, value) => {
      const found = list.filter((x) => x[key] === value);
      assert.equal(found.length, 1, `${value} once in ${JSON.stringify(list.map((x) => x[key]))}`);
      return found[0];
    };
    const [tasks, projects, sections] = await Promise.all(
      ['/v1/tasks', '/v1/projects', '/v1/sections'].map((p) => serverList(url, token, p)),
    );
    const project = once(projects, 'name', 'Garden');
    const section = once(sections, 'name', 'Beds');
    assert.equal(section.projectId, project.id);
    const parent = once(tasks, 'title', 'Plant the tulips');
    assert.deepEqual([parent.projectId, parent.sectionId, parent.parentId], [project.id, section.id, null]);
    const child = once(tasks, 'title', 'Buy bulbs');
    assert.deepEqual([child.projectId, child.parentId], [project.id, parent.id]);
    const dated = once(tasks, 'title', 'File the taxes');
    const inbox = projects.find((p) => p.isInbox);
    assert.deepEqual(
      [dated.projectId, dated.dueDate, dated.priority, dated.labels],
      [inbox.id, '2027-04-15', 1, ['money']],
    );
    const picture = /^Forms first\.\n!\[receipt scan\]\((\S*\/v1\/images\/[0-9a-f-]{36})\)\nThen the rest\.$/.exec(
      dated.description,
    );
    assert.ok(picture, `the picture uploaded in ${JSON.stringify(dated.description)}`);
    const image = await run('curl', [
      '-sf', '-o', '-', '-w', '', '-H', `Authorization: Bearer ${token}`,
      new URL(picture[1], url).href,
    ], { encoding: 'buffer' });
    assert.equal(image.code, 0, `curl the picture: ${image.stderr}`);
    assert.ok(image.stdout.equals(Buffer.from(PIXEL, 'base64')), 'the picture as it was');

    // The composer stays open after a task, ready for the next.
    const add = async (title) => {
      const open = await wd.findAll('[role="combobox"][aria-label="Task name"]');
      if (!open.length) await wd.click(await byText('button', 'Add task'));
      await wd.type(await el('[role="combobox"][aria-label="Task name"]'), `${title}\uE007`);
    };
    await add('Pay the plumber');
    await waitFor('the task on the server', async () =>
      (await serverTitles(url, email)).includes('Pay the plumber'),
    );

    // Offline: the server stops, two tasks wait on this device.
    await api.stop();
    await add('Book the dentist');
    await add('Return the library books');
    await waitFor('the sync button reading "Offline"', async () =>
      (await unlessStale(wd.text(await syncState('offline')), '')) === 'Offline',
    );
    await waitFor('"2 waiting"', async () =>
      ((await unlessStale(wd.attribute(await syncButton(), 'title'), '')) ?? '').includes('(2 waiting)'),
    );

    // Back online: both arrive once.
    api = startServer(server, home.root, port);
    later(() => api.stop());
    await waitFor('the server again', () => api.out.stdout.includes('listening on'));
    await wd.click(await syncButton());
    await syncState('synced');
    const titles = await serverTitles(url, email);
    for (const t of ['Pay the plumber', 'Book the dentist', 'Return the library books', ...SEEDED])
      assert.equal(titles.filter((x) => x === t).length, 1, `${t} once in ${titles}`);

    // The session is in the keyring; a new run of the program is still signed in.
    const kept = await wd.invoke('secret_get', { key: 'vantle-session' });
    assert.ok(!kept.rejected, kept.message);
    const { accessToken, refreshToken } = JSON.parse(kept.value);
    const pid = await childPid(wd.driver.pid);
    await wd.close();
    await waitFor('the program to end', async () => {
      try {
        process.kill(pid, 0);
        return false;
      } catch {
        return true;
      }
    });
    wd = await openSession(P.vantle, home.env);
    later(() => wd.close());
    await el('[data-mode="account"]', 'account mode after the restart');
    await syncState('synced');
    const stored = await wd.exec(
      `return Object.keys(localStorage).map((k) => k + '=' + localStorage.getItem(k)).join('\\n');`,
    );
    assert.ok(!stored.includes('vantle-session='), 'no session in local storage');
    const after = JSON.parse((await wd.invoke('secret_get', { key: 'vantle-session' })).value);
    for (const token of new Set([accessToken, refreshToken, after.accessToken, after.refreshToken])) {
      assert.ok(!stored.includes(token), 'no token in local storage');
      const needle = Buffer.from(token);
      for (const file of filesUnder(home.root))
        assert.ok(!bytesOf(file)?.includes(needle), `a token in the clear in ${file}`);
    }
  });
}
