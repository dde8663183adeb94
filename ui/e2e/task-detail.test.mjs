// The task detail panel and the "New task" sheet in Debian's Chromium, browser mode:
// every field edited and still there after a reload, sub-tasks added, ticked,
// reordered and deleted, a hostile description kept inert, and a task created.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { describe, it } from 'node:test';
import { watchErrors } from './browser.mjs';
import { useBuiltApp } from './built-app.mjs';
import { day, INBOX, seedStore, stored, storedWhen, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();
const SHOTS = process.env.VANTLE_SHOTS;
if (SHOTS) mkdirSync(SHOTS, { recursive: true });

const GIF = 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==';

/**
 * A fresh page whose browser store holds an Inbox, a "Work" project and the tasks.
 * @param {{ id: string, title: string, due?: number | null, description?: string }[]} tasks
 */
async function pageWith(tasks) {
  const page = await app.browser.context.newPage();
  const errors = watchErrors(page);
  await page.goto(app.server.url);
  await seedStore(
    page,
    {
      projects: [INBOX, { id: 'p-work', name: 'Work', color: '#2563eb', isInbox: false }],
      tasks: tasks.map(({ id, title, due = 0, description = '' }) =>
        taskRecord({ id, title, description, dueDate: due === null ? null : day(due) }),
      ),
    },
    { clear: true },
  );
  await page.reload();
  return { page, errors };
}

/**
 * The stored tasks.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<Record<string, any>[]>}
 */
const storedTasks = async (page) => (await stored(page)).tasks;

/**
 * Waits until the stored task passes the check, then returns it.
 * @param {import('playwright-core').Page} page
 * @param {string} id
 * @param {(task: Record<string, any>) => boolean} check
 */
async function storedTask(page, id, check) {
  /** @param {Record<string, any>} data */
  const find = (data) => data.tasks?.find((/** @type {any} */ t) => t.id === id);
  const data = await storedWhen(page, (d) => Boolean(find(d) && check(find(d))), 5_000);
  return find(data);
}

/** @param {import('playwright-core').Page} page */
const panelOf = (page) => page.getByRole('dialog').filter({ has: page.getByLabel('Task title') });

describe('task detail panel', () => {
  it('edits every field and keeps each after a reload', async () => {
    const { page, errors } = await pageWith([{ id: 't0', title: 'Plan the trip' }]);
    // A click on the row opens the panel.
    await page.getByRole('main').getByText('Plan the trip').click();
    const panel = panelOf(page);
    await panel.waitFor();

    const title = panel.getByRole('textbox', { name: 'Task title' });
    await title.fill('Plan the summer trip');
    await title.press('Enter');
    await storedTask(page, 't0', (t) => t.title === 'Plan the summer trip');

    const tomorrow = day(1);
    await panel.getByRole('button', { name: /^Due date:/ }).click();
    await page.getByRole('button', { name: /^Tomorrow/ }).click();
    await storedTask(page, 't0', (t) => t.dueDate === tomorrow);

    // A start date after the due date takes the due date along.
    await panel.getByRole('button', { name: /^Start date:/ }).click();
    await page.getByRole('button', { name: /^Next week/ }).click();
    const started = await storedTask(page, 't0', (t) => !!t.startDate);
    assert.equal(started.dueDate, started.startDate);
    assert.ok(started.startDate > tomorrow);

    // Back to tomorrow: the start date follows the earlier due date.
    await panel.getByRole('button', { name: /^Due date:/ }).click();
    await page.getByRole('button', { name: /^Tomorrow/ }).click();
    await storedTask(page, 't0', (t) => t.dueDate === tomorrow && t.startDate === tomorrow);

    await panel.getByRole('button', { name: 'Repeat' }).click();
    await page.getByRole('button', { name: 'Every week', exact: true }).click();
    await storedTask(page, 't0', (t) => t.recurrence === 'weekly');

    await panel.getByRole('button', { name: /^Reminder:/ }).click();
    await page.getByRole('button', { name: /^Tomorrow morning/ }).click();
    const reminded = await storedTask(page, 't0', (t) => !!t.remindAt);
    const at = await page.evaluate((iso) => {
      const d = new Date(iso);
      return [d.getHours(), d.getMinutes()];
    }, reminded.remindAt);
    assert.deepEqual(at, [9, 0]);

    await panel.getByRole('button', { name: 'Priority 2' }).click();
    await storedTask(page, 't0', (t) => t.priority === 2);

    const labels = panel.getByRole('textbox', { name: 'Labels' });
    await labels.fill('#calls, @home, ,');
    await labels.press('Enter');
    await storedTask(page, 't0', (t) => JSON.stringify(t.labels) === '["calls","home"]');
    assert.equal(await labels.inputValue(), 'calls, home');

    const description = panel.getByRole('textbox', { name: 'Description' });
    await description.fill('Bring **sunscreen**');
    // Leaving the editor (not just to its own "Add picture" button) saves.
    await panel.getByRole('textbox', { name: 'Labels' }).focus();
    await storedTask(page, 't0', (t) => t.description === 'Bring **sunscreen**');

    await panel.getByRole('combobox', { name: 'Project' }).selectOption('p-work');
    await storedTask(page, 't0', (t) => t.projectId === 'p-work');

    if (SHOTS) await page.screenshot({ path: `${SHOTS}/task-detail.png` });

    await page.goto(`${app.server.url}?task=t0`);
    const again = panelOf(page);
    await again.waitFor();
    assert.equal(
      await again.getByRole('textbox', { name: 'Task title' }).inputValue(),
      'Plan the summer trip',
    );
    assert.equal(await again.getByRole('textbox', { name: 'Labels' }).inputValue(), 'calls, home');
    assert.equal(await again.getByRole('combobox', { name: 'Project' }).inputValue(), 'p-work');
    assert.equal(
      await again.getByRole('button', { name: 'Priority 2' }).getAttribute('aria-pressed'),
      'true',
    );
    await again
      .getByRole('button', { name: 'Repeat' })
      .getByText('Every week', { exact: true })
      .waitFor();
    await again.getByRole('button', { name: 'Due date: Tomorrow' }).waitFor();
    await again.getByRole('button', { name: 'Start date: Tomorrow' }).waitFor();
    await again.getByRole('button', { name: /^Reminder: Tomorrow/ }).waitFor();
    assert.equal(
      await again.getByRole('textbox', { name: 'Description' }).inputValue(),
      'Bring **sunscreen**',
    );

    // Escape closes the panel and keeps a title being typed.
    await again.getByRole('textbox', { name: 'Task title' }).fill('Plan the autumn trip');
    await page.keyboard.press('Escape');
    await again.waitFor({ state: 'detached' });
    await storedTask(page, 't0', (t) => t.title === 'Plan the autumn trip');

    // So does a description being typed when Escape closes the panel.
    await page.goto(`${app.server.url}?task=t0`);
    const third = panelOf(page);
    await third.getByRole('textbox', { name: 'Description' }).fill('Bring a hat');
    await page.keyboard.press('Escape');
    await third.waitFor({ state: 'detached' });
    await storedTask(page, 't0', (t) => t.description === 'Bring a hat');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('adds, completes, reorders and deletes sub-tasks', async () => {
    const { page, errors } = await pageWith([{ id: 't0', title: 'Pack' }]);
    await page.goto(`${app.server.url}?task=t0`);
    const panel = panelOf(page);
    const field = panel.getByRole('textbox', { name: 'New sub-task' });
    for (const name of ['Passport', 'Charger', 'Socks', '   ']) {
      await field.fill(name);
      await field.press('Enter');
    }
    const list = panel.getByRole('list', { name: 'Sub-tasks' });
    const titles = () => list.getByRole('listitem').allInnerTexts();
    await list.getByText('Socks').waitFor();
    assert.deepEqual(
      (await titles()).map((t) => t.trim()),
      ['Passport', 'Charger', 'Socks'],
    );
    // Blank text adds nothing.
    assert.equal(await list.getByRole('listitem').count(), 3);

    await list
      .getByRole('listitem')
      .filter({ hasText: 'Charger' })
      .getByRole('button', { name: 'Complete sub-task' })
      .click();
    await panel.getByRole('tab', { name: /Sub-tasks\s*1\/3/ }).waitFor();
    const charger = (await storedTasks(page)).find((t) => t.title === 'Charger');
    assert.ok(charger);
    await storedTask(page, charger.id, (t) => Boolean(t.completedAt));

    // Alt+Up twice moves Socks to the top; the focus stays on it.
    await panel.getByRole('button', { name: 'Move Socks' }).focus();
    await page.keyboard.press('Alt+ArrowUp');
    await page.waitForFunction(() =>
      document.activeElement?.getAttribute('aria-label')?.includes('Move Socks'),
    );
    await page.keyboard.press('Alt+ArrowUp');
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll('[aria-label="Sub-tasks"] li')]
          .map((li) => li.textContent?.trim())
          .join(',') === 'Socks,Passport,Charger',
    );

    // Dragging Passport onto Charger puts it after Charger.
    await list
      .getByRole('listitem')
      .filter({ hasText: 'Passport' })
      .dragTo(list.getByRole('listitem').filter({ hasText: 'Charger' }));
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll('[aria-label="Sub-tasks"] li')]
          .map((li) => li.textContent?.trim())
          .join(',') === 'Socks,Charger,Passport',
    );

    await page.reload();
    await list.getByText('Socks').waitFor();
    assert.deepEqual(
      (await titles()).map((t) => t.trim()),
      ['Socks', 'Charger', 'Passport'],
    );

    await list
      .getByRole('listitem')
      .filter({ hasText: 'Socks' })
      .getByRole('button', { name: 'Delete sub-task' })
      .click();
    await list.getByText('Socks').waitFor({ state: 'detached' });
    assert.deepEqual(
      (await storedTasks(page))
        .filter((t) => t.parentId === 't0')
        .map((t) => t.title)
        .sort(),
      ['Charger', 'Passport'],
    );
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('renders a hostile description without running it', async () => {
    const description = [
      'Notes <img src=x onerror="window.__vantleHit = 1"> end',
      '<script>window.__vantleHit = 2</script>',
      '[link](javascript:window.__vantleHit=3)',
      `![dot](${GIF})`,
    ].join('\n');
    const { page } = await pageWith([{ id: 't0', title: 'Hostile', description }]);
    await page.goto(`${app.server.url}?task=t0`);
    const panel = panelOf(page);
    const rest = panel.getByRole('group', { name: 'Description' });
    await rest.getByRole('button', { name: 'Open picture: dot' }).waitFor();
    await rest.getByText('Notes').waitFor();
    const html = await rest.evaluate((el) => el.innerHTML);
    // The javascript: address may be dropped altogether (then there is no link to click); waiting
    // for one would only run out the click's 30 s timeout.
    const link = rest.getByRole('link', { name: 'link' });
    if ((await link.count()) > 0) await link.click({ modifiers: ['Alt'] });
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__vantleHit), undefined);
    const attrs = await rest.evaluate((el) =>
      [...el.querySelectorAll('*')].flatMap((node) =>
        [...node.attributes].map((a) => `${node.tagName.toLowerCase()} ${a.name}=${a.value}`),
      ),
    );
    assert.ok(!attrs.some((a) => / on\w+=/.test(a) || a.includes('javascript:')), attrs.join('\n'));
    assert.ok(!/<script/i.test(html));

    // Enter on the rendered block edits it, with the inline picture as a short name.
    await rest.focus();
    await page.keyboard.press('Enter');
    const field = panel.getByRole('textbox', { name: 'Description' });
    assert.match(await field.inputValue(), /^!\[dot\]\(picture-1\)$/m);
    await panel.getByText('Pictures in the text').waitFor();
    await panel.getByRole('button', { name: 'Remove this picture' }).click();
    const saved = await storedTask(page, 't0', (t) => !t.description.includes('data:image'));
    assert.ok(saved.description.startsWith('Notes <img'));
    await page.close();
  });
});

