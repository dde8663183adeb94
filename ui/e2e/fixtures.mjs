// Set-up shared by the Chromium tests: day keys, full task records, and the browser
// store's localStorage blob seeded, read and waited on.

/** The localStorage key the browser store keeps its blob under. */
export const STORE_KEY = 'vantle-desktop-dev';

/** The Inbox project every seeded store starts with. */
export const INBOX = { id: 'inbox', name: 'Inbox', color: '#9aa3a8', isInbox: true };

/**
 * The local day key n days from today (the browser runs in this machine's zone).
 * @param {number} n
 */
export function day(n) {
  const d = new Date();
  d.setDate(d.getDate() + n);
  const pad = (/** @type {number} */ x) => String(x).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/**
 * A full task record as the browser store keeps it: an open Inbox task with no dates,
 * overridden by the given fields.
 * @param {{ id: string } & Record<string, unknown>} fields
 * @returns {Record<string, unknown>}
 */
export function taskRecord(fields) {
  const now = new Date().toISOString();
  return {
    projectId: 'inbox',
    title: fields.id,
    description: '',
    priority: 4,
    dueDate: null,
    startDate: null,
    labels: [],
    completedAt: null,
    createdAt: now,
    updatedAt: now,
    parentId: null,
    sectionId: null,
    recurrence: null,
    remindAt: null,
    seriesId: null,
    type: 'task',
    ...fields,
  };
}

/**
 * Writes the browser store's blob; the page must be reloaded or opened again to read it.
 * With `clear`, everything else in localStorage (settings included) goes first.
 * @param {import('playwright-core').Page} page
 * @param {{ tasks?: unknown[], projects?: unknown[], sections?: unknown[] }} data
 * @param {{ clear?: boolean }} [options]
 */
export async function seedStore(page, { tasks = [], projects = [INBOX], sections }, options = {}) {
  const blob = JSON.stringify(sections ? { tasks, projects, sections } : { tasks, projects });
  await page.evaluate(
    ([key, text, clear]) => {
      if (clear) localStorage.clear();
      localStorage.setItem(key, text);
    },
    /** @type {const} */ ([STORE_KEY, blob, options.clear ?? false]),
  );
}

/**
 * The browser store's blob once its pending write has landed ({} when nothing is stored).
 * @param {import('playwright-core').Page} page
 * @returns {Promise<Record<string, any>>}
 */
export function stored(page) {
  // The browser store writes in idle time: wait for the page's next idle moment (after the
  // store's own callback) so the blob holds every change made so far.
  return page.evaluate(async (key) => {
    await new Promise((done) => requestIdleCallback(() => done(undefined), { timeout: 1000 }));
    return JSON.parse(localStorage.getItem(key) ?? '{}');
  }, STORE_KEY);
}

/**
 * Waits until the stored blob passes the check, then returns it; fails after the timeout
 * with the last blob seen.
 * @param {import('playwright-core').Page} page
 * @param {(data: Record<string, any>) => boolean} check
 * @param {number} [timeout]
 * @returns {Promise<Record<string, any>>}
 */
export async function storedWhen(page, check, timeout = 30_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const data = await stored(page);
    if (check(data)) return data;
    if (Date.now() > end) {
      throw new Error(`stored data never passed the check: ${JSON.stringify(data).slice(0, 500)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}
