import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it } from 'vitest';
import { AppRootState } from '../../app/app-root.svelte';
import { createAppContext } from '../../app/create-app-context';
import TestHarness from '../../components/TestHarness.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import type { SiteFeatures } from '../../data/store';
import { todayClock } from '../../data/today-clock.svelte';
import GrowthPagesCard from './GrowthPagesCard.svelte';

async function setup(features: SiteFeatures = {}) {
  const store = new BrowserStore('vantle-growth-card-test');
  const root = new AppRootState(store, { report: () => undefined, url: 'http://x/' });
  await root.reload();
  root.site = { features };
  const ctx = createAppContext(root, todayClock, new ConfirmState(), new SvelteSet());
  render(TestHarness, { props: { ctx, view: GrowthPagesCard } });
  return { root };
}

const switchNamed = (name: string) => screen.getByRole('switch', { name });

describe('growth pages settings card', () => {
  it('turns pages on and shows the block editor switch only with notes on', async () => {
    const { root } = await setup();
    expect(screen.queryByRole('switch', { name: 'Write notes in blocks' })).toBeNull();
    await fireEvent.click(switchNamed('Notes'));
    await fireEvent.click(switchNamed('Dreams & vision board'));
    await waitFor(() => expect(root.settings).toMatchObject({ notes: true, dreams: true }));
    expect(switchNamed('Write notes in blocks').getAttribute('aria-checked')).toBe('true');
  });

  it('turning the practice on seeds the affirmations once and shows its settings', async () => {
    const { root } = await setup();
    await fireEvent.click(switchNamed('Law of attraction'));
    await waitFor(() => expect(root.notes.filter((n) => n.kind === 'affirmation')).toHaveLength(7));
    expect(root.settings.loa).toMatchObject({ on: true });
    await fireEvent.click(await screen.findByRole('button', { name: 'More lines' }));
    await waitFor(() => expect(screen.getByText('4 lines')).toBeTruthy());

    await fireEvent.click(switchNamed('Law of attraction'));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'More lines' })).toBeNull());
    await fireEvent.click(switchNamed('Law of attraction'));
    await screen.findByRole('button', { name: 'More lines' });
    expect(root.notes.filter((n) => n.kind === 'affirmation')).toHaveLength(7);
    expect(root.settings.loa).toMatchObject({ on: true, gratitudeLines: 4 });
  });

  it('leaves out the switches of pages the site turned off, and itself when all are off', async () => {
    await setup({ dreams: false, lists: false });
    expect(switchNamed('Notes')).toBeTruthy();
    expect(screen.queryByRole('switch', { name: 'Dreams & vision board' })).toBeNull();
    expect(screen.queryByRole('switch', { name: 'Law of attraction' })).toBeNull();
    expect(screen.queryByRole('switch', { name: 'Lists' })).toBeNull();
  });

  it('is absent when the site turned off every page', async () => {
    await setup({ notes: false, dreams: false, lists: false });
    expect(screen.queryByText('Notes, dreams, lists & law of attraction')).toBeNull();
  });
});
