// The header's bell in account mode, in Debian's Chromium against the real `vantle-server`:
// notifications put into the server's database file (no route makes them) show after a
// reload, the panel works from the keyboard, and "Mark all read" clears the count on the
// server.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { describe, it } from 'node:test';
import { useAccountApp } from './account-app.mjs';
import { vantleServer } from './account-server.mjs';

const PASSWORD = 'correct horse battery';
const EMAIL = `bell-${process.pid}@example.com`;

describe('the notification bell', { skip: vantleServer ? false : 'no vantle-server built' }, () => {
  const account = useAccountApp();
  const { app } = account;

  it('shows the server’s notifications with their texts, opens and closes from the keyboard, and marks all read', async () => {
    const { page, errors } = await app.freshPage();
    const bell = page.getByRole('button', { name: /^Notifications/ });
    // Local mode has no bell.
    await page.getByRole('button', { name: 'Account menu' }).waitFor();
    assert.equal(await bell.count(), 0);

    await account.signUp(page, EMAIL, PASSWORD);
    await page.locator('[data-mode="account"]').waitFor();

    // Nothing yet.
    await bell.waitFor();
    assert.equal(await bell.getAttribute('aria-label'), 'Notifications');
    await bell.click();
    const panel = page.getByRole('dialog');
    await panel.getByText("You're all caught up").waitFor();
    await panel
      .getByText(
        'Mentions, assignments, comments on issues you watch, reminders and your end-of-day check-in show up here.',
      )
      .waitFor();
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });

    const { user, accessToken } = await page.evaluate(() =>
      JSON.parse(localStorage.getItem('vantle-session') ?? 'null'),
    );
    const minutesAgo = (/** @type {number} */ m) => new Date(Date.now() - m * 60_000).toISOString();
    const rows = [
      ['reminder', null, 'Pay rent', null, '{}', minutesAgo(300)],
      [
        'day_end',
        null,
        null,
        null,
        JSON.stringify({ open: 2, titles: ['Call the bank', 'Pay rent'] }),
        minutesAgo(90),
      ],
      [
        'comment',
        'Bo Chen',
        'Fix login',
        'ENG-4',
        JSON.stringify({ snippet: 'On it' }),
        minutesAgo(5),
      ],
    ];
    const quote = (/** @type {string | null} */ v) =>
      v === null ? 'NULL' : `'${v.replaceAll("'", "''")}'`;
    execFileSync('sqlite3', [
      account.server.dbFile,
      'INSERT INTO notifications (owner_id, kind, actor_name, task_title, issue_key, data, created_at) VALUES ' +
        rows.map((r) => `(${[user.id, ...r].map(quote).join(', ')})`).join(', ') +
        ';',
    ]);

    await page.reload();
    await page.locator('[data-mode="account"]').waitFor();
    await page.getByRole('button', { name: 'Notifications, 3 unread' }).waitFor();
    assert.equal(await page.getByTestId('unread-badge').textContent(), '3');

    // From the keyboard: the bell opens its panel, Escape closes it and gives the focus back.
    await bell.focus();
    await page.keyboard.press('Enter');
    await panel.getByRole('heading', { name: 'Notifications' }).waitFor();
    const titles = await panel
      .locator('li button > span:first-of-type > span:first-child')
      .allTextContents();
    assert.deepEqual(titles, ['Bo Chen commented', '2 tasks still open today', 'Reminder']);
    const text = await panel.innerText();
    for (const line of [
      'ENG-4 Fix login',
      'On it',
      '5 min ago',
      '· Call the bank',
      '2 h ago',
      'Pay rent',
      '5 h ago',
    ])
      assert.ok(text.includes(line), `"${line}" in ${JSON.stringify(text)}`);
    assert.equal(await panel.getByLabel('Unread').count(), 3);
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
    assert.equal(await bell.evaluate((b) => b === document.activeElement), true);

    await page.keyboard.press('Enter');
    await panel.getByRole('button', { name: 'Mark all read' }).click();
    await page.getByRole('button', { name: 'Notifications', exact: true }).waitFor();
    assert.equal(await page.getByTestId('unread-badge').count(), 0);
    assert.equal(await panel.getByRole('button', { name: 'Mark all read' }).count(), 0);
    assert.equal(await panel.getByLabel('Unread').count(), 0);
    let unread = -1;
    for (let i = 0; i < 100 && unread !== 0; i++) {
      ({ unread } = await account.server.get('/notifications', accessToken));
      if (unread !== 0) await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(unread, 0);
    assert.deepEqual(errors, []);
  });
});
