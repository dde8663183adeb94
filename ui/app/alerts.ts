// The one routine every reminder goes through: a toast always, and a system
// notification as well while the page is hidden and the settings allow it.
import type { NotificationPermissions } from '../data/notices';

export interface Alert {
  title: string;
  body: string;
  taskId?: string | undefined;
}

/** The page's notification service as the alert uses it (a plain browser's). */
export interface WebNotifications extends NotificationPermissions {
  new (title: string, options?: NotificationOptions): Notification;
}

export interface AlertOutlets {
  toast(
    title: string,
    options: { description?: string; action?: { label: string; onClick: () => void } },
  ): void;
  openTask(id: string): void;
  /** The settings' `notify`: system notifications unless it is false. */
  notifyOn(): boolean;
  pageHidden(): boolean;
  /** The desktop host's notification; absent in a plain browser. */
  notify?: ((title: string, body: string, taskId?: string) => void) | undefined;
  web?: WebNotifications | undefined;
  focusWindow(): void;
}

export const WEB_NOTIFICATION_ICON = '/icons/icon-256.png';

export function raiseAlert(alert: Alert, out: AlertOutlets): void {
  const { title, body, taskId } = alert;
  out.toast(title, {
    ...(body ? { description: body } : {}),
    ...(taskId ? { action: { label: 'Open', onClick: () => out.openTask(taskId) } } : {}),
  });
  if (!out.notifyOn() || !out.pageHidden()) return;
  if (out.notify) {
    out.notify(title, body, taskId);
    return;
  }
  const Web = out.web;
  if (!Web || Web.permission !== 'granted') return;
  try {
    const shown = new Web(title, {
      body,
      icon: WEB_NOTIFICATION_ICON,
      ...(taskId ? { tag: taskId } : {}),
    });
    shown.onclick = () => {
      out.focusWindow();
      if (taskId) out.openTask(taskId);
      shown.close();
    };
  } catch {
    // Some browsers allow notifications only from a service worker; the toast has shown.
  }
}
