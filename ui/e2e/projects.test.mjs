// Projects in Chromium, browser mode: creating from templates (once by keyboard
// alone), sections and tasks on the project page, renaming, archiving with Undo,
// restoring from the overview and deleting, each checked again after a reload.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';
import { INBOX, seedStore, stored as storedBlob, storedWhen } from './fixtures.mjs';

const app = useBuiltApp();

/** @param {import('playwright-core').Page} page */
const storedLists = (page) =>
  storedBlob(page).then((data) => {
    return /** @type {{ projects: { id: string, name: string, archived?: boolean, deleted?: boolean }[], sections: { id: string, projectId: string, name: string }[], tasks: { title: string, projectId: string, sectionId: string | null, recurrence: string | null, deleted?: boolean }[] }} */ ({
      projects: data.projects ?? [],
      sections: data.sections ?? [],
      tasks: data.tasks ?? [],
    });
  });

/**
 * @param {import('playwright-core').Page} page
 * @param {string} view
 */
async function openView(page, view) {
  await page.goto(`${app.server.url}?view=${view}`);
  await page.getByRole('heading', { level: 1 }).waitFor();
}

/** @param {import('playwright-core').Page} page */
const sectionNames = (page) =>
  page.getByRole('region', { name: 'Tasks' }).getByRole('heading', { level: 3 }).allTextContents();

/** @param {import('playwright-core').Page} page @param {string} name */
const section = (page, name) =>
  page.getByRole('region', { name: 'Tasks' }).getByRole('region', { name, exact: true });

