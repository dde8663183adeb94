import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { BrowserStore } from '../data/browser-store';
import { sample } from '../data/import/samples';
import type { NewTask } from '../data/records';
import type { ClientStore } from '../data/store';
import ImportCard from './ImportCard.svelte';

const KEY = 'vantle-import-card-test';

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

function setup(store: ClientStore = new BrowserStore(KEY)) {
  const imported: string[] = [];
  let stopped = 0;
  render(ImportCard, {
    props: {
      store,
      onimported: (summary: string) => void imported.push(summary),
      onstopped: () => void (stopped += 1),
    },
  });
  return { imported, stopped: () => stopped };
}

/** Picks files in the hidden picker as the person would through the dialog. */
async function pick(...names: string[]) {
  const input = screen.getByLabelText('Todoist export files') as HTMLInputElement;
  const files = names.map((name) => new File([sample(name).text], name));
  Object.defineProperty(input, 'files', { value: files, configurable: true });
  await fireEvent.change(input);
}

const userProjects = async (store: ClientStore) =>
  (await store.listProjects()).filter((p) => !p.isInbox);

describe('ImportCard', () => {
  it('shows a preview of the picked files and imports it into the store', async () => {
    const store = new BrowserStore(KEY);
    const { imported } = setup(store);
    expect(screen.getByRole('heading', { name: 'Import from Todoist' })).toBeTruthy();
    const hints = screen
      .getAllByRole('listitem')
      .map((li) => li.textContent?.replace(/\s+/g, ' ').trim());
    expect(hints).toEqual([
      'In Todoist, open a project, choose ⋯ → Export as a template → Export as CSV (or download a JSON backup).',
      'Pick one or more of those files here. Nothing is created until you confirm.',
    ]);
    const input = screen.getByLabelText('Todoist export files') as HTMLInputElement;
    expect(input.accept).toBe('.csv,.json,text/csv,application/json');
    expect(input.multiple).toBe(true);

    await pick('work_stuff-2024.csv', 'backup.json');
    const preview = await waitFor(() => document.querySelector('[data-import-preview]')!);
    expect(preview.querySelector('p')!.textContent!.replace(/\s+/g, ' ').trim()).toBe(
      '17 tasks in 5 projects, 3 sections',
    );
    const chips = screen.getByRole('list', { name: 'Projects to import' });
    expect([...chips.querySelectorAll('li')].map((li) => li.textContent?.trim())).toEqual([
      'work stuff 2024',
      'Inbox (Todoist)',
      'Garden',
      'Someday',
      'Imported',
    ]);
    expect(screen.queryByRole('button', { name: 'Choose CSV or JSON files' })).toBeNull();
    const completed = screen.getByRole('switch', { name: 'Include completed tasks' });
    expect(completed.getAttribute('aria-checked')).toBe('false');
    expect(await store.listTasks()).toEqual([]);

    await fireEvent.click(screen.getByRole('button', { name: 'Import' }));
    await screen.findByText('Imported 15 tasks into 5 projects.');
    expect(imported).toEqual(['Imported 15 tasks into 5 projects']);
    expect(document.querySelector('[data-import-preview]')).toBeNull();
    expect(await store.listTasks()).toHaveLength(15);
    expect(await userProjects(store)).toHaveLength(5);
    screen.getByRole('button', { name: 'Choose CSV or JSON files' });
  });

  it.each<[string, string]>([
    ['empty.csv', 'The file is empty'],
    [
      'not-an-export.csv',
      'This does not look like a Todoist CSV export (no TYPE and CONTENT columns)',
    ],
    ['broken.json', 'The file is not valid JSON'],
    ['nothing.json', 'No Todoist projects or tasks found in this file'],
  ])('shows the message for %s, drops the preview and creates nothing', async (name, message) => {
    const store = new BrowserStore(KEY);
    setup(store);
    await pick('backup.json');
    await waitFor(() => expect(document.querySelector('[data-import-preview]')).not.toBeNull());
    // Cancel, then the bad file (with a good one beside it).
    await fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await pick('backup.json', name);
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(document.querySelector('[data-import-preview]')).toBeNull();
    expect(await userProjects(store)).toEqual([]);
    expect(await store.listTasks()).toEqual([]);
  });

  it('after a stop keeps the preview, and importing again goes on without making anything twice', async () => {
    const inner = new BrowserStore(KEY);
    let calls = 0;
    const store: ClientStore = Object.assign(Object.create(inner) as ClientStore, {
      addTask: (input: NewTask) =>
        ++calls === 3 ? Promise.reject(new Error('disk full')) : inner.addTask(input),
    });
    const { imported, stopped } = setup(store);
    await pick('Home-errands.csv');
    await fireEvent.click(await screen.findByRole('button', { name: 'Import' }));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Import stopped: disk full. Anything already imported stays.',
    );
    expect(stopped()).toBe(1);
    expect((await inner.listTasks()).map((t) => t.title)).toEqual(['Orphan sub-task', 'Groceries']);

    await fireEvent.click(screen.getByRole('button', { name: 'Import' }));
    await screen.findByText('Imported 6 tasks into 1 project.');
    expect(imported).toEqual(['Imported 6 tasks into 1 project']);
    const titles = (await inner.listTasks()).map((t) => t.title);
    expect(titles.sort()).toEqual(
      ['Bread', 'Groceries', 'Laundry', 'Milk', 'Orphan sub-task', 'Trailing'].sort(),
    );
    expect(await userProjects(inner)).toHaveLength(1);
  });
});
