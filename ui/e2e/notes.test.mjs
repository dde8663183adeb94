// Notes in Debian's Chromium, in browser mode: a note written in the block editor with a
// heading, a to-do and a pasted picture is saved as Markdown and reads back after a reload.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeNodes } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';

const app = useBuiltApp();

/**
 * Pastes a small drawn PNG into the editor, as a screenshot from the clipboard would.
 * @param {import('playwright-core').Page} page
 */
async function pastePicture(page) {
  await page.evaluate(async () => {
    const canvas = document.createElement('canvas');
    canvas.width = 40;
    canvas.height = 30;
    const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    g.fillStyle = '#0d9488';
    g.fillRect(0, 0, 40, 30);
    /** @type {Blob} */
    const blob = await new Promise((resolve, reject) =>
      canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('no picture'))), 'image/png'),
    );
    const data = new DataTransfer();
    data.items.add(new File([blob], 'shot.png', { type: 'image/png' }));
    const target = document.querySelector('[aria-label="Note"][contenteditable="true"]');
    target?.dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
    );
  });
}

/**
 * The notes kept in local storage, wherever the browser store put them.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<{ kind: string, title: string, body: string }[]>}
 */
async function storedNotes(page) {
  return page.evaluate(() => {
    for (let i = 0; i < localStorage.length; i++) {
      const value = JSON.parse(localStorage.getItem(localStorage.key(i) ?? '') ?? 'null');
      const notes = Array.isArray(value) ? value : value?.notes;
      if (Array.isArray(notes) && notes.some((n) => n?.kind === 'note')) return notes;
    }
    return [];
  });
}

describe('Notes', () => {
  it('writes a heading, a to-do and a pasted picture that come back after a reload', async () => {
    const { page, errors } = await app.freshPage();
    await page.setViewportSize({ width: 1280, height: 860 });
    // The Notes page is off until the person turns it on; every load here starts with it on.
    await page.addInitScript(() => {
      const blob = JSON.parse(localStorage.getItem('vantle-desktop-dev') ?? 'null');
      if (blob) {
        blob.settings = { ...blob.settings, notes: true };
        localStorage.setItem('vantle-desktop-dev', JSON.stringify(blob));
      }
      const own = JSON.parse(localStorage.getItem('vantle-settings') ?? '{}');
      localStorage.setItem('vantle-settings', JSON.stringify({ ...own, notes: true }));
    });
    await page.goto(`${app.server.url}?view=notes`);

    await page.getByRole('heading', { name: 'No notes yet' }).waitFor();
    await page.getByRole('button', { name: 'Write your first note' }).click();
    const title = page.getByRole('textbox', { name: 'Title' });
    await title.fill('Trip');
    await title.press('Enter');

    const editor = page.locator('[aria-label="Note"][contenteditable="true"]');
    await editor.click();
    await page.keyboard.type('/he');
    const blocks = page.getByRole('listbox', { name: 'Blocks' });
    await blocks.getByRole('option', { name: /Heading 1/ }).waitFor();
    await page.keyboard.press('Enter');
    await page.keyboard.type('Packing');
    await page.keyboard.press('Enter');
    await page.keyboard.type('/todo');
    await blocks.getByRole('option', { name: /To-do list/ }).waitFor();
    await page.keyboard.press('Enter');
    await page.keyboard.type('Passport');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await pastePicture(page);
    await editor.locator('img').waitFor();

    // Saved 700 ms after the last change, as Markdown with a picture line.
    await page.waitForFunction(
      () => JSON.stringify(localStorage).includes('data:image/'),
      undefined,
      { timeout: 5000 },
    );
    const [note] = (await storedNotes(page)).filter((n) => n.kind === 'note');
    assert.ok(note);
    assert.equal(note.title, 'Trip');
    assert.match(
      note.body,
      /^# Packing\n\n- \[ \] Passport\n\n!\[\]\(data:image\/(webp|jpeg);base64,[A-Za-z0-9+/=]+\)$/,
    );

    const list = page.getByRole('region', { name: 'Notes' });
    await list.getByText('Trip', { exact: true }).waitFor();

    const violations = (await axeNodes(page, 'main')).filter(
      (v) => v.impact === 'serious' || v.impact === 'critical',
    );
    assert.deepEqual(violations, []);

    await page.reload();
    const reopened = page.locator('[aria-label="Note"][contenteditable="true"]');
    await reopened.locator('h1', { hasText: 'Packing' }).waitFor();
    await reopened.locator('ul[data-type="taskList"] li', { hasText: 'Passport' }).waitFor();
    assert.equal(await reopened.locator('img[src^="data:image/"]').count(), 1);
    assert.equal(await page.getByRole('textbox', { name: 'Title' }).inputValue(), 'Trip');
    if (process.env.VANTLE_SHOTS)
      await page.screenshot({ path: `${process.env.VANTLE_SHOTS}/notes.png` });
    assert.deepEqual(errors, []);
  });
});
