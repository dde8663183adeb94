// Desktop figures (printed, never asserted), each beside the reference it is judged against:
//   - start-up to the first page script, beside the host prototype built by scripts/bench-desktop.sh and
//     run here the same way (warm shader cache; the cold figure apart);
//   - the bridge round trip of list_tasks at 10,000 tasks beside the core's own time plus the page's
//     JSON.parse of the same text;
//   - launch to My day painted with an empty store, 10,000 tasks, and 100,000 stored of which 10,000 are
//     open, beside Chromium showing the same interface on the same 10,000 tasks;
//   - the memory of every process with 10,000 tasks, beside Chromium in --app mode on the same data.
// Run by scripts/bench-desktop.sh under Xvfb.
// Usage: node tests/desktop/bench.mjs BUILD_DIR [RUNS]   (VANTLE_PROTOTYPE: the prototype's program)
import { execFileSync } from "node:child_process";
import {
  cpSync,
  existsSync,
  mkdtempSync,
  rmSync,
  readFileSync,
  readdirSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  freshHome,
  localDay,
  openSession,
  paths,
  sleep,
  start,
  waitFor,
} from "./lib.mjs";
import {
  launchAppWindow,
  launch as launchChromium,
} from "../../ui/e2e/browser.mjs";
import { serve } from "../../ui/e2e/serve.mjs";

const P = paths(process.argv[2] || "build");
const RUNS = Number(process.argv[3] || 7);
const TASKS = 10000;
const STORED = 100000;
const PROTOTYPE = process.env.VANTLE_PROTOTYPE || "";

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2
    ? s[(s.length - 1) / 2]
    : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const fmt = (xs, unit = "ms") =>
  xs.length
    ? `median ${median(xs).toFixed(1)} ${unit}  min ${Math.min(...xs).toFixed(1)}  max ${Math.max(...xs).toFixed(1)}  (n=${xs.length})`
    : "no figures";
const ratio = (name, a, b, target) =>
  console.log(
    `  RATIO ${name.padEnd(44)} ${(median(a) / median(b)).toFixed(2)}x  (target <= ${target}x)`,
  );

const marks = (stderr) => {
  const m = {};
  for (const [, name, ms] of stderr.matchAll(/^vantle-mark (.+) ([\d.]+)$/gm))
    m[name] = Number(ms);
  return m;
};

// Every process below rootPid (itself too), with its name and RSS/PSS in kB.
function memoryTree(rootPid, keep = () => true) {
  const parent = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parent.set(
        Number(entry),
        Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]),
      );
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
  const procs = [];
  for (const pid of tree) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const kb = (key) =>
        Number(
          (rollup.match(new RegExp(`^${key}:\\s+(\\d+)`, "m")) || [])[1] || 0,
        );
      const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      if (keep(name)) procs.push({ pid, name, rss: kb("Rss"), pss: kb("Pss") });
    } catch {
      // gone meanwhile
    }
  }
  return procs;
}

