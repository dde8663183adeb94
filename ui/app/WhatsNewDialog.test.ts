import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import type { ReleaseFeed } from '../data/release-feed';
import WhatsNewDialog from './WhatsNewDialog.svelte';

const FEED: ReleaseFeed = {
  latest: { windows: '1.7.0' },
  downloads: {},
  releases: [
    {
      version: '1.7.0',
      date: '2026-03-02',
      title: 'Faster sync',
      features: [{ title: 'Sync', body: 'Changes reach your other devices sooner.' }],
      fixes: ['Reminders at midnight'],
    },
    { version: '1.6.2', date: '2026-02-01', title: 'Small fixes', features: [], fixes: [] },
    { version: '1.6.1', date: '', title: 'Older', features: [], fixes: [] },
  ],
};

afterEach(cleanup);

const versions = () =>
  screen.getAllByRole('article').map((a) => a.getAttribute('aria-label') ?? '');

describe('WhatsNewDialog', () => {
  it('opens before the feed has loaded and fills in when it arrives', async () => {
    const view = render(WhatsNewDialog, {
      props: {
        request: { title: 'What’s new' },
        feed: undefined,
        version: '1.6.2',
        onAllReleases: () => undefined,
      },
    });
    expect(await screen.findByText('Release notes can’t be loaded right now.')).toBeTruthy();
    await view.rerender({ feed: FEED });
    expect(versions()).toEqual(['Version 1.7.0', 'Version 1.6.2', 'Version 1.6.1']);
    expect(screen.queryByText('Release notes can’t be loaded right now.')).toBeNull();
    // The running version is marked; fixes come under their heading.
    const installed = screen.getByRole('article', { name: 'Version 1.6.2' });
    expect(installed.textContent).toContain('Installed');
    expect(screen.getByRole('article', { name: 'Version 1.7.0' }).textContent).not.toContain(
      'Installed',
    );
    expect(screen.getByText('Fixed')).toBeTruthy();
    expect(screen.getByText('Reminders at midnight').tagName).toBe('LI');
  });

  it('lists only the asked range under its title, and "All releases" and "Got it" act', async () => {
    let all = 0;
    render(WhatsNewDialog, {
      props: {
        request: { title: 'What’s new in Vantle 1.7.0', range: { after: '1.6.2', upTo: '1.7.0' } },
        feed: FEED,
        version: '1.6.2',
        onAllReleases: () => (all += 1),
      },
    });
    expect(await screen.findByRole('heading', { name: 'What’s new in Vantle 1.7.0' })).toBeTruthy();
    expect(versions()).toEqual(['Version 1.7.0']);
    await fireEvent.click(screen.getByRole('button', { name: 'All releases' }));
    expect(all).toBe(1);
    await fireEvent.click(screen.getByRole('button', { name: 'Got it' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});
