// Navigation in Debian's Chromium, in browser mode, with the keyboard only: view keys,
// the command palette, the sidebar toggle, the shortcuts sheet and stale addresses.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { axeViolations } from './axe.mjs';
import { useBuiltApp } from './built-app.mjs';
import { INBOX, seedStore, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/**
 * Accessibility rule violations inside the elements a selector names, as "rule: target".
 * The header's search button and the account button carry fixed aria labels that differ
 * from their visible text on purpose, so the label-versus-text rule is left out.
 * @param {import('playwright-core').Page} page @param {string} selector
 */
const violations = (page, selector) =>
  axeViolations(page, selector, { 'label-content-name-mismatch': { enabled: false } });

/** A page whose browser store holds three projects and two tasks. */
async function seededPage() {
  const { page, errors } = await app.freshPage();
  /** @param {string} id @param {string} name */
  const project = (id, name) => ({ id, name, color: '#3b82f6', isInbox: false });
  await seedStore(page, {
    tasks: [
      taskRecord({ id: 'a', title: 'Pay rent', labels: ['home'] }),
      taskRecord({ id: 'b', title: 'Call mum' }),
    ],
    projects: [INBOX, project('garden', 'Garden'), project('work', 'Work')],
  });
  await page.reload();
  await page.getByRole('navigation', { name: 'Views' }).waitFor();
  await leaveFields(page);
  return { page, errors };
}

/** Takes the focus out of any field, so single keys reach the global handler. */
/** @param {import('playwright-core').Page} page */
async function leaveFields(page) {
  await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
}

/**
 * Ctrl K and then the text, sent to Chromium in one go as a fast typist's keys arrive:
 * no key waits for the page to handle the one before.
 * @param {import('playwright-core').Page} page @param {string} text
 */
async function typeAtOnce(page, text) {
  const cdp = await page.context().newCDPSession(page);
  /** @type {['keyDown' | 'keyUp' | 'rawKeyDown', Record<string, unknown>][]} */
  const events = [
    [
      'rawKeyDown',
      { key: 'Control', code: 'ControlLeft', windowsVirtualKeyCode: 17, modifiers: 2 },
    ],
    ['rawKeyDown', { key: 'k', code: 'KeyK', windowsVirtualKeyCode: 75, modifiers: 2 }],
    ['keyUp', { key: 'k', code: 'KeyK', windowsVirtualKeyCode: 75, modifiers: 2 }],
    ['keyUp', { key: 'Control', code: 'ControlLeft', windowsVirtualKeyCode: 17 }],
  ];
  for (const ch of text) {
    const code = ch === ' ' ? 'Space' : `Key${ch.toUpperCase()}`;
    const key = { key: ch, code, windowsVirtualKeyCode: ch.toUpperCase().charCodeAt(0) };
    events.push(['keyDown', { ...key, text: ch, unmodifiedText: ch }], ['keyUp', key]);
  }
  await Promise.all(
    events.map(([type, fields]) => cdp.send('Input.dispatchKeyEvent', { type, ...fields })),
  );
  await cdp.detach();
}

/** The breadcrumb's text, e.g. "My day" or "Projects Garden". */
/** @param {import('playwright-core').Page} page */
const crumb = (page) =>
  page
    .getByRole('navigation', { name: 'Breadcrumb' })
    .innerText()
    .then((t) => t.replace(/\s+/g, ' ').trim());

/** @param {import('playwright-core').Page} page @param {string} text */
async function waitForCrumb(page, text) {
  await page.waitForFunction(
    (expected) =>
      document
        .querySelector('nav[aria-label="Breadcrumb"]')
        ?.textContent?.replace(/\s+/g, ' ')
        .trim() === expected,
    text,
  );
}

describe('navigation', () => {
  it('moves between views with single keys, and leaves typed keys to the fields', async () => {
    const { page, errors } = await seededPage();
    const views = page.getByRole('navigation', { name: 'Views' });
    /** @type {[string, string][]} */
    const steps = [
      ['2', 'Inbox'],
      ['3', 'Plan'],
      ['p', 'Projects'],
      [',', 'Settings'],
      ['7', 'Daily goals'],
      ['1', 'My day'],
    ];
    for (const [key, title] of steps) {
      await page.keyboard.press(key);
      await waitForCrumb(page, title);
      assert.equal(new URL(page.url()).search.includes('view='), false);
    }
    assert.equal(
      await views.getByRole('button', { name: 'My day' }).getAttribute('aria-current'),
      'page',
    );
    // Keys of views this build does not have do nothing; 5 is Stats.
    await page.keyboard.press('4');
    assert.equal(await crumb(page), 'My day');
    await page.keyboard.press('5');
    await waitForCrumb(page, 'Stats');

    // From another view, q brings back My day; inside the composer it is just a letter.
    await page.keyboard.press('3');
    await waitForCrumb(page, 'Plan');
    await page.keyboard.press('q');
    await waitForCrumb(page, 'My day');
    const name = page.getByRole('combobox', { name: 'Task name' });
    await name.click();
    await page.keyboard.type('q2p');
    assert.equal(await name.inputValue(), 'q2p');
    assert.equal(await crumb(page), 'My day');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('opens the palette with Ctrl K and a project by typing its name', async () => {
    const { page, errors } = await seededPage();
    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Command palette' });
    await palette.waitFor();
    await page.keyboard.type('gard');
    await palette.getByRole('option', { name: 'Garden' }).waitFor();
    await page.keyboard.press('Enter');
    await palette.waitFor({ state: 'detached' });
    await waitForCrumb(page, 'Projects Garden');

    // Ctrl K toggles, even with the focus in the palette's field; the field starts empty.
    await page.keyboard.press('Control+k');
    await palette.waitFor();
    assert.equal(
      await palette.getByPlaceholder('Type a command, project or task…').inputValue(),
      '',
    );
    await page.keyboard.press('Control+k');
    await palette.waitFor({ state: 'detached' });

    // "go pl" then Enter shows Plan.
    await page.keyboard.press('Control+k');
    await page.keyboard.type('go pl');
    await palette.getByRole('option', { name: 'Plan' }).waitFor();
    await page.keyboard.press('Enter');
    await waitForCrumb(page, 'Plan');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('keeps every key typed at once after Ctrl K', async () => {
    const { page, errors } = await seededPage();
    const palette = page.getByRole('dialog', { name: 'Command palette' });
    const field = palette.getByPlaceholder('Type a command, project or task…');
    for (const text of ['go pl', 'garden']) {
      await typeAtOnce(page, text);
      await palette.getByRole('option').first().waitFor();
      assert.equal(await field.inputValue(), text);
      await page.keyboard.press('Escape');
      await palette.waitFor({ state: 'detached' });
      await leaveFields(page);
    }
    assert.equal(await crumb(page), 'My day');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('searches all tasks from the palette; Escape clears the search', async () => {
    const { page } = await seededPage();
    await page.keyboard.press('Control+k');
    await page.keyboard.type('rent @home');
    const palette = page.getByRole('dialog', { name: 'Command palette' });
    await palette.getByRole('option', { name: 'Pay rent' }).waitFor();
    await page.keyboard.press('Control+a');
    await page.keyboard.type('rent');
    await palette.getByRole('option', { name: 'Search all tasks for “rent”' }).click();
    await waitForCrumb(page, 'Search');
    await page.getByRole('region', { name: 'Matching tasks' }).getByText('Pay rent').waitFor();
    // Escape that closes the palette leaves the search alone; the next one clears it.
    await page.keyboard.press('Control+k');
    await palette.waitFor();
    await page.keyboard.press('Escape');
    await palette.waitFor({ state: 'detached' });
    assert.equal(await crumb(page), 'Search');
    await leaveFields(page);
    await page.keyboard.press('Escape');
    await waitForCrumb(page, 'My day');
    await page.close();
  });

  it('collapses the sidebar with Ctrl B and keeps it collapsed after a reload', async () => {
    const { page, errors } = await seededPage();
    const sidebar = page.getByRole('complementary', { name: 'Sidebar' });
    assert.equal(await sidebar.getAttribute('data-collapsed'), 'false');
    await page.keyboard.press('Control+b');
    await page.waitForFunction(
      () => document.querySelector('aside')?.getAttribute('data-collapsed') === 'true',
    );
    assert.equal(await page.evaluate(() => localStorage.getItem('vantle-sidebar')), 'collapsed');
    await page.reload();
    await page.getByRole('button', { name: 'Expand sidebar' }).waitFor();
    assert.equal(await sidebar.getAttribute('data-collapsed'), 'true');
    // Collapsed, the views stay reachable by their icons.
    await page
      .getByRole('navigation', { name: 'Views' })
      .getByRole('button', { name: 'Plan' })
      .click();
    await waitForCrumb(page, 'Plan');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('opens the shortcuts sheet with "?" and keeps keys quiet while it is open', async () => {
    const { page, errors } = await seededPage();
    await page.keyboard.press('?');
    const sheet = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
    await sheet.waitFor();
    await sheet
      .getByText('Single keys work anywhere except while typing. Change them in Settings.')
      .waitFor();
    const general = sheet.getByRole('region', { name: 'General' });
    assert.equal(
      await general
        .getByRole('listitem')
        .filter({ hasText: 'Add a task' })
        .innerText()
        .then((t) => t.replace(/\s+/g, ' ')),
      'Add a task Q',
    );
    await page.keyboard.press('3');
    assert.equal(await crumb(page), 'My day');
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('changes a key in the settings: with add on "a", q does nothing', async () => {
    const { page, errors } = await seededPage();
    await page.keyboard.press(',');
    const card = page.getByRole('region', { name: 'Keyboard shortcuts' });
    await card.getByRole('button', { name: 'Add a task: Q' }).click();
    await card.getByRole('button', { name: 'Add a task: Press a key' }).waitFor();
    await page.keyboard.press('x');
    await card.getByText('X is already used for “Select tasks”.').waitFor();
    await page.keyboard.press('a');
    await card.getByRole('button', { name: 'Add a task: A' }).waitFor();
    assert.equal(await crumb(page), 'Settings');
    await leaveFields(page);
    await page.keyboard.press('q');
    assert.equal(await crumb(page), 'Settings');
    await page.keyboard.press('a');
    await waitForCrumb(page, 'My day');
    // The sidebar's tooltips keep the default keys.
    assert.equal(
      await page
        .getByRole('navigation', { name: 'Views' })
        .getByRole('button', { name: 'My day' })
        .getAttribute('title'),
      'My day (1)',
    );
    // Quick add leaves the focus in the composer.
    await leaveFields(page);
    await page.keyboard.press(',');
    await waitForCrumb(page, 'Settings');
    await card.getByRole('button', { name: 'Reset' }).click();
    await card.getByRole('button', { name: 'Add a task: Q' }).waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('keeps the sidebar, header, palette and shortcuts sheet within the accessibility rules', async () => {
    const { page } = await seededPage();
    assert.deepEqual(await violations(page, 'aside'), []);
    assert.deepEqual(await violations(page, 'header'), []);
    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Command palette' });
    await palette.waitFor();
    await page.keyboard.type('pay');
    await palette.getByRole('option', { name: 'Pay rent' }).waitFor();
    assert.deepEqual(await violations(page, '[role="dialog"]'), []);
    await page.keyboard.press('Escape');
    await palette.waitFor({ state: 'detached' });
    await leaveFields(page);
    await page.keyboard.press('?');
    await page.getByRole('dialog', { name: 'Keyboard shortcuts' }).waitFor();
    assert.deepEqual(await violations(page, '[role="dialog"]'), []);
    await page.close();
  });

  it('says a task from a stale address is gone, opens nothing and keeps the keys working', async () => {
    const { page, errors } = await seededPage();
    await page.goto(`${app.server.url}?task=no-such-task`);
    await page.getByText('That task is no longer available').waitFor();
    await waitForCrumb(page, 'My day');
    assert.equal(await page.getByRole('dialog').count(), 0);
    await leaveFields(page);
    await page.keyboard.press('3');
    await waitForCrumb(page, 'Plan');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('lands on My day from an address naming an unknown view', async () => {
    const { page, errors } = await seededPage();
    await page.goto(`${app.server.url}?view=no-such-view`);
    await page.getByRole('navigation', { name: 'Views' }).waitFor();
    await waitForCrumb(page, 'My day');
    await page.goto(`${app.server.url}?view=plan`);
    await waitForCrumb(page, 'Plan');
    assert.deepEqual(errors, []);
    await page.close();
  });
});