function printMemory(title, runs) {
  const byName = new Map();
  for (const run of runs) {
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
  console.log(title);
  for (const [name, { rss, pss }] of byName)
    console.log(
      `  ${name.padEnd(18)} PSS ${median(pss).toFixed(1)} MB   RSS ${median(rss).toFixed(1)} MB`,
    );
  const totals = runs.map((run) =>
    run.reduce(
      (a, p) => ({ rss: a.rss + p.rss / 1024, pss: a.pss + p.pss / 1024 }),
      { rss: 0, pss: 0 },
    ),
  );
  const pss = totals.map((t) => t.pss);
  const rss = totals.map((t) => t.rss);
  console.log(`  ${"total".padEnd(18)} PSS ${fmt(pss, "MB")}`);
  console.log(`  ${"".padEnd(18)} RSS ${fmt(rss, "MB")}`);
  return { pss, rss };
}

console.log(`Vantle desktop benchmark (${P.vantle})`);
const load = () => readFileSync("/proc/loadavg", "utf8").trim();
console.log(
  `machine: load average ${load()} (figures on a busy machine are slower)`,
);

// The web engine's software GL compiles shaders into XDG_CACHE_HOME. A person's machine has that cache
// warm, so the start-up figures share one warmed cache; a fresh cache is reported apart.
const warmCache = mkdtempSync(join(tmpdir(), "vantle-bench-cache-"));
const withCache = (env, cache = warmCache) => ({
  ...env,
  XDG_CACHE_HOME: cache,
});
const startEnv = (env) => ({
  ...env,
  VANTLE_STARTUP_MARKS: "1",
  VANTLE_T0_NS: String(process.hrtime.bigint()),
});

// One start of the program on HOME until its mark; answers the marks, the app still running.
async function launchUntil(home, mark, { cache } = {}) {
  const app = start(P.vantle, [], startEnv(withCache(home.env, cache)));
  const pattern = new RegExp(`^vantle-mark ${mark} `, "m");
  await waitFor(mark, () => pattern.test(app.out.stderr), 60000);
  return { app, m: marks(app.out.stderr) };
}

// ---- start-up
{
  const warm = freshHome();
  const { app } = await launchUntil(warm, "view-painted"); // warms the shared cache
  await app.stop();
}
const startup = {
  "window-created": [],
  "set-up-done": [],
  "first-page-script": [],
  "first-call": [],
};
const secondStart = [];
const secondForwarded = [];
for (let i = 0; i < RUNS; i++) {
  const home = freshHome();
  const { app } = await launchUntil(home, "first-call");
  const m = marks(app.out.stderr);
  for (const key of Object.keys(startup)) {
    const name = Object.keys(m).find(
      (k) => k === key || k.startsWith(key + " "),
    );
    if (name) startup[key].push(m[name]);
  }
  await sleep(1000);
  const t0 = process.hrtime.bigint();
  const second = start(P.vantle, [], {
    ...withCache(home.env),
    VANTLE_STARTUP_MARKS: "1",
    VANTLE_T0_NS: String(t0),
  });
  await second.exited;
  secondStart.push(Number(process.hrtime.bigint() - t0) / 1e6);
  secondForwarded.push(marks(second.out.stderr).forwarded);
  await app.stop();
}
const cold = [];
for (let i = 0; i < Math.min(3, RUNS); i++) {
  const home = freshHome(); // its own, empty cache folder
  const { app, m } = await launchUntil(home, "first-page-script", {
    cache: home.dirs.XDG_CACHE_HOME,
  });
  cold.push(m["first-page-script"]);
  await app.stop();
}
console.log("\nstart-up (exec -> mark), fresh data folder, warm shader cache:");
for (const [key, xs] of Object.entries(startup))
  console.log(`  ${key.padEnd(18)} ${fmt(xs)}`);
console.log(`  first-page-script with a fresh shader cache: ${fmt(cold)}`);
console.log(`second start, exec -> exit 0:        ${fmt(secondStart)}`);
console.log(`  exec -> answered by the first       ${fmt(secondForwarded)}`);

// The prototype host, run the same way: its first page script is its module's first line.
const proto = { "window-created": [], "module-start": [] };
const protoMemory = [];
if (PROTOTYPE && existsSync(PROTOTYPE)) {
  for (let i = 0; i < RUNS; i++) {
    const home = freshHome();
    const child = start(
      PROTOTYPE,
      [`--data-dir=${join(home.root, "proto")}`, "--query=selftest=1"],
      startEnv(withCache(home.env)),
    );
    await waitFor(
      "the prototype",
      () => /^MARK [\d.]+ \{"name":"module-start"/m.test(child.out.stdout),
      60000,
    );
    for (const [, ms, name] of child.out.stdout.matchAll(
      /^MARK ([\d.]+) \{"name":"([^"]+)"/gm,
    ))
      if (name in proto) proto[name].push(Number(ms));
    await sleep(2000);
    protoMemory.push(memoryTree(child.pid));
    await child.stop();
  }
  console.log("prototype host, the same way:");
  for (const [key, xs] of Object.entries(proto))
    console.log(`  ${key.padEnd(18)} ${fmt(xs)}`);
  ratio(
    "exec -> first page script, Vantle / prototype",
    startup["first-page-script"],
    proto["module-start"],
    1.2,
  );
} else {
  console.log(
    "prototype host: not built (scripts/bench-desktop.sh builds it when the reference is there)",
  );
}

// ---- seed 10,000 tasks through the bridge; the bridge round trip
const home = freshHome();
{
  const wd = await openSession(P.vantle, {
    ...withCache(home.env),
    VANTLE_STARTUP_MARKS: "1",
  });
  try {
    // In chunks: one script may run for at most WebDriver's script timeout.
    let seeded = 0;
    for (let done = 0; done < TASKS; done += 1000) {
      seeded += await wd.exec(
        `const [from, n, due] = arguments;
         const t0 = performance.now();
         for (let i = from; i < from + n; i++) await window.__VANTLE_HOST__.invoke('add_task', { input: { title: 'Task ' + i, dueDate: i % 3 ? due : null, labels: ['bench'] } });
         return performance.now() - t0;`,
        [done, Math.min(1000, TASKS - done), localDay(0)],
      );
    }
    console.log(
      `\nseeded ${TASKS} tasks through the bridge (add_task each): ${(seeded / TASKS).toFixed(3)} ms per call`,
    );
    wd.driver.out.stderr = "";
    // 31 rounds: a collection of the page's heap lands on either side at random and costs 15-20 ms,
    // which with 15 rounds moved the medians by a third from run to run.
    const rounds = await wd.exec(
      `const times = [], parse = []; let size = 0;
       for (let i = 0; i < 31; i++) {
         const t0 = performance.now();
         const list = await window.__VANTLE_HOST__.invoke('list_tasks', {});
         times.push(performance.now() - t0);
         size = list.length;
         const text = JSON.stringify(list);
         const t1 = performance.now();
         JSON.parse(text);
         parse.push(performance.now() - t1);
       }
       return { times, parse, size };`,
    );
    const core = [
      ...wd.driver.out.stderr.matchAll(
        /^vantle-dispatch list_tasks ([\d.]+)$/gm,
      ),
    ].map((m) => Number(m[1]));
    console.log(`list_tasks at ${rounds.size} tasks:`);
    console.log(
      `  page round trip (invoke -> parsed array) ${fmt(rounds.times)}`,
    );
    console.log(`  core's own time (dispatch)               ${fmt(core)}`);
    console.log(
      `  the page's JSON.parse of the same text   ${fmt(rounds.parse)}`,
    );
    const floor = rounds.parse.map((p, i) => p + (core[i] ?? median(core)));
    ratio("round trip / (core + JSON.parse)", rounds.times, floor, 1.3);
  } finally {
    await wd.close();
  }
}

// ---- launch to My day painted
// The interface marks "vantle-view-painted" once the first view shows the loaded lists; the host prints
// it as "view-painted" when marks are on.
async function paintRuns(h, label) {
  const painted = [];
  const pageScript = [];
  const fromNavigation = [];
  let memory;
  for (let i = 0; i < RUNS; i++) {
    const { app, m } = await launchUntil(h, "view-painted");
    painted.push(m["view-painted"]);
    pageScript.push(m["first-page-script"]);
    const page = app.out.stderr.match(
      /^vantle-page-mark view-painted ([\d.]+)$/m,
    );
    if (page) fromNavigation.push(Number(page[1]));
    if (i === RUNS - 1) {
      await sleep(2000);
      memory = memoryTree(app.pid);
    }
    await app.stop();
  }
  console.log(`  ${label}: exec -> first page script ${fmt(pageScript)}`);
  console.log(
    `  ${" ".repeat(label.length)}  exec -> My day painted    ${fmt(painted)}`,
  );
  console.log(
    `  ${" ".repeat(label.length)}  navigation -> painted     ${fmt(fromNavigation)}`,
  );
  return { painted, fromNavigation, memory };
}

// 100,000 stored: the 10,000 above plus 90,000 completed over three years, written straight into the file.
const big = freshHome();
cpSync(home.dirs.XDG_DATA_HOME, big.dirs.XDG_DATA_HOME, { recursive: true });
execFileSync("sqlite3", [
  join(big.dirs.XDG_DATA_HOME, "vantle", "vantle.db"),
  `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${STORED - TASKS - 1})
   INSERT INTO task (id, project_id, title, priority, due_date, labels, completed_at, created_at, updated_at)
   SELECT 'done-' || i, 'inbox', 'Done task ' || i, 1 + i % 4,
          date('now', '-' || (i % 1095) || ' days'), '["bench"]',
          strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i % 1095) || ' days', '-' || (i % 600) || ' minutes'),
          strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i % 1095 + 3) || ' days'),
          strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i % 1095) || ' days')
   FROM n;`,
]);

console.log(`\nlaunch -> My day painted, desktop window (warm shader cache):`);
const empty = await paintRuns(freshHome(), "empty store");
const tenK = await paintRuns(
  home,
  `${TASKS} tasks (${Math.round((TASKS * 2) / 3)} dated)`,
);
const hundredK = await paintRuns(big, `${STORED} stored, ${TASKS} open`);

// The same interface in Chromium (browser mode, the tasks in local storage).
const localTasks = ([n, due]) => {
  const now = new Date().toISOString();
  const tasks = Array.from({ length: n }, (_, i) => ({
    id: `bench-${i}`,
    projectId: "inbox",
    title: `Task ${i}`,
    description: "",
    priority: 4,
    dueDate: i % 3 ? due : null,
    startDate: null,
    labels: ["bench"],
    completedAt: null,
    createdAt: now,
    updatedAt: now,
    parentId: null,
    sectionId: null,
    recurrence: null,
    remindAt: null,
    seriesId: null,
  }));
  const inbox = {
    id: "inbox",
    name: "Inbox",
    color: "#808080",
    isInbox: true,
    isFavorite: false,
    archived: false,
    description: "",
  };
  localStorage.setItem(
    "vantle-desktop-dev",
    JSON.stringify({ tasks, projects: [inbox] }),
  );
};
const waitPainted = async () => {
  for (;;) {
    const [mark] = performance.getEntriesByName("vantle-view-painted");
    if (mark) return mark.startTime;
    await new Promise((r) => setTimeout(r, 20));
  }
};
const server = await serve(new URL("../../ui/dist", import.meta.url).pathname);
const browserPainted = [];
const browserExec = [];
const appMemory = [];
try {
  const browser = await launchChromium();
  try {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await page.evaluate(localTasks, [TASKS, localDay(0)]);
    for (let i = 0; i < RUNS; i++) {
      await page.reload();
      browserPainted.push(await page.evaluate(waitPainted));
    }
  } finally {
    await browser.close();
  }
  console.log(
    `  Chromium, ${TASKS} tasks (navigation -> My day painted) ${fmt(browserPainted)}`,
  );

  // Chromium as an app window (--app, on the virtual display) started the way ours is: from exec to My
  // day painted, the tasks already in its profile's local storage (the first start puts them there).
  // Then its memory with the same data.
  const profile = mkdtempSync(join(tmpdir(), "vantle-bench-chromium-"));
  try {
    for (let i = 0; i <= RUNS; i++) {
      const launched = Date.now();
      const app = await launchAppWindow(server.url, withCache(home.env), {
        profile,
      });
      const { context } = app;
      try {
        const [page] = context.pages();
        await page.waitForLoadState();
        if (i === 0) {
          await page.evaluate(localTasks, [TASKS, localDay(0)]);
          continue;
        }
        const painted = await page.evaluate(waitPainted);
        const origin = await page.evaluate(() => performance.timeOrigin);
        browserExec.push(origin + painted - launched);
        if (i <= 3) {
          await sleep(2000);
          appMemory.push(
            memoryTree(process.pid, (name) => /^chrom/i.test(name)),
          );
        }
      } finally {
        await app.close();
      }
    }
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
  console.log(
    `  Chromium --app, ${TASKS} tasks (exec -> My day painted)  ${fmt(browserExec)}`,
  );
} finally {
  await server.close();
}

console.log("");
ratio(
  `painted: ${TASKS} tasks / empty store`,
  tenK.painted,
  empty.painted,
  1.5,
);
// Like with like: both from exec, and both from the page's navigation.
ratio(
  `painted: ${TASKS} tasks / Chromium, from exec`,
  tenK.painted,
  browserExec,
  2,
);
ratio(
  `painted: ${TASKS} tasks / Chromium, from navigation`,
  tenK.fromNavigation,
  browserPainted,
  2,
);
ratio(
  `painted: ${STORED} stored / ${TASKS} tasks`,
  hundredK.painted,
  tenK.painted,
  1.2,
);

console.log("");
const ours = printMemory(
  `memory 2 s after My day painted with ${TASKS} tasks (all processes of the program):`,
  [tenK.memory],
);
if (protoMemory.length)
  printMemory("prototype host, 2 s after its page started:", protoMemory);
const theirs = printMemory(
  `Chromium --app with the same ${TASKS} tasks:`,
  appMemory,
);
console.log(`  total PSS target: <= 300 MB`);
ratio("RSS, Vantle / Chromium --app", ours.rss, theirs.rss, 0.6);
console.log(`\nmachine at the end: load average ${load()}`);
