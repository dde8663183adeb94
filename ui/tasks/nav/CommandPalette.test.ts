import { fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it } from 'vitest';
import { createAppContext } from '../../app/create-app-context';
import { AppRootState } from '../../app/app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import type { Platform } from '../../data/platform';
import { TodayClock } from '../../data/today-clock.svelte';
import { UiState } from '../../data/ui-state.svelte';
import NavHarness from './NavHarness.svelte';

const platform: Platform = {
  chrome: 'windows',
  desktop: false,
  windowControls: {
    minimize: () => undefined,
    toggleMaximize: () => undefined,
    close: () => undefined,
    startDrag: () => undefined,
  },
  onQuickAdd: () => () => undefined,
};

describe('command palette', () => {
  it('takes the letters typed between Ctrl K and its field getting the focus', async () => {
    const root = new AppRootState(new BrowserStore(`vantle-palette-test`), {
      report: () => undefined,
      url: 'http://127.0.0.1/',
    });
    const ui = new UiState();
    const ctx = createAppContext(
      root,
      new TodayClock(),
      new ConfirmState(),
      new SvelteSet(),
      {},
      ui,
    );
    await root.reload();
    render(NavHarness, { props: { ctx, platform, keys: true } });

    // The keys come one after another, before the page has drawn the palette.
    const press = (key: string, ctrlKey = false) =>
      document.body.dispatchEvent(
        new KeyboardEvent('keydown', { key, ctrlKey, bubbles: true, cancelable: true }),
      );
    press('k', true);
    press('g');
    press('o');
    flushSync();
    expect(ui.paletteOpen).toBe(true);
    const field = await screen.findByRole('combobox');
    expect((field as HTMLInputElement).value).toBe('go');
    // Drawn but not focused yet: the next letter still counts and brings the focus along.
    press(' ');
    flushSync();
    expect((field as HTMLInputElement).value).toBe('go ');
    expect(document.activeElement).toBe(field);
    await fireEvent.keyDown(field, { key: 'k', ctrlKey: true });
    expect(ui.paletteOpen).toBe(false);
  });
});
