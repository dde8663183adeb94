// Daily goals in Debian's Chromium, in browser mode, on a fake clock: a goal typed as
// one line is read into its parts, counted up on My day, announced at its reminder
// time while not done, and shows its streak on the week page.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';

const app = useBuiltApp();

describe('Daily goals', () => {
  it('adds "Drink water 8 times a day", reminds at its time and counts it up to a streak', async () => {
    const { page, errors } = await app.freshPage();
    const start = new Date();
    start.setHours(8, 50, 0, 0);
    await page.clock.install({ time: start });
    await page.reload();

    const card = page.getByRole('region', { name: 'Daily goals' });
    await card.getByRole('button', { name: 'Add a daily goal, like reading or exercise' }).click();
    const form = card.getByRole('form', { name: 'New daily goal' });
    await form.getByRole('textbox', { name: 'Goal' }).fill('Drink water 8 times a day at 9:00');
    await form.getByText('8 times a day', { exact: true }).waitFor();
    await form.getByRole('textbox', { name: 'Goal' }).press('Enter');

    await card.getByRole('button', { name: 'Mark Drink water done' }).waitFor();
    const stored = await page.evaluate(() =>
      JSON.parse(localStorage.getItem('vantle-desktop-dev-goals') ?? 'null'),
    );
    assert.equal(stored.goals.length, 1);
    assert.deepEqual(
      (({ title, kind, target, days, remindAt }) => ({ title, kind, target, days, remindAt }))(
        stored.goals[0],
      ),
      { title: 'Drink water', kind: 'count', target: 8, days: 127, remindAt: '09:00' },
    );

    // Three glasses before nine; the reminder at nine says how far it is.
    const more = card.getByRole('button', { name: 'One more' });
    for (let i = 0; i < 3; i++) await more.click();
    await card.getByText('3/8').waitFor();
    await page.clock.fastForward('11:00');
    const reminder = page.getByText('Drink water: 3 of 8 so far');
    await reminder.waitFor();
    assert.equal(await page.getByText('Daily goal', { exact: true }).count(), 1);

    for (let i = 0; i < 5; i++) await more.click();
    await card.getByRole('button', { name: 'Drink water: done, tap to undo' }).waitFor();
    assert.equal(await more.isDisabled(), true);
    await card.getByText('Perfect day. Every daily goal is done.').waitFor();
    await card.getByText('1 day', { exact: true }).waitFor();

    // The week page: one done today, a streak of one day, and the day's button undoes it.
    await card.getByRole('button', { name: 'Week view' }).click();
    await page.getByRole('heading', { name: 'Your week' }).waitFor();
    const table = page.getByRole('table', { name: 'Last 7 days' });
    const row = table.getByRole('row').filter({ hasText: 'Drink water' });
    await row.getByRole('cell', { name: '1 d', exact: true }).first().waitFor();
    await row.getByRole('button', { name: /^Drink water, .*: done\. Tap to change\.$/ }).click();
    await row
      .getByRole('button', { name: /^Drink water, .*: not done yet\. Tap to change\.$/ })
      .waitFor();
    assert.equal(await row.getByRole('cell', { name: '0 d', exact: true }).count(), 2);
    assert.deepEqual(errors, []);
  });
});
