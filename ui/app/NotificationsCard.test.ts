import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import type { NotificationPermissions } from '../data/notices';
import type { PushEnv } from '../data/push';
import { PushSwitch } from '../data/push-switch.svelte';
import type { Settings } from '../data/settings';
import NotificationsCard from './NotificationsCard.svelte';

function setup(
  over: {
    settings?: Settings;
    email?: string;
    synced?: boolean;
    releases?: boolean;
    permissions?: NotificationPermissions;
    push?: PushSwitch;
  } = {},
) {
  const patches: Partial<Settings>[] = [];
  render(NotificationsCard, {
    props: {
      settings: {},
      email: undefined,
      synced: false,
      releases: false,
      permissions: undefined,
      ...over,
      onchange: (patch: Partial<Settings>) => void patches.push(patch),
    },
  });
  return { patches };
}

const rowLabels = () =>
  screen.getAllByRole('switch').map((s) => s.getAttribute('aria-label') ?? '');

describe('NotificationsCard', () => {
  it('turns desktop alerts off and on through `notify`', async () => {
    const { patches } = setup({ settings: { notify: true } });
    expect(screen.getByRole('heading', { name: 'Notifications' })).toBeTruthy();
    expect(
      screen.getByText('Reminders, mentions, assignments and comments on issues you watch.'),
    ).toBeTruthy();
    expect(
      screen.getByText(
        'Pop-up alerts when Vantle is in the background. In-app toasts always show.',
      ),
    ).toBeTruthy();
    const alerts = screen.getByRole('switch', { name: 'Desktop alerts' });
    expect(alerts.getAttribute('aria-checked')).toBe('true');
    await fireEvent.click(alerts);
    expect(patches).toEqual([{ notify: false }]);
  });

  it('offers "Allow in browser" while the permission is undecided and alerts are on; asking hides it', async () => {
    let answered: NotificationPermission = 'granted';
    const permissions = {
      permission: 'default' as NotificationPermission,
      requestPermission: async () => answered,
    };
    setup({ permissions });
    await fireEvent.click(screen.getByRole('button', { name: 'Allow in browser' }));
    await Promise.resolve();
    expect(screen.queryByRole('button', { name: 'Allow in browser' })).toBeNull();

    answered = 'denied';
    cleanup();
    setup({ permissions });
    await fireEvent.click(screen.getByRole('button', { name: 'Allow in browser' }));
    expect(await screen.findByText('Blocked in browser settings')).toBeTruthy();
  });

  it.each([
    ['alerts off', { notify: false }, 'default', null],
    ['granted', {}, 'granted', null],
    ['denied', {}, 'denied', 'Blocked in browser settings'],
  ] as const)('permission row: %s', (_, settings, permission, text) => {
    setup({
      settings,
      permissions: { permission, requestPermission: async () => permission },
    });
    expect(screen.queryByRole('button', { name: 'Allow in browser' })).toBeNull();
    expect(screen.queryByText('Blocked in browser settings')?.textContent ?? null).toBe(text);
  });

  it('shows "New versions" with release notices and "Email me" when synced with a known address', async () => {
    setup();
    expect(rowLabels()).toEqual(['Desktop alerts']);
    cleanup();
    setup({ synced: true });
    expect(rowLabels()).toEqual(['Desktop alerts']);
    cleanup();

    const { patches } = setup({
      settings: { emailNotify: false },
      releases: true,
      synced: true,
      email: 'sam@example.org',
    });
    expect(rowLabels()).toEqual(['Desktop alerts', 'New versions', 'Email me']);
    expect(
      screen.getByText('Tell me when a new version of Vantle comes out, with what’s new in it.'),
    ).toBeTruthy();
    expect(
      screen.getByText('Mentions, assignments, comments and reminders, sent to sam@example.org.'),
    ).toBeTruthy();
    expect(screen.getByRole('switch', { name: 'Email me' }).getAttribute('aria-checked')).toBe(
      'false',
    );
    await fireEvent.click(screen.getByRole('switch', { name: 'New versions' }));
    await fireEvent.click(screen.getByRole('switch', { name: 'Email me' }));
    expect(patches).toEqual([{ releaseNotify: false }, { emailNotify: true }]);
  });

  it('"Push to this device" shows only where push works, turns on through the switch and says so', async () => {
    // The browser's push manager is the platform edge here; the switch's rules run for real.
    let subscribed = false;
    const env: PushEnv = {
      permission: () => 'granted',
      requestPermission: async () => 'granted',
      pushManager: async () => ({
        getSubscription: async () =>
          subscribed ? { endpoint: 'e', toJSON: () => ({}), unsubscribe: async () => true } : null,
        subscribe: async () => {
          subscribed = true;
          return {
            endpoint: 'e',
            toJSON: () => ({ endpoint: 'e' }),
            unsubscribe: async () => true,
          };
        },
      }),
    };
    const told: string[] = [];
    const store = {
      pushKey: async () => 'AQ',
      pushSubscribe: async () => undefined,
      pushUnsubscribe: async () => undefined,
    };
    const push = new PushSwitch(env, store, (message) => void told.push(message));
    await push.refresh();
    setup({ push });
    expect(screen.getByText('Get reminders and mentions even when Vantle is closed.')).toBeTruthy();
    const row = screen.getByRole('switch', { name: 'Push to this device' });
    expect(row.getAttribute('aria-checked')).toBe('false');
    await fireEvent.click(row);
    await vi.waitFor(() => expect(told).toEqual(['Push notifications are on for this device']));
    expect(row.getAttribute('aria-checked')).toBe('true');
    cleanup();

    const denied = new PushSwitch({ ...env, permission: () => 'denied' }, store, () => undefined);
    await denied.refresh();
    setup({ push: denied });
    expect(screen.getByText('Notifications are blocked for this site')).toBeTruthy();
    cleanup();

    setup({ push: new PushSwitch(undefined, store, () => undefined) });
    expect(rowLabels()).not.toContain('Push to this device');
  });
});