describe('projects', () => {
  it('creates a project from a template with the keyboard alone', async () => {
    const { page, errors } = await app.freshPage();
    await openView(page, 'projects');
    // The overview's own button, reached and pressed from the keyboard.
    await page.getByRole('main').getByRole('button', { name: 'New project', exact: true }).focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'New project' });
    const name = dialog.getByRole('textbox', { name: 'Name' });
    await name.waitFor();
    assert.equal(await name.evaluate((el) => el === document.activeElement), true);
    await page.keyboard.press('Tab');
    for (let i = 0; i < 3; i += 1) await page.keyboard.press('ArrowRight');
    const chosen = dialog.getByRole('radio', { name: /Event planning/ });
    assert.equal(await chosen.getAttribute('aria-checked'), 'true');
    // An empty name took the template's.
    assert.equal(await name.inputValue(), 'Event planning');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');

    await page.getByText('Created “Event planning”').waitFor();
    await dialog.waitFor({ state: 'detached' });
    assert.equal(
      await page.getByRole('textbox', { name: 'Project name' }).inputValue(),
      'Event planning',
    );
    assert.deepEqual(await sectionNames(page), ['Plan', 'Prepare', 'Day of']);
    await section(page, 'Day of').getByText('Send thank-you notes').waitFor();
    await page.getByText('9 open · 0 done').waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('keeps sections, tasks, a new name, archiving, restoring and deleting across reloads', async () => {
    const { page, errors } = await app.freshPage();
    await openView(page, 'projects');
    await page.getByRole('button', { name: 'New personal project' }).click();
    const dialog = page.getByRole('dialog', { name: 'New project' });
    await dialog.getByRole('textbox', { name: 'Name' }).fill('Fitness 2027');
    await dialog.getByRole('radio', { name: /Personal goals/ }).click();
    // A typed name stays when a template is chosen.
    assert.equal(await dialog.getByRole('textbox', { name: 'Name' }).inputValue(), 'Fitness 2027');
    await dialog.getByRole('button', { name: 'Create project' }).click();
    await page.getByText('Created “Fitness 2027”').waitFor();
    assert.deepEqual(await sectionNames(page), ['Health', 'Learning', 'Money']);
    await section(page, 'Learning').getByText('Read 20 pages').waitFor();

    // A new section, then a task added in it.
    await page.getByRole('button', { name: 'Add section' }).click();
    const sectionField = page.getByRole('textbox', { name: 'Section name' });
    await sectionField.fill('Gear');
    await page.getByRole('button', { name: 'Add section' }).click();
    await section(page, 'Gear').waitFor();
    // One composer at a time: opening the section's closes the top one.
    const tasksRegion = page.getByRole('region', { name: 'Tasks' });
    const composers = tasksRegion.getByRole('combobox', { name: 'Task name' });
    await tasksRegion.getByRole('button', { name: 'Add task' }).first().click();
    await composers.first().waitFor();
    assert.equal(await composers.count(), 1);
    await section(page, 'Gear').getByRole('button', { name: 'Add task' }).click();
    await section(page, 'Gear').getByRole('combobox', { name: 'Task name' }).waitFor();
    assert.equal(await composers.count(), 1);
    await section(page, 'Gear')
      .getByRole('combobox', { name: 'Task name' })
      .fill('Buy running shoes');
    await page.keyboard.press('Enter');
    await section(page, 'Gear').getByText('Buy running shoes').waitFor();

    // Rename through the header's field.
    const title = page.getByRole('textbox', { name: 'Project name' });
    await title.fill('Fit 2027');
    await title.press('Enter');
    await page.waitForFunction(() =>
      localStorage.getItem('vantle-desktop-dev')?.includes('"name":"Fit 2027"'),
    );

    await page.reload();
    await page.getByRole('button', { name: 'Open Fit 2027' }).click();
    await page.getByRole('textbox', { name: 'Project name' }).waitFor();
    assert.equal(
      await page.getByRole('textbox', { name: 'Project name' }).inputValue(),
      'Fit 2027',
    );
    assert.deepEqual(await sectionNames(page), ['Health', 'Learning', 'Money', 'Gear']);
    await section(page, 'Gear').getByText('Buy running shoes').waitFor();
    let data = await storedLists(page);
    const project = data.projects.find((p) => p.name === 'Fit 2027');
    assert.ok(project);
    const gear = data.sections.find((s) => s.name === 'Gear');
    const own = data.tasks.filter((t) => t.projectId === project.id);
    assert.equal(own.length, 7);
    assert.equal(own.filter((t) => t.recurrence).length, 3);
    assert.equal(own.find((t) => t.title === 'Buy running shoes')?.sectionId, gear?.id);

    // Archive from the project menu, then Undo from the toast.
    await page.getByRole('button', { name: 'Project menu' }).click();
    await page.getByRole('menuitem', { name: 'Archive project' }).click();
    await page.getByText('Archived “Fit 2027”').waitFor();
    assert.equal(
      (await storedLists(page)).projects.find((p) => p.id === project.id)?.archived,
      true,
    );
    await page.getByRole('button', { name: 'Undo' }).click();
    await page.getByText('Restored “Fit 2027”').waitFor();
    assert.equal(
      (await storedLists(page)).projects.find((p) => p.id === project.id)?.archived,
      false,
    );

    // Archive again and restore from the overview.
    await page.getByRole('button', { name: 'Project menu' }).click();
    await page.getByRole('menuitem', { name: 'Archive project' }).click();
    await page.getByText('Archived “Fit 2027”').waitFor();
    await openView(page, 'projects');
    await page.getByText('1 active · 1 archived').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Open Fit 2027' }).count(), 0);
    await page.getByRole('button', { name: 'Archived · 1' }).click();
    await page
      .getByRole('listitem', { name: 'Fit 2027' })
      .getByRole('button', { name: 'Restore' })
      .click();
    await page.getByText('Restored “Fit 2027”').waitFor();
    await page.reload();
    const card = page.getByRole('button', { name: 'Open Fit 2027' });
    await card.waitFor();
    await page.getByText('2 active').waitFor();
    assert.equal(await page.getByRole('button', { name: /^Archived/ }).count(), 0);

    // Delete with its confirmation; the open project gives way to the overview.
    await card.click();
    await page.getByRole('button', { name: 'Project menu' }).click();
    await page.getByRole('menuitem', { name: 'Delete project…' }).click();
    const confirm = page.getByRole('alertdialog', { name: 'Delete “Fit 2027”?' });
    await confirm.getByRole('button', { name: 'Delete project' }).click();
    await page.getByText('Deleted “Fit 2027”').waitFor();
    await page.getByRole('heading', { level: 1, name: 'Projects' }).waitFor();
    await page.reload();
    await page.getByRole('button', { name: 'Open Inbox' }).waitFor();
    await page.getByText('1 active').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Open Fit 2027' }).count(), 0);
    data = await storedLists(page);
    assert.equal(
      data.projects.some((p) => p.id === project.id && !p.deleted),
      false,
    );
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('shows every personal project in "Inbox & lists"', async () => {
    const { page, errors } = await app.freshPage();
    await openView(page, 'projects');
    await page.getByRole('button', { name: 'New personal project' }).click();
    const dialog = page.getByRole('dialog', { name: 'New project' });
    await dialog.getByRole('radio', { name: /Weekly review/ }).click();
    await dialog.getByRole('button', { name: 'Create project' }).click();
    await page.getByText('Created “Weekly review”').waitFor();
    await openView(page, 'inbox');
    await page.getByText('6 open tasks across 2 lists').waitFor();
    const card = page.getByRole('region', { name: 'Weekly review' });
    await card.getByRole('region', { name: 'Look back' }).getByText('Clear the Inbox').waitFor();
    await card.getByRole('button', { name: 'Open Weekly review' }).click();
    await page.getByRole('textbox', { name: 'Project name' }).waitFor();
    assert.deepEqual(errors, []);
    await page.close();
  });
  it('sets the icon and favourite in the settings, and a broken logo falls back to the icon', async () => {
    const { page, errors } = await app.freshPage();
    await seedStore(page, {
      projects: [
        INBOX,
        { id: 'p1', name: 'Garden', color: '#22c55e', isInbox: false },
        // A logo address that cannot load.
        {
          id: 'p2',
          name: 'Dogs',
          color: '#f97316',
          isInbox: false,
          icon: 'paw',
          logo: 'missing-logo.png',
        },
      ],
      sections: [],
    });
    await openView(page, 'projects');
    const dogs = page.getByRole('button', { name: 'Open Dogs' });
    await dogs.locator('[data-badge="icon"][data-icon="paw"]').waitFor();
    assert.equal(await dogs.locator('img').count(), 0);

    await page.getByRole('button', { name: 'Open Garden' }).click();
    await page.getByRole('button', { name: 'Project settings' }).click();
    const dialog = page.getByRole('dialog', { name: /Garden/ });
    await dialog.getByRole('button', { name: 'Change icon' }).click();
    const search = page.getByRole('textbox', { name: 'Search icons' });
    await search.fill('zzz');
    await page.getByText('No icon matches “zzz”.').waitFor();
    await search.fill('plants');
    assert.equal(await page.getByRole('button', { name: 'Default icon' }).count(), 0);
    await page.getByRole('button', { name: 'Nature' }).click();
    await dialog.getByRole('switch', { name: 'Favourite' }).click();
    await storedWhen(page, (data) => {
      const garden = data.projects.find((/** @type {{ id: string }} */ p) => p.id === 'p1');
      return garden.icon === 'leaf' && garden.isFavorite === true;
    });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await page
      .getByRole('button', { name: 'Project settings' })
      .locator('[data-icon="leaf"]')
      .waitFor();

    await openView(page, 'projects');
    const favourites = page.getByRole('region', { name: 'Favourites' });
    await favourites.getByRole('button', { name: 'Open Garden' }).waitFor();
    assert.deepEqual(
      errors.filter((e) => !e.startsWith('Failed to load resource')),
      [],
    );
    await page.close();
  });
});
