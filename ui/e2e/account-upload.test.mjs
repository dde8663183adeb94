// The one-time upload of this browser's tasks into a new account, in Debian's Chromium with
// the window's policy against the real `vantle-server`: each record arrives once with its
// project, section, parent, date, priority and label, and a picture in a description is
// uploaded to the server in place of its inline data.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useAccountApp } from './account-app.mjs';
import { vantleServer } from './account-server.mjs';
import { INBOX, seedStore, taskRecord } from './fixtures.mjs';

const PASSWORD = 'correct horse battery';
const EMAIL = `upload-${process.pid}@example.com`;
const PIXEL =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

describe('uploading local tasks', { skip: vantleServer ? false : 'no vantle-server built' }, () => {
  const account = useAccountApp();
  const { app } = account;

  it('copies each task once with its place and fields, and its pictures to the server', async () => {
    const { page, errors } = await app.freshPage();
    const garden = { id: 'p-garden', name: 'Garden', color: '#22c55e', isInbox: false };
    await seedStore(page, {
      projects: [INBOX, garden],
      sections: [{ id: 's-beds', projectId: 'p-garden', name: 'Beds', order: 0 }],
      tasks: [
        taskRecord({
          id: 't-tulips',
          title: 'Plant the tulips',
          projectId: 'p-garden',
          sectionId: 's-beds',
        }),
        taskRecord({
          id: 't-bulbs',
          title: 'Buy bulbs',
          projectId: 'p-garden',
          parentId: 't-tulips',
        }),
        taskRecord({
          id: 't-taxes',
          title: 'File the taxes',
          dueDate: '2027-04-15',
          priority: 1,
          labels: ['money'],
          description: `Forms first.\n![receipt [scan]](data:image/png;base64,${PIXEL})\nThen the rest.`,
        }),
      ],
    });
    await page.reload();

    await account.signUp(page, EMAIL, PASSWORD);
    await page.getByRole('heading', { name: 'Bring your tasks along?' }).waitFor();
    await page.getByRole('button', { name: 'Upload 3 tasks' }).click();
    await page.getByRole('heading', { name: 'Uploaded 3 tasks' }).waitFor();
    await page.locator('[data-mode="account"]').waitFor();
    await page.getByRole('button', { name: /^Synced\. Sync now$/ }).waitFor();

    const { accessToken } = await page.evaluate(() =>
      JSON.parse(localStorage.getItem('vantle-session') ?? 'null'),
    );
    const [tasks, projects, sections] = await Promise.all(
      ['/tasks', '/projects', '/sections'].map((p) => account.server.get(p, accessToken)),
    );
    /** @param {any[]} list @param {string} key @param {string} value */
    const once = (list, key, value) => {
      const found = list.filter((x) => x[key] === value);
      assert.equal(found.length, 1, `${value} once in ${JSON.stringify(list.map((x) => x[key]))}`);
      return found[0];
    };
    const project = once(projects, 'name', 'Garden');
    const section = once(sections, 'name', 'Beds');
    assert.equal(section.projectId, project.id);
    assert.equal(tasks.length, 3);
    const parent = once(tasks, 'title', 'Plant the tulips');
    assert.deepEqual(
      [parent.projectId, parent.sectionId, parent.parentId],
      [project.id, section.id, null],
    );
    const child = once(tasks, 'title', 'Buy bulbs');
    assert.deepEqual([child.projectId, child.parentId], [project.id, parent.id]);
    const dated = once(tasks, 'title', 'File the taxes');
    const inbox = projects.find((/** @type {{ isInbox: boolean }} */ p) => p.isInbox);
    assert.deepEqual(
      [dated.projectId, dated.dueDate, dated.priority, dated.labels],
      [inbox.id, '2027-04-15', 1, ['money']],
    );
    const picture =
      /^Forms first\.\n!\[receipt scan\]\((\S*\/v1\/images\/[0-9a-f-]{36})\)\nThen the rest\.$/.exec(
        dated.description,
      );
    assert.ok(picture, `the picture uploaded in ${JSON.stringify(dated.description)}`);
    const image = await fetch(new URL(/** @type {string} */ (picture[1]), account.server.url));
    assert.ok(Buffer.from(await image.arrayBuffer()).equals(Buffer.from(PIXEL, 'base64')));
    assert.deepEqual(errors, []);
  });
});
