import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it, onTestFinished, vi } from 'vitest';
import { AppRootState } from '../../app/app-root.svelte';
import { createAppContext } from '../../app/create-app-context';
import TestHarness from '../../components/TestHarness.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import { todayClock } from '../../data/today-clock.svelte';
import DreamsView from './DreamsView.svelte';

async function setup() {
  const store = new BrowserStore('vantle-dreams-view-test');
  const root = new AppRootState(store, { report: () => undefined, url: 'http://x/' });
  await root.reload();
  await root.setSettings({ dreams: true });
  const ctx = createAppContext(root, todayClock, new ConfirmState(), new SvelteSet());
  render(TestHarness, { props: { ctx, view: DreamsView } });
  return { root };
}

const dreams = (root: AppRootState) => root.notes.filter((n) => n.kind === 'dream');

describe('Dreams page', () => {
  it('adds a dream with its trimmed title and opens its sheet', async () => {
    const { root } = await setup();
    expect(screen.getByText('Your vision board is empty')).toBeTruthy();
    await fireEvent.input(screen.getByRole('textbox', { name: 'New dream' }), {
      target: { value: '  Sail to Norway  ' },
    });
    await fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    const sheet = await screen.findByRole('dialog');
    expect(dreams(root).map((d) => d.title)).toEqual(['Sail to Norway']);
    expect(within(sheet).getByText('A picture makes a dream feel real')).toBeTruthy();
  });

  it('a title left empty is restored, a changed one is saved trimmed', async () => {
    const { root } = await setup();
    await root.change(() => root.store.notes!.add({ kind: 'dream', title: 'Run a marathon' }));
    await fireEvent.click(await screen.findByRole('button', { name: /Run a marathon/ }));
    const field = (await screen.findByRole('textbox', { name: 'Dream' })) as HTMLTextAreaElement;
    await fireEvent.focus(field);
    await fireEvent.input(field, { target: { value: '   ' } });
    await fireEvent.blur(field);
    expect(field.value).toBe('Run a marathon');
    await fireEvent.focus(field);
    await fireEvent.input(field, { target: { value: ' Run two marathons ' } });
    await fireEvent.keyDown(field, { key: 'Enter' });
    await fireEvent.blur(field);
    await waitFor(() => expect(dreams(root)[0]?.title).toBe('Run two marathons'));
  });

  it('marks a dream come true and back, and counts it on the board', async () => {
    // Reduced motion: the celebration draws on a canvas jsdom does not have.
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query.includes('reduce') }));
    onTestFinished(() => void vi.unstubAllGlobals());
    const { root } = await setup();
    await root.change(() => root.store.notes!.add({ kind: 'dream', title: 'A garden' }));
    await root.change(() => root.store.notes!.add({ kind: 'dream', title: 'A boat' }));
    await fireEvent.click(await screen.findByRole('button', { name: /A garden/ }));
    const sheet = await screen.findByRole('dialog');
    await fireEvent.click(within(sheet).getByRole('button', { name: 'It came true' }));
    await within(sheet).findByText(/^Came true on /);
    expect(screen.getByText('1 of 2 dreams came true')).toBeTruthy();
    // The board puts the dream that came true after the open one.
    const cards = within(screen.getByRole('list', { name: 'Dreams' })).getAllByRole('button');
    expect(cards.map((c) => c.textContent?.trim())).toEqual([
      expect.stringContaining('A boat'),
      expect.stringContaining('Came true'),
    ]);

    await fireEvent.click(within(sheet).getByRole('button', { name: 'Not yet' }));
    await within(sheet).findByText('Has it come true?');
    expect(dreams(root).find((d) => d.title === 'A garden')?.achievedOn).toBeNull();
  });

  it('archives a dream off the board and restores it', async () => {
    const { root } = await setup();
    await root.change(() => root.store.notes!.add({ kind: 'dream', title: 'Learn piano' }));
    await fireEvent.click(await screen.findByRole('button', { name: /Learn piano/ }));
    await fireEvent.click(
      within(await screen.findByRole('dialog')).getByRole('button', { name: 'Archive' }),
    );
    await screen.findByText('Archived · 1');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getByText('Your vision board is empty')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Restore' }));
    await waitFor(() => expect(dreams(root)[0]?.archived).toBe(false));
  });
});
