import { describe, expect, it } from 'vitest';
import { hostBridge, type DesktopHost } from './host';
import { desktopNotices, type NotificationPermissions } from './notices';

function setup(
  permissions: NotificationPermissions | undefined,
  invoke: DesktopHost['invoke'] = async () => null,
) {
  const calls: [string, object][] = [];
  const raw: DesktopHost = {
    invoke: (cmd, args) => {
      calls.push([cmd, args]);
      return invoke(cmd, args);
    },
    listen: () => () => undefined,
  };
  return { notices: desktopNotices(hostBridge(raw), permissions), calls };
}

function permissions(initial: NotificationPermission, answer: NotificationPermission) {
  const asked: string[] = [];
  return {
    asked,
    source: {
      permission: initial,
      requestPermission: async () => {
        asked.push('asked');
        return answer;
      },
    },
  };
}

const shown = { title: 'Reminder', body: 'Call the bank', taskId: 't1' };

describe('desktopNotices', () => {
  it.each([
    ['granted', 'granted', 'granted', [], true],
    ['denied', 'denied', 'granted', [], false],
    ['default, then allowed', 'default', 'granted', ['asked'], true],
    ['default, then refused', 'default', 'denied', ['asked'], false],
  ] as const)('permission %s', async (_, initial, answer, asked, sent) => {
    const p = permissions(initial, answer);
    const { notices, calls } = setup(p.source);
    await notices.notify('Reminder', 'Call the bank', 't1');
    expect(p.asked).toEqual(asked);
    expect(calls).toEqual(sent ? [['notification_show', shown]] : []);
  });

  it('shows through the host when the page has no notification service', async () => {
    const { notices, calls } = setup(undefined);
    await notices.notify('Daily goal', 'Stretch');
    expect(calls).toEqual([['notification_show', { title: 'Daily goal', body: 'Stretch' }]]);
  });

  it('counts the due tasks in the text, and says nothing for none', async () => {
    const { notices, calls } = setup(permissions('granted', 'granted').source);
    for (const n of [0, 1, 3]) await notices.notifyDue(n);
    expect(calls).toEqual([
      ['notification_show', { title: 'Vantle', body: '1 task due today or overdue' }],
      ['notification_show', { title: 'Vantle', body: '3 tasks due today or overdue' }],
    ]);
  });

  it('drops a notification the service cannot show, quietly', async () => {
    const { notices } = setup(undefined, () =>
      Promise.reject(new Error('the notification service did not answer')),
    );
    await expect(notices.notify('Reminder', 'x')).resolves.toBeUndefined();
  });
});
