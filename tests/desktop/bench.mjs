// Desktop figures (printed, never asserted): start-up to the first page script, the bridge round trip
// of list_tasks at 10k tasks beside the core's own time for the same call, a second start, and the
// memory of every process after start. Run by scripts/bench-desktop.sh under Xvfb.
// Usage: node tests/desktop/bench.mjs BUILD_DIR [RUNS]
import { readFileSync, readdirSync } from 'node:fs';
import { freshHome, localDay, openSession, paths, sleep, start, waitFor } from './lib.mjs';
import { launch as launchChromium } from '../../ui/e2e/browser.mjs';
import { serve } from '../../ui/e2e/serve.mjs';

const P = paths(process.argv[2] || 'build');
const RUNS = Number(process.argv[3] || 7);
const TASKS = 10000;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (xs, unit = 'ms') =>
  `median ${median(xs).toFixed(1)} ${unit}  min ${Math.min(...xs).toFixed(1)}  max ${Math.max(...xs).toFixed(1)}  (n=${xs.length})`;

const marks = (stderr) => {
  const m = {};
  for (const [, name, ms] of stderr.matchAll(/^vantle-mark (.+) ([\d.]+)$/gm)) m[name] = Number(ms);
  return m;
};

// RSS and PSS (kB) of a process and all its descendants.
function memoryTree(rootPid) {
  const parent = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parent)
      if (tree.has(ppid) && !tree.has(pid)) (tree.add(pid), (grew = true));
  }
  return [...tree].map((pid) => {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const kb = (key) => Number((rollup.match(new RegExp(`^${key}:\\s+(\\d+)`, 'm')) || [])[1] || 0);
    return {
      pid,
      name: readFileSync(`/proc/${pid}/comm`, 'utf8').trim(),
      rss: kb('Rss'),
      pss: kb('Pss'),
    };
  });
}

console.log(`Vantle desktop benchmark (${P.vantle})`);
console.log(
  `machine: ${readFileSync('/proc/loadavg', 'utf8').trim()} (load average; figures on a busy machine are slower)`,
);

// ---- start-up and memory
const startup = {
  'window-created': [],
  'set-up-done': [],
  'first-page-script': [],
  'first-call': [],
};
const memory = [];
const secondStart = [];
const secondForwarded = [];
for (let i = 0; i < RUNS; i++) {
  const home = freshHome();
  const env = {
    ...home.env,
    VANTLE_STARTUP_MARKS: '1',
    VANTLE_T0_NS: String(process.hrtime.bigint()),
  };
  const app = start(P.vantle, [], env);
  await waitFor('the first call', () => /^vantle-mark first-call /m.test(app.out.stderr), 30000);
  const m = marks(app.out.stderr);
  for (const key of Object.keys(startup)) {
    const name = Object.keys(m).find((k) => k === key || k.startsWith(key + ' '));
    if (name) startup[key].push(m[name]);
  }
  await sleep(2000); // let the page settle before measuring memory
  memory.push(memoryTree(app.pid));
  const t0 = process.hrtime.bigint();
  const second = start(P.vantle, [], {
    ...home.env,
    VANTLE_STARTUP_MARKS: '1',
    VANTLE_T0_NS: String(t0),
  });
  await second.exited;
  secondStart.push(Number(process.hrtime.bigint() - t0) / 1e6);
  const sm = marks(second.out.stderr);
  secondForwarded.push(sm.forwarded);
  await app.stop();
}
console.log('\nstart-up (exec -> mark), first run of a fresh data folder:');
for (const [key, xs] of Object.entries(startup)) console.log(`  ${key.padEnd(18)} ${fmt(xs)}`);
console.log(`  (prototype: ~395 ms exec -> first page script)`);
console.log(`second start, exec -> exit 0:    ${fmt(secondStart)}`);
console.log(`  exec -> answered by the first     ${fmt(secondForwarded)}`);

const byName = new Map();
for (const run of memory) {
  const sums = new Map();
  for (const p of run) {
    const s = sums.get(p.name) || { rss: 0, pss: 0 };
    sums.set(p.name, { rss: s.rss + p.rss, pss: s.pss + p.pss });
  }
  for (const [name, s] of sums) {
    const list = byName.get(name) || { rss: [], pss: [] };
    list.rss.push(s.rss / 1024);
    list.pss.push(s.pss / 1024);
    byName.set(name, list);
  }
}
console.log('\nmemory 2 s after the first call (all processes of the program):');
for (const [name, { rss, pss }] of byName) {
  console.log(
    `  ${name.padEnd(18)} PSS ${median(pss).toFixed(1)} MB   RSS ${median(rss).toFixed(1)} MB`,
  );
}
const totals = memory.map((run) =>
  run.reduce((a, p) => ({ rss: a.rss + p.rss / 1024, pss: a.pss + p.pss / 1024 }), {
    rss: 0,
    pss: 0,
  }),
);
console.log(
  `  ${'total'.padEnd(18)} PSS ${fmt(
    totals.map((t) => t.pss),
    'MB',
  )}`,
);
console.log(
  `  ${''.padEnd(18)} RSS ${fmt(
    totals.map((t) => t.rss),
    'MB',
  )}`,
);
console.log(`  (prototype: ~274 MB PSS in total)`);

