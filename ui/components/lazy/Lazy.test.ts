import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { lazyModule } from './lazy-module';
import LazyHarness from './LazyHarness.svelte';

/** A module whose chunk fails `failures` times before it arrives. */
function flakyModule(failures: number) {
  let left = failures;
  const fetchChunk = vi.fn(async () => {
    if (left-- > 0) throw new Error('Failed to fetch dynamically imported module');
    return { default: 'Stats page' };
  });
  return { module: lazyModule('the statistics', fetchChunk), fetchChunk };
}

describe('Lazy', () => {
  it('shows a module already fetched at once, with no loading state', async () => {
    const { module } = flakyModule(0);
    await module.load();
    render(LazyHarness, { props: { module, report: vi.fn() } });
    expect(screen.getByText('Stats page')).toBeTruthy();
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('shows a page loading, then the page', async () => {
    const { module } = flakyModule(0);
    render(LazyHarness, { props: { module, report: vi.fn() } });
    expect(screen.getByRole('status').textContent).toContain('Loading the statistics…');
    expect(await screen.findByText('Stats page')).toBeTruthy();
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('reports a page that fails and shows it after "Try again"', async () => {
    const { module, fetchChunk } = flakyModule(1);
    const report = vi.fn();
    render(LazyHarness, { props: { module, report } });
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain('Couldn’t load the statistics.');
    expect(report.mock.calls).toEqual([
      ['Couldn’t load the statistics: Failed to fetch dynamically imported module'],
    ]);
    screen.getByRole('button', { name: 'Try again' }).click();
    expect(await screen.findByText('Stats page')).toBeTruthy();
    expect(fetchChunk).toHaveBeenCalledTimes(2);
    expect(report).toHaveBeenCalledTimes(1);
  });

  it('fetches an overlay only once it is wanted; a failure closes it and the next opening tries again', async () => {
    const { module, fetchChunk } = flakyModule(1);
    const report = vi.fn();
    const onfail = vi.fn();
    const shown = render(LazyHarness, {
      props: { module, report, onfail, kind: 'overlay', when: false },
    });
    await new Promise((r) => setTimeout(r, 0));
    expect(fetchChunk).not.toHaveBeenCalled();

    await shown.rerender({ when: true });
    await vi.waitFor(() => expect(onfail).toHaveBeenCalledTimes(1));
    expect(report).toHaveBeenCalledTimes(1);
    // An overlay has no page to hold the error: the report is all that shows.
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();

    await shown.rerender({ when: false });
    await shown.rerender({ when: true });
    expect(await screen.findByText('Stats page')).toBeTruthy();
    // Once here it stays, closed or open, so the overlay runs its own transitions.
    await shown.rerender({ when: false });
    expect(screen.getByText('Stats page')).toBeTruthy();
    expect(fetchChunk).toHaveBeenCalledTimes(2);
  });
});
