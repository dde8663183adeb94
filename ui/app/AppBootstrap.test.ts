import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import AppBootstrap from './AppBootstrap.svelte';
import { overlays, pages } from './lazy-parts';
import type { DesktopHost } from '../data/host';
import { addDays, todayKey } from '../data/model/dates';
import { makeTask } from '../data/model/test-records';

const props = { chrome: 'windows', client: 'windows', version: __VANTLE_VERSION__ };

afterEach(() => {
  delete window.__VANTLE_HOST__;
});

// The settings page and the task panel arrive in chunks of their own; the app fetches them in
// idle time after the start, and so do the tests, before any test waits on them.
beforeAll(async () => {
  await Promise.all([pages.settings.load(), overlays.taskDetail.load()]);
}, 60_000);

/**
 * What an empty core answers: an empty goal book for the goals, an empty list for the rest;
 * the window already allows the build's server.
 */
const emptyAnswer = (cmd: string) =>
  cmd === 'server_address_set'
    ? true
    : cmd === 'list_goals'
      ? { goals: [], checks: [] }
      : cmd.startsWith('list_')
        ? []
        : null;

describe('AppBootstrap', () => {
  it('opens on the browser store with the Inbox and no window buttons', async () => {
    render(AppBootstrap, { props });
    const views = await screen.findByRole('navigation', { name: 'Views' });
    expect(await within(views).findByText('Inbox')).toBeTruthy();
    expect(screen.queryByRole('group', { name: 'Window' })).toBeNull();
    // The browser store writes in idle time; its first write lands soon after the start.
    await vi.waitFor(() =>
      expect(JSON.parse(localStorage.getItem('vantle-desktop-dev') ?? '{}').projects?.[0]?.id).toBe(
        'inbox',
      ),
    );
  });

  it('uses the native store and the window commands when the host is present', async () => {
    const calls: string[] = [];
    const host: DesktopHost = {
      invoke: vi.fn(async (cmd: string) => {
        calls.push(cmd);
        if (cmd === 'list_projects')
          return [{ id: 'inbox', name: 'Inbox', color: '#9aa3a8', isInbox: true }];
        return emptyAnswer(cmd);
      }),
      listen: vi.fn(() => () => undefined),
    };
    window.__VANTLE_HOST__ = Object.freeze(host);
    render(AppBootstrap, { props });
    await vi.waitFor(() => {
      expect(calls).toEqual(
        expect.arrayContaining(['list_tasks', 'list_projects', 'list_sections']),
      );
      expect(host.listen).toHaveBeenCalledWith('quick-add', expect.any(Function));
    });
    // Settings live only in local storage with the host.
    expect(localStorage.getItem('vantle-desktop-dev')).toBeNull();

    const controls = within(await screen.findByRole('group', { name: 'Window' }));
    controls.getByRole('button', { name: 'Minimise' }).click();
    controls.getByRole('button', { name: 'Maximise' }).click();
    controls.getByRole('button', { name: 'Close' }).click();
    expect(calls.slice(-3)).toEqual(['window_minimize', 'window_toggle_maximize', 'window_hide']);
  });

  it.each([
    ['announces the tasks due once at start', {}, [['Vantle', '2 tasks due today or overdue']]],
    ['announces nothing at start with desktop alerts off', { notify: false }, []],
  ])(
    'with the host: %s, and opens the task an "open-task" event names',
    async (_, settings, announced) => {
      localStorage.setItem('vantle-settings', JSON.stringify(settings));
      const today = todayKey();
      const tasks = [
        makeTask({ id: 'rent', title: 'Pay rent', dueDate: today }),
        makeTask({ id: 'late', title: 'Call the bank', dueDate: addDays(today, -1) }),
        makeTask({ id: 'later', title: 'Plan trip', dueDate: addDays(today, 2) }),
      ];
      const shown: [string, string][] = [];
      const handlers = new Map<string, (payload: unknown) => void>();
      window.__VANTLE_HOST__ = {
        invoke: async (cmd: string, args: object) => {
          if (cmd === 'notification_show') {
            const { title, body } = args as { title: string; body: string };
            shown.push([title, body]);
          }
          return cmd === 'list_tasks' ? tasks : emptyAnswer(cmd);
        },
        listen: (event, handler) => {
          handlers.set(event, handler);
          return () => handlers.delete(event);
        },
      };
      render(AppBootstrap, { props });
      await vi.waitFor(() => expect(handlers.has('open-task')).toBe(true));
      await vi.waitFor(() => expect(screen.getAllByText('Pay rent').length).toBeGreaterThan(0));
      await new Promise((r) => setTimeout(r, 50));
      expect(shown).toEqual(announced);

      handlers.get('open-task')!({ taskId: 'later' });
      const title = await screen.findByRole('textbox', { name: 'Task title' });
      expect((title as HTMLTextAreaElement).value).toBe('Plan trip');
    },
  );

  it('moves the window from the bar and maximises on a double click, not from controls', async () => {
    const calls: string[] = [];
    window.__VANTLE_HOST__ = {
      invoke: async (cmd: string) => {
        calls.push(cmd);
        return emptyAnswer(cmd);
      },
      listen: () => () => undefined,
    };
    render(AppBootstrap, { props });
    // The header is the bar that moves the window.
    const bar = document.querySelector('header')!;
    await fireEvent.mouseDown(bar, { button: 0, detail: 1 });
    await fireEvent.mouseDown(bar, { button: 0, detail: 2 });
    await fireEvent.mouseDown(within(bar).getByRole('button', { name: 'New task' }), {
      detail: 1,
    });
    await fireEvent.mouseDown(bar, { button: 2, detail: 1 });
    expect(calls.filter((c) => c.startsWith('window_'))).toEqual([
      'window_start_drag',
      'window_toggle_maximize',
    ]);
    expect(screen.getByRole('button', { name: 'Restore' })).toBeTruthy();
  });

  it('opens links to other sites through the host, leaving others alone', async () => {
    const opened: unknown[] = [];
    window.__VANTLE_HOST__ = {
      invoke: async (cmd: string, args: object) => {
        if (cmd === 'open_url') opened.push(args);
        return emptyAnswer(cmd);
      },
      listen: () => () => undefined,
    };
    render(AppBootstrap, { props });
    const link = (href: string) => {
      const a = document.createElement('a');
      a.href = href;
      a.textContent = href;
      document.body.appendChild(a);
      return a;
    };
    const handled = link('https://example.org/elsewhere');
    window.addEventListener('click', (e) => e.preventDefault(), { capture: true, once: true });
    // Already handled by the page: not routed.
    handled.click();
    link('https://example.org/docs').click();
    link('mailto:help@example.org').click();
    // The page keeps no list of schemes: the host's policy decides what opens.
    link('ftp://example.org/file').click();
    const own = link(`${location.origin}/?view=settings`);
    own.addEventListener('click', (e) => e.preventDefault());
    own.click();
    expect(opened).toEqual([
      { url: 'https://example.org/docs' },
      { url: 'mailto:help@example.org' },
      { url: 'ftp://example.org/file' },
    ]);
  });

  it('sends the help buttons to the support page in the system browser', async () => {
    const opened: unknown[] = [];
    window.__VANTLE_HOST__ = {
      invoke: async (cmd: string, args: object) => {
        if (cmd === 'open_url') opened.push(args);
        return emptyAnswer(cmd);
      },
      listen: () => () => undefined,
    };
    window.history.replaceState(null, '', '/?view=settings');
    render(AppBootstrap, { props });
    (await screen.findByRole('button', { name: 'Report a bug' })).click();
    screen.getByRole('button', { name: 'Suggest a feature' }).click();
    window.history.replaceState(null, '', '/');
    expect(opened).toEqual([
      { url: 'https://vantle.app/support?kind=bug' },
      { url: 'https://vantle.app/support?kind=idea' },
    ]);
  });

  it('shows "Saved on this device." on the settings view in local mode', async () => {
    window.history.replaceState(null, '', '/?view=settings');
    render(AppBootstrap, { props });
    expect(await screen.findByText('Saved on this device.')).toBeTruthy();
    window.history.replaceState(null, '', '/');
  });
});
