// Times the task views with 10,000 open tasks in the browser store, in Debian's Chromium:
// first rows of the Inbox, opening a task's panel, completing a task, and scrolling the
// long list. Prints the figures; the goal is under 100 ms each, but nothing is asserted
// because other work on the machine moves them.
//   VANTLE_DIST=/tmp/dist-x node e2e/bench-task-views.mjs
import { launch } from './browser.mjs';
import { serve } from './serve.mjs';

const COUNT = 10_000;
const RUNS = 5;
const dist = process.env.VANTLE_DIST ?? new URL('../dist', import.meta.url).pathname;

const server = await serve(dist);
const browser = await launch();

/** @param {number[]} values */
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
/** @param {number} ms */
const ms = (ms) => `${ms.toFixed(1)} ms`;

try {
  const page = await browser.context.newPage();
  // Notes the moment the first task row is in the page, from the start of navigation.
  await page.addInitScript(() => {
    const seen = new MutationObserver(() => {
      if (document.querySelector('main li[data-task-id]')) {
        /** @type {any} */ (window).__firstRow = performance.now();
        seen.disconnect();
      }
    });
    seen.observe(document, { childList: true, subtree: true });
  });
  await page.goto(server.url);
  await page.evaluate((count) => {
    const now = Date.now();
    const day = (/** @type {number} */ n) => {
      const d = new Date(now + n * 86_400_000);
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    };
    const tasks = Array.from({ length: count }, (_, i) => ({
      id: `bench-${i}`,
      projectId: 'inbox',
      title: `Task number ${i}`,
      description: i % 7 === 0 ? 'Some notes' : '',
      priority: (i % 4) + 1,
      dueDate: i % 3 === 0 ? null : day((i % 40) - 5),
      startDate: null,
      labels: i % 5 === 0 ? ['errands'] : [],
      completedAt: null,
      createdAt: new Date(now - i * 60_000).toISOString(),
      updatedAt: new Date(now).toISOString(),
      parentId: null,
      sectionId: null,
      recurrence: i % 11 === 0 ? 'weekly' : null,
      remindAt: null,
      seriesId: null,
      type: 'task',
    }));
    localStorage.clear();
    localStorage.setItem(
      'vantle-desktop-dev',
      JSON.stringify({
        projects: [{ id: 'inbox', name: 'Inbox', color: '#9aa3a8', isInbox: true }],
        tasks,
      }),
    );
  }, COUNT);

  const rowBodies = page.locator('main li[data-task-id] [data-row-body]');
  /** @type {number[]} */
  const render = [];
  for (let i = 0; i < RUNS; i++) {
    await page.goto(`${server.url}?view=inbox`);
    await rowBodies.first().waitFor();
    render.push(await page.evaluate(() => /** @type {any} */ (window).__firstRow));
  }
  const rendered = await page.locator('main li[data-task-id]').count();

  // Scrolling through the long list: the longest frame while jumping down the list.
  const frames = await page.evaluate(async () => {
    const main = /** @type {HTMLElement} */ (document.querySelector('main'));
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    await frame();
    /** @type {number[]} */
    const times = [];
    for (let step = 1; step <= 60; step++) {
      const t0 = performance.now();
      main.scrollTop = (main.scrollHeight * step) / 60;
      await frame();
      times.push(performance.now() - t0);
    }
    return times;
  });

  /** @type {number[]} */
  const open = [];
  for (let i = 0; i < RUNS; i++) {
    await page.evaluate(() => document.querySelector('main')?.scrollTo(0, 0));
    const body = rowBodies.nth(i);
    await body.waitFor();
    const handle = await body.elementHandle();
    open.push(
      await page.evaluate(async (el) => {
        const t0 = performance.now();
        /** @type {HTMLElement} */ (el).click();
        await new Promise((done) => {
          const check = () =>
            document.querySelector('[role="dialog"]')
              ? done(undefined)
              : requestAnimationFrame(check);
          check();
        });
        return performance.now() - t0;
      }, handle),
    );
    await page.keyboard.press('Escape');
    await page.locator('[role="dialog"]').waitFor({ state: 'detached' });
  }

  // Completing: under reduced motion the check goes straight to the store, so this is
  // the work after the burst (which adds its 520 ms by design). The row goes at once;
  // storing and reloading follow after that frame, so each run also notes the main
  // thread's long tasks until the page is quiet again, and the next run starts then.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  /** @type {number[]} */
  const complete = [];
  /** @type {number[]} */
  const settle = [];
  /** @type {number[]} */
  const writes = [];
  for (let i = 0; i < RUNS; i++) {
    const row = page.locator('main li[data-task-id]').first();
    const id = await row.getAttribute('data-task-id');
    const check = row.getByRole('button', { name: 'Complete task' });
    const handle = await check.elementHandle();
    const [gone, busy, written] = await page.evaluate(async ([el, taskId]) => {
      performance.clearMeasures('vantle-store-write');
      /** @type {number[]} */
      const long = [];
      const watch = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) long.push(entry.duration);
      });
      watch.observe({ type: 'longtask' });
      const t0 = performance.now();
      /** @type {HTMLElement} */ (el).click();
      await new Promise((done) => {
        const check = () =>
          document.querySelector(`main li[data-task-id="${taskId}"]`)
            ? requestAnimationFrame(check)
            : done(undefined);
        check();
      });
      const rowGone = performance.now() - t0;
      // Quiet: no frame for 300 ms took longer than 100 ms.
      let last = performance.now();
      let quietSince = last;
      await new Promise((done) => {
        const tick = () => {
          const now = performance.now();
          if (now - last > 100) quietSince = now;
          last = now;
          if (now - quietSince >= 300) done(undefined);
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      watch.disconnect();
      // The browser store's write in idle time, when it defers it (none when it writes inside the change).
      const write = performance
        .getEntriesByName('vantle-store-write')
        .reduce((sum, e) => sum + e.duration, 0);
      return [rowGone, long.reduce((sum, d) => sum + d, 0), write];
    }, /** @type {const} */ ([handle, id]));
    complete.push(gone);
    settle.push(busy);
    writes.push(written);
  }

  console.log(`task views with ${COUNT} open tasks (median of ${RUNS}, goal < 100 ms each)`);
  console.log(
    `  Inbox first rows from navigation start: ${ms(median(render))}  [${render.map(ms).join(', ')}]`,
  );
  console.log(`  rows in the page: ${rendered}`);
  console.log(
    `  scroll through the list: longest frame ${ms(Math.max(...frames))}, median ${ms(median(frames))}`,
  );
  console.log(
    `  open a task's panel (click to dialog shown): ${ms(median(open))}  [${open.map(ms).join(', ')}]`,
  );
  console.log(
    `  complete a task (click to row gone): ${ms(median(complete))}  [${complete.map(ms).join(', ')}]`,
  );
  console.log(
    `    long tasks from the click until quiet (storing, reloading): ${ms(median(settle))}  [${settle.map(ms).join(', ')}]`,
  );
  console.log(
    `    of which the store's write in idle time: ${ms(median(writes))}  [${writes.map(ms).join(', ')}]`,
  );
} finally {
  await browser.close();
  await server.close();
}