// ---- bridge round trip at 10k tasks
const home = freshHome();
const wd = await openSession(P.vantle, { ...home.env, VANTLE_STARTUP_MARKS: '1' });
try {
  // In chunks: one script may run for at most WebDriver's script timeout.
  const seeded = { ms: 0 };
  for (let done = 0; done < TASKS; done += 1000) {
    seeded.ms += await wd.exec(
      `const [from, n, due] = arguments;
       const t0 = performance.now();
       for (let i = from; i < from + n; i++) await window.__VANTLE_HOST__.invoke('add_task', { input: { title: 'Task ' + i, dueDate: i % 3 ? due : null, labels: ['bench'] } });
       return performance.now() - t0;`,
      [done, Math.min(1000, TASKS - done), localDay(0)],
    );
  }
  console.log(
    `\nseeded ${TASKS} tasks through the bridge (add_task each): ${(seeded.ms / TASKS).toFixed(3)} ms per call`,
  );
  wd.driver.out.stderr = '';
  const rounds = await wd.exec(
    `const times = []; let size = 0;
     for (let i = 0; i < 15; i++) {
       const t0 = performance.now();
       const list = await window.__VANTLE_HOST__.invoke('list_tasks', {});
       times.push(performance.now() - t0);
       size = list.length;
     }
     return { times, size };`,
  );
  const core = [...wd.driver.out.stderr.matchAll(/^vantle-dispatch list_tasks ([\d.]+)$/gm)].map(
    (m) => Number(m[1]),
  );
  console.log(`list_tasks at ${rounds.size} tasks:`);
  console.log(`  page round trip (invoke -> parsed array) ${fmt(rounds.times)}`);
  console.log(`  core's own time (dispatch)               ${fmt(core)}`);
  console.log(
    `  bridge overhead (medians)                ${(median(rounds.times) - median(core)).toFixed(1)} ms`,
  );
} finally {
  await wd.close();
}

// ---- launch to My day painted, with the 10k tasks seeded above
// The interface marks "vantle-view-painted" once the first view shows the loaded lists; the host
// prints it as "view-painted" when marks are on.
const painted = [];
const pageScript = [];
for (let i = 0; i < RUNS; i++) {
  const app = start(P.vantle, [], {
    ...home.env,
    VANTLE_STARTUP_MARKS: '1',
    VANTLE_T0_NS: String(process.hrtime.bigint()),
  });
  await waitFor('My day painted', () => /^vantle-mark view-painted /m.test(app.out.stderr), 60000);
  const m = marks(app.out.stderr);
  painted.push(m['view-painted']);
  pageScript.push(m['first-page-script']);
  await app.stop();
}
console.log(`\nlaunch -> My day painted with ${TASKS} tasks (${Math.round((TASKS * 2) / 3)} dated), desktop window:`);
console.log(`  exec -> first page script ${fmt(pageScript)}`);
console.log(`  exec -> My day painted    ${fmt(painted)}`);

// The same interface in Chromium (browser mode, the tasks in local storage), for comparison.
const server = await serve(new URL('../../ui/dist', import.meta.url).pathname);
const chromium = await launchChromium();
try {
  const page = await chromium.context.newPage();
  await page.goto(server.url);
  await page.evaluate(
    ([n, due]) => {
      const now = new Date().toISOString();
      const tasks = Array.from({ length: n }, (_, i) => ({
        id: `bench-${i}`,
        projectId: 'inbox',
        title: `Task ${i}`,
        description: '',
        priority: 4,
        dueDate: i % 3 ? due : null,
        startDate: null,
        labels: ['bench'],
        completedAt: null,
        createdAt: now,
        updatedAt: now,
        parentId: null,
        sectionId: null,
        recurrence: null,
        remindAt: null,
        seriesId: null,
      }));
      const inbox = { id: 'inbox', name: 'Inbox', color: '#808080', isInbox: true, isFavorite: false, archived: false, description: '' };
      localStorage.setItem('vantle-desktop-dev', JSON.stringify({ tasks, projects: [inbox] }));
    },
    [TASKS, localDay(0)],
  );
  const browserPainted = [];
  for (let i = 0; i < RUNS; i++) {
    await page.reload();
    browserPainted.push(
      await page.evaluate(async () => {
        for (;;) {
          const [mark] = performance.getEntriesByName('vantle-view-painted');
          if (mark) return mark.startTime;
          await new Promise((r) => setTimeout(r, 20));
        }
      }),
    );
  }
  console.log(`  Chromium (navigation -> My day painted) ${fmt(browserPainted)}`);
} finally {
  await chromium.close();
  await server.close();
}
