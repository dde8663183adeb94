import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it } from 'vitest';
import { AppRootState } from '../../app/app-root.svelte';
import { createAppContext } from '../../app/create-app-context';
import TestHarness from '../../components/TestHarness.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import { todayClock } from '../../data/today-clock.svelte';
import NotesView from './NotesView.svelte';

async function setup(notes: { title: string; body?: string }[]) {
  const store = new BrowserStore('vantle-notes-view-test');
  for (const note of notes) await store.notes.add({ kind: 'note', ...note });
  const root = new AppRootState(store, { report: () => undefined, url: 'http://x/' });
  await root.reload();
  await root.setSettings({ notes: true, richNotes: false });
  const ctx = createAppContext(root, todayClock, new ConfirmState(), new SvelteSet());
  render(TestHarness, { props: { ctx, view: NotesView } });
  return { store, root };
}

describe('Notes page', () => {
  it('archiving the only note closes it and offers the archive', async () => {
    const { root } = await setup([{ title: 'Plans', body: 'Ship it' }]);
    const open = await screen.findByRole('region', { name: 'Note' });
    expect((within(open).getByRole('textbox', { name: 'Title' }) as HTMLInputElement).value).toBe(
      'Plans',
    );
    await fireEvent.click(within(open).getByRole('button', { name: 'Archive' }));
    await screen.findByText('Pick a note, or start a new one.');
    expect(screen.getByText('Nothing here')).toBeTruthy();
    expect(root.notes[0]?.archived).toBe(true);

    await fireEvent.click(screen.getByRole('button', { name: 'Archived · 1' }));
    await screen.findByRole('button', { name: '← Back to notes' });
    const restored = await screen.findByRole('button', { name: 'Restore' });
    await fireEvent.click(restored);
    await waitFor(() => expect(root.notes[0]?.archived).toBe(false));
  });

  it('searches titles and text, and says when nothing matches', async () => {
    await setup([{ title: 'Groceries', body: '- [ ] **oat** milk' }, { title: 'Trip' }]);
    const list = await screen.findByRole('region', { name: 'Notes' });
    const search = within(list).getByRole('searchbox', { name: 'Search notes' });
    await fireEvent.input(search, { target: { value: 'OAT MILK' } });
    expect(
      within(list)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual([expect.stringContaining('Groceries')]);
    await fireEvent.input(search, { target: { value: 'zebra' } });
    expect(within(list).getByText('No notes match “zebra”')).toBeTruthy();
  });

  it('a new note opens with the search cleared and saves its trimmed title on leaving', async () => {
    const { root } = await setup([{ title: 'Old' }]);
    const list = await screen.findByRole('region', { name: 'Notes' });
    await fireEvent.input(within(list).getByRole('searchbox'), { target: { value: 'x' } });
    await fireEvent.click(screen.getByRole('button', { name: 'New note' }));
    await waitFor(() => expect(root.notes).toHaveLength(2));
    const title = (await waitFor(() => {
      const field = within(screen.getByRole('region', { name: 'Note' })).getByRole('textbox', {
        name: 'Title',
      }) as HTMLInputElement;
      expect(field.value).toBe('');
      return field;
    })) as HTMLInputElement;
    expect((within(list).getByRole('searchbox') as HTMLInputElement).value).toBe('');
    await fireEvent.input(title, { target: { value: '  Fresh  ' } });
    await fireEvent.blur(title);
    await waitFor(() => expect(root.notes.map((n) => n.title).sort()).toEqual(['Fresh', 'Old']));
  });
});
