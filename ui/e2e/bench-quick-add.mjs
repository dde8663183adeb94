// Quick-add figures: the parser's throughput in Node, and the composer's update time
// per keystroke in Debian's Chromium with 10,000 tasks and 200 projects loaded.
// Prints figures and never fails on time. Run after `npm run build` (VANTLE_DIST
// names another build folder):
//   node e2e/bench-quick-add.mjs
import { createServer } from 'vite';
import { launch } from './browser.mjs';
import { serve } from './serve.mjs';

const ui = new URL('..', import.meta.url).pathname;
const GOAL_MS = 16;

const LINES = [
  'Call the bank tomorrow 5pm p1 @Work #calls',
  'Standup every weekday at 9:30am',
  'Water plants every 3 days until dec 31',
  'Write plan in 3 days @Work_Stuff #deep #q4',
  'Pills daily 10 times',
  'Ask Tom about next monday',
  '@Mobile !bug Login fails on the second try',
  'Buy a birthday gift for mum and wrap it nicely #home',
];

const TYPED = 'Call the bank tomorrow 5pm p1 @proj #label1 every mon and thu';

/** @param {number[]} xs */
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? 0;
/** @param {number[]} xs */
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)] ?? 0;

async function parserThroughput() {
  const vite = await createServer({
    root: ui,
    configFile: false,
    logLevel: 'silent',
    server: { middlewareMode: true },
    appType: 'custom',
  });
  try {
    const { parseQuickAdd } = await vite.ssrLoadModule('/data/model/quick-add/parse.ts');
    const today = '2026-12-14';
    const zone = { zone: 'Europe/Berlin' };
    for (let i = 0; i < 20_000; i++) parseQuickAdd(LINES[i % LINES.length], today, zone);
    const rounds = [];
    for (let r = 0; r < 5; r++) {
      const n = 100_000;
      const start = performance.now();
      for (let i = 0; i < n; i++) parseQuickAdd(LINES[i % LINES.length], today, zone);
      rounds.push(n / ((performance.now() - start) / 1000));
    }
    console.log(
      `parser: ${Math.round(median(rounds)).toLocaleString('en')} lines/s (median of 5 × 100,000 lines)`,
    );
  } finally {
    await vite.close();
  }
}

/** @param {number} taskCount @param {number} projectCount */
function seed(taskCount, projectCount) {
  const now = new Date().toISOString();
  const projects = [{ id: 'inbox', name: 'Inbox', color: '#9aa3a8', isInbox: true }];
  for (let i = 0; i < projectCount; i++) {
    projects.push({
      id: `p${i}`,
      name: `Project ${i} ${['Work', 'Home', 'Garden', 'Study'][i % 4]}`,
      color: '#3b82f6',
      isInbox: false,
    });
  }
  const tasks = [];
  for (let i = 0; i < taskCount; i++) {
    tasks.push({
      id: `t${i}`,
      projectId: projects[i % projects.length]?.id ?? 'inbox',
      title: `Task number ${i}`,
      description: '',
      priority: (i % 4) + 1,
      dueDate: null,
      startDate: null,
      labels: [`label${i % 60}`],
      completedAt: i % 10 === 0 ? null : now,
      createdAt: now,
      updatedAt: now,
      parentId: null,
      sectionId: null,
      recurrence: null,
      remindAt: null,
      seriesId: null,
    });
  }
  return JSON.stringify({ tasks, projects });
}

async function keystrokes() {
  const tasks = Number(process.env.BENCH_TASKS ?? 10_000);
  const projects = Number(process.env.BENCH_PROJECTS ?? 200);
  const server = await serve(
    process.env.VANTLE_DIST ?? new URL('../dist', import.meta.url).pathname,
  );
  const browser = await launch();
  try {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await page.evaluate(
      (blob) => localStorage.setItem('vantle-desktop-dev', blob),
      seed(tasks, projects),
    );
    await page.reload();
    // The sidebar lists the seeded projects once the store has loaded; My day's
    // composer then opens on "Add task".
    await page
      .getByRole('group', { name: 'Projects' })
      .getByRole('button', { name: 'Project 0 Work' })
      .waitFor({ timeout: 60_000 });
    await page
      .getByRole('region', { name: 'Today', exact: true })
      .getByRole('button', { name: 'Add task', exact: true })
      .click();
    const name = page.getByRole('combobox', { name: 'Task name' });
    await name.waitFor();
    const times = await page.evaluate(async (line) => {
      const input = /** @type {HTMLInputElement} */ (
        document.querySelector('input[aria-label="Task name"]')
      );
      input.focus();
      // A message is a new task without the clamping that nested timers get.
      const channel = new MessageChannel();
      const nextTask = () =>
        new Promise((r) => {
          channel.port1.onmessage = () => r(undefined);
          channel.port2.postMessage(0);
        });
      const out = [];
      for (let round = 0; round < 3; round++) {
        input.value = '';
        input.dispatchEvent(new Event('input', { bubbles: true }));
        await new Promise((r) => setTimeout(r, 20));
        for (const ch of line) {
          const start = performance.now();
          input.value += ch;
          input.setSelectionRange(input.value.length, input.value.length);
          input.dispatchEvent(new Event('input', { bubbles: true }));
          // The interface updates in a microtask; the next task sees the new DOM, and
          // reading a layout value makes the browser lay it out.
          await nextTask();
          void document.body.offsetHeight;
          out.push(performance.now() - start);
        }
      }
      return out;
    }, TYPED);
    const n = TYPED.length;
    const perRound = [0, 1, 2].map((r) => median(times.slice(r * n, r * n + n)).toFixed(2));
    console.log(`composer rounds (median ms): ${perRound.join(', ')}`);
    const med = median(times);
    console.log(
      `composer: ${med.toFixed(2)} ms median, ${p95(times).toFixed(2)} ms p95, ` +
        `${Math.max(...times).toFixed(2)} ms max per keystroke over ${times.length} keystrokes ` +
        `(${tasks.toLocaleString('en')} tasks, ${projects} projects; goal < ${GOAL_MS} ms: ${med < GOAL_MS ? 'met' : 'missed'})`,
    );
  } finally {
    await browser.close();
    await server.close();
  }
}

await parserThroughput();
await keystrokes();
