// System notifications in the desktop window: shown by the host's notification
// service once the permission step allows it. A refused permission or a failing
// service drops the notification without a word; the in-app toast still shows.
import type { Host } from './host';

/** What the permission step needs of the page's notification service. */
export interface NotificationPermissions {
  readonly permission: NotificationPermission;
  requestPermission(): Promise<NotificationPermission>;
}

export interface DesktopNotices {
  /** A click on the notification shows the window and opens the task, when one is given. */
  notify(title: string, body: string, taskId?: string): Promise<void>;
  /** Nothing for 0; otherwise one notification with the count. */
  notifyDue(count: number): Promise<void>;
}

export function dueText(count: number): string {
  return `${count} task${count === 1 ? '' : 's'} due today or overdue`;
}

function pageNotifications(): NotificationPermissions | undefined {
  return typeof Notification === 'undefined' ? undefined : Notification;
}

export function desktopNotices(
  host: Host,
  permissions: NotificationPermissions | undefined = pageNotifications(),
): DesktopNotices {
  async function granted(): Promise<boolean> {
    const current = permissions?.permission;
    if (current === 'granted') return true;
    if (current === 'denied') return false;
    // Without a page service the host shows notifications without asking.
    if (!permissions) return true;
    try {
      return (await permissions.requestPermission()) === 'granted';
    } catch {
      return false;
    }
  }

  async function notify(title: string, body: string, taskId?: string): Promise<void> {
    if (!(await granted())) return;
    await host
      .invoke('notification_show', taskId ? { title, body, taskId } : { title, body })
      .catch(() => undefined);
  }

  return {
    notify,
    notifyDue: async (count) => {
      if (count > 0) await notify('Vantle', dueText(count));
    },
  };
}
