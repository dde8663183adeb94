// Quick add in Debian's Chromium, in browser mode: the composer on My day and the
// Brain dump write real tasks into the browser store.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';
import { seedStore, stored, storedWhen, taskRecord } from './fixtures.mjs';

const app = useBuiltApp();

/** A fresh page on My day, whose composer stays closed until asked for. */
async function freshPage() {
  const { page, errors } = await app.freshPage();
  await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
  assert.equal(await page.getByRole('combobox', { name: 'Task name' }).count(), 0);
  return { page, errors };
}

/** @param {import('playwright-core').Page} page */
const storedTasks = async (page) => (await stored(page)).tasks ?? [];

describe('quick add', () => {
  it('adds a typed line with its date, priority, label and reminder', async () => {
    const { page, errors } = await freshPage();
    await page.getByRole('button', { name: 'Add task', exact: true }).click();
    const name = page.getByRole('combobox', { name: 'Task name' });
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    await name.fill('Call the bank tomorrow 5pm p1 #calls');
    // The chips follow the text as it is typed.
    await page.getByRole('button', { name: 'Due date: Tomorrow' }).waitFor();
    await page.getByText('17:00', { exact: true }).waitFor();
    // A suggestion list for the label is open; Escape closes it, Enter then adds.
    await name.press('End');
    await name.press('Escape');
    await name.press('Enter');
    await storedWhen(page, (data) => (data.tasks ?? []).length === 1);
    const [task] = await storedTasks(page);
    const expected = await page.evaluate(() => {
      const now = new Date();
      const tomorrow = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 17, 0);
      const pad = (/** @type {number} */ n) => String(n).padStart(2, '0');
      return {
        dueDate: `${tomorrow.getFullYear()}-${pad(tomorrow.getMonth() + 1)}-${pad(tomorrow.getDate())}`,
        remindAt: tomorrow.toISOString(),
      };
    });
    assert.equal(task.title, 'Call the bank');
    assert.equal(task.projectId, 'inbox');
    assert.equal(task.priority, 1);
    assert.deepEqual(task.labels, ['calls']);
    assert.equal(task.dueDate, expected.dueDate);
    assert.equal(task.remindAt, expected.remindAt);
    // The line is cleared and keeps the focus for the next task.
    assert.equal(await name.inputValue(), '');
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('suggests a label used only on a task completed long ago', async () => {
    const { page, errors } = await freshPage();
    const longAgo = new Date(Date.now() - 90 * 86_400_000).toISOString();
    await seedStore(page, {
      tasks: [
        taskRecord({ id: 'open', title: 'Water plants' }),
        taskRecord({ id: 'old', title: 'Tax return', labels: ['paperwork'], completedAt: longAgo }),
      ],
    });
    await page.reload();
    await page.getByRole('region', { name: 'Today', exact: true }).waitFor();
    await page.getByRole('button', { name: 'Add task', exact: true }).click();
    const name = page.getByRole('combobox', { name: 'Task name' });
    await name.pressSequentially('File it #pap');
    await page
      .getByRole('listbox', { name: 'Add label' })
      .getByRole('option', { name: 'paperwork' })
      .waitFor();
    // The Label chip offers it as well.
    await name.press('Escape');
    await name.fill('File it');
    await page.getByRole('button', { name: 'Label', exact: true }).click();
    await page.getByRole('menuitemcheckbox', { name: 'paperwork' }).waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('picks a project from the @ suggestions with the keyboard', async () => {
    const { page } = await freshPage();
    // Q opens the composer from the keyboard alone, with the focus in it.
    await page.keyboard.press('q');
    const name = page.getByRole('combobox', { name: 'Task name' });
    await name.waitFor();
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    await name.pressSequentially('Plan @inb');
    const list = page.getByRole('listbox', { name: 'Move to project' });
    await list.getByRole('option', { name: 'Inbox' }).waitFor();
    await name.press('Enter');
    assert.equal(await name.inputValue(), 'Plan @Inbox ');
    assert.equal(await list.count(), 0);
    // A word that names no project makes a new one, shown on the chip.
    await name.pressSequentially('@Garden_Club');
    await page.getByRole('button', { name: 'Project: Garden Club' }).waitFor();
    // No list is offered for it, so Enter adds the task (Escape would close the composer).
    assert.equal(await page.getByRole('listbox').count(), 0);
    await name.press('Enter');
    await page
      .getByRole('group', { name: 'Projects' })
      .getByRole('button', { name: 'Garden Club' })
      .waitFor();
    const [task] = await storedTasks(page);
    assert.equal(task.title, 'Plan');
    assert.notEqual(task.projectId, 'inbox');
    await page.close();
  });

  it('adds several lines at once from the Brain dump', async () => {
    const { page, errors } = await freshPage();
    await page.getByRole('button', { name: 'Brain dump' }).click();
    const dialog = page.getByRole('dialog', { name: 'Brain dump' });
    await dialog
      .getByRole('textbox', { name: 'Tasks, one per line' })
      .fill('- Call the bank tomorrow p1\n\n* [ ] Buy a birthday gift #Home\n3) Book dentist');
    await dialog.getByRole('switch', { name: 'Lines without a date are for today' }).click();
    await dialog.getByRole('button', { name: 'Add 3 tasks' }).click();
    await page.getByText('Added 3 tasks').waitFor();
    await dialog.waitFor({ state: 'detached' });
    const tasks = await storedTasks(page);
    const today = await page.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    assert.deepEqual(
      tasks.map((/** @type {{ title: string, dueDate: string }} */ t) => [
        t.title,
        t.dueDate === today,
      ]),
      [
        ['Call the bank', false],
        ['Buy a birthday gift', true],
        ['Book dentist', true],
      ],
    );
    assert.deepEqual(errors, []);
    await page.close();
  });
});