describe('"New task" sheet', () => {
  it('creates a task by the merge rules and keeps the sheet open on an empty title', async () => {
    const { page, errors } = await pageWith([]);
    await page.getByTitle('New task with all its details').click();
    const sheet = page.getByRole('dialog', { name: 'New task' });
    const title = sheet.getByRole('textbox', { name: 'Task title' });
    await page.waitForFunction(
      () => document.activeElement?.getAttribute('aria-label') === 'Task title',
    );

    await title.fill('tomorrow p1');
    await sheet.getByRole('button', { name: 'Create task' }).click();
    await sheet.getByText('Give the task a title').waitFor();

    await title.fill('Call the bank tomorrow p1 #calls @work');
    await sheet.getByText('Give the task a title').waitFor({ state: 'detached' });
    await sheet.getByRole('button', { name: 'Priority 3' }).click();
    await sheet.getByLabel('Labels').fill('@errands, calls');
    await sheet.getByRole('textbox', { name: 'Description' }).fill('Ask about fees');
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/new-task-sheet.png` });
    await sheet.getByRole('button', { name: 'Create task' }).click();
    await page.getByText('Added “Call the bank”').waitFor();
    await sheet.waitFor({ state: 'detached' });
    const task = (await storedTasks(page)).find((t) => t.title === 'Call the bank');
    assert.ok(task);
    assert.deepEqual(
      [task.dueDate, task.priority, task.labels, task.projectId, task.description],
      [day(1), 3, ['errands', 'calls'], 'p-work', 'Ask about fees'],
    );

    // Keyboard only: Enter submits, and Escape closes a reopened sheet.
    await page.getByTitle('New task with all its details').click();
    await page.waitForFunction(
      () => document.activeElement?.getAttribute('aria-label') === 'Task title',
    );
    await page.keyboard.type('Buy stamps');
    await page.keyboard.press('Enter');
    await page.getByText('Added “Buy stamps”').waitFor();
    await page.getByTitle('New task with all its details').click();
    await sheet.waitFor();
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
    const stamps = (await storedTasks(page)).find((t) => t.title === 'Buy stamps');
    assert.deepEqual([stamps?.projectId, stamps?.priority], ['inbox', 4]);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
