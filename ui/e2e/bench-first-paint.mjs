// Start-up figures in Debian's Chromium: the time from navigation to the "vantle-view-painted"
// mark (My day showing the loaded lists), with an empty browser store and with 10,000 tasks,
// and the script the page fetched before that mark. Each run starts a fresh browser, as the
// desktop window starts a fresh web process, so no compiled script is reused; a reload in the
// same browser follows for comparison. Prints figures and never fails on time: other work on
// the machine moves them. Run after `npm run build` (VANTLE_DIST names another build folder,
// VANTLE_RUNS the runs per case):
//   node e2e/bench-first-paint.mjs
import { launch } from './browser.mjs';
import { INBOX, STORE_KEY, day, taskRecord } from './fixtures.mjs';
import { serve } from './serve.mjs';

const COUNT = 10_000;
const RUNS = Number(process.env.VANTLE_RUNS ?? 7);
const dist = process.env.VANTLE_DIST ?? new URL('../dist', import.meta.url).pathname;

/** @param {number[]} values */
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
/** @param {number} ms */
const ms = (ms) => `${ms.toFixed(0)} ms`;
/** @param {number} bytes */
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} kB`;

/**
 * The mark's time from navigation start, and the script fetched before it.
 * @param {import('playwright-core').Page} page
 */
function paintedAt(page) {
  return page.evaluate(async () => {
    for (;;) {
      const [mark] = performance.getEntriesByName('vantle-view-painted');
      if (mark) {
        const scripts = performance
          .getEntriesByType('resource')
          .filter((e) => e.name.endsWith('.js') && e.startTime <= mark.startTime)
          .map((e) => /** @type {PerformanceResourceTiming} */ (e));
        return {
          at: mark.startTime,
          bytes: scripts.reduce((sum, e) => sum + e.decodedBodySize, 0),
          files: scripts.length,
        };
      }
      await new Promise((r) => setTimeout(r, 10));
    }
  });
}

/**
 * `RUNS` fresh browsers on a store holding `blob` (none: empty), each loading the app, then
 * reloading it once.
 * @param {string} url @param {string | undefined} blob
 */
async function measure(url, blob) {
  /** @type {number[]} */
  const cold = [];
  /** @type {number[]} */
  const warm = [];
  let script = { bytes: 0, files: 0 };
  for (let i = 0; i < RUNS; i++) {
    const browser = await launch();
    try {
      const page = await browser.context.newPage();
      // The store is written from a document of the same origin that is not the app (the
      // app's icon), so the app's script is first compiled in the measured load.
      await page.goto(`${url}icons/icon-256.png`);
      await page.evaluate(([key, text]) => {
        localStorage.clear();
        if (text !== undefined) localStorage.setItem(key, text);
      }, /** @type {const} */ ([STORE_KEY, blob]));
      await page.goto(url);
      const first = await paintedAt(page);
      cold.push(first.at);
      script = { bytes: first.bytes, files: first.files };
      await page.reload();
      warm.push((await paintedAt(page)).at);
    } finally {
      await browser.close();
    }
  }
  return { cold, warm, script };
}

const server = await serve(dist);
try {
  const due = day(0);
  const tasks = Array.from({ length: COUNT }, (_, i) =>
    taskRecord({ id: `bench-${i}`, title: `Task ${i}`, dueDate: i % 3 ? due : null }),
  );
  /** @type {[string, Awaited<ReturnType<typeof measure>>][]} */
  const cases = [
    ['empty store', await measure(server.url, undefined)],
    [`${COUNT} tasks`, await measure(server.url, JSON.stringify({ tasks, projects: [INBOX] }))],
  ];
  console.log(`navigation -> My day painted, Chromium (median and least of ${RUNS} runs)`);
  for (const [label, { cold, warm, script }] of cases) {
    console.log(
      `  ${label.padEnd(12)} fresh browser ${ms(median(cold)).padStart(7)} (least ${ms(Math.min(...cold))})` +
        `  reload ${ms(median(warm)).padStart(7)} (least ${ms(Math.min(...warm))})` +
        `  script before the mark: ${kb(script.bytes)} in ${script.files} file(s)`,
    );
    console.log(`    fresh [${cold.map(ms).join(', ')}]`);
  }
} finally {
  await server.close();
}
