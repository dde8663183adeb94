// The desktop build's data path in Chromium: the interface on the real core through
// `vantle-cmd` (see native-host.mjs), for what only that path shows. Skipped when no
// `vantle-cmd` is built; scripts/test.sh builds it and passes it in VANTLE_CMD.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launch, watchErrors } from './browser.mjs';
import { nativeHost, vantleCmd } from './native-host.mjs';
import { serve } from './serve.mjs';

const dist = process.env.VANTLE_DIST ?? new URL('../dist', import.meta.url).pathname;

describe('desktop build', { skip: vantleCmd ? false : 'no vantle-cmd built' }, () => {
  /** @type {Awaited<ReturnType<typeof serve>>} */
  let server;
  /** @type {Awaited<ReturnType<typeof launch>>} */
  let browser;
  /** @type {Awaited<ReturnType<typeof nativeHost>>} */
  let core;

  before(async () => {
    server = await serve(dist);
    browser = await launch();
    core = await nativeHost(browser.context, /** @type {string} */ (vantleCmd));
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    core?.close();
  });

  it('says a task from a stale address is gone, opens nothing and keeps the keys working', async () => {
    await core.run('add_task', { input: { title: 'Water the plants' } });
    const page = await browser.context.newPage();
    const errors = watchErrors(page);
    await page.goto(`${server.url}?task=no-such-task`);
    await page.getByText('That task is no longer available').waitFor();
    await page.getByRole('navigation', { name: 'Views' }).waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);
    await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
    await page.keyboard.press('2');
    await page.getByRole('main').getByText('Water the plants').waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('keeps a dream with its day and picture in the core store as soon as it is saved', async () => {
    const page = await browser.context.newPage();
    const errors = watchErrors(page);
    await page.addInitScript(() => localStorage.setItem('vantle-settings', '{"dreams":true}'));
    await page.goto(`${server.url}?view=dreams`);
    await page.getByRole('textbox', { name: 'New dream' }).fill('A house by the sea');
    await page.getByRole('button', { name: 'Add', exact: true }).click();
    const sheet = page.getByRole('dialog');
    await sheet.getByRole('button', { name: /^Comes true by:/ }).click();
    await page.getByRole('button', { name: 'Tomorrow' }).click();
    await sheet.locator('input[type="file"]:not([multiple])').setInputFiles({
      name: 'sea.png',
      mimeType: 'image/png',
      buffer: Buffer.from(
        'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
        'base64',
      ),
    });
    await sheet.getByRole('button', { name: 'Change picture' }).waitFor();

    const notes =
      /** @type {{ kind: string, title: string, targetDate: string | null, cover: string | null }[]} */ (
        await core.run('list_notes', {})
      );
    const dream = notes.find((n) => n.kind === 'dream');
    assert.equal(dream?.title, 'A house by the sea');
    assert.match(dream?.targetDate ?? '', /^\d{4}-\d{2}-\d{2}$/);
    assert.match(dream?.cover ?? '', /^data:image\//);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('imports a backup picked in the settings card into the core', async () => {
    const page = await browser.context.newPage();
    const errors = watchErrors(page);
    await page.goto(`${server.url}?view=settings`);
    const card = page.getByRole('region', { name: 'Import from Todoist' });
    await card
      .getByLabel('Todoist export files')
      .setInputFiles(new URL('../data/import/samples/backup.json', import.meta.url).pathname);
    await card.getByRole('switch', { name: 'Include completed tasks' }).click();
    await card.getByRole('button', { name: 'Import', exact: true }).click();
    await card.getByText('Imported 11 tasks into 4 projects.').waitFor();

    const tasks =
      /** @type {{ id: string, title: string, parentId: string | null, sectionId: string | null, priority: number, recurrence: string | null, completedAt: string | null }[]} */ (
        await core.run('list_tasks', {})
      );
    /** @param {string} title */
    const made = (title) => tasks.find((t) => t.title === title);
    const bulbs = made('Plant bulbs');
    assert.ok(bulbs);
    assert.deepEqual(
      tasks.filter((t) => t.parentId === bulbs.id).map((t) => t.title),
      ['Buy bulbs', 'Compare prices', 'Ask a neighbour'],
    );
    assert.equal(bulbs.recurrence, 'weekly');
    assert.equal(bulbs.priority, 2);
    assert.ok(made('Learn the cello')?.completedAt);
    const sections = /** @type {{ id: string, name: string }[]} */ (
      await core.run('list_sections', {})
    );
    assert.equal(bulbs.sectionId, sections.find((s) => s.name === 'Spring')?.id);
    // The view shows what the core holds.
    await page.goto(`${server.url}?view=projects`);
    await page.getByRole('button', { name: 'Open Garden', exact: true }).click();
    await page.getByRole('region', { name: 'Tasks' }).getByText('Plant bulbs').waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });
});
