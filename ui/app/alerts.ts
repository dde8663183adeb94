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
    options: {
      description?: string;
      duration?: number;
      action?: { label: string; onClick: () => void };
    },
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

/** A web notification (a plain browser's); a click focuses the window, acts and closes it. */
function showWeb(
  out: Pick<AlertOutlets, 'web' | 'focusWindow'>,
  title: string,
  options: { body: string; tag?: string | undefined },
  onClick: () => void,
): void {
  const Web = out.web;
  if (!Web || Web.permission !== 'granted') return;
  try {
    const shown = new Web(title, {
      body: options.body,
      icon: WEB_NOTIFICATION_ICON,
      ...(options.tag ? { tag: options.tag } : {}),
    });
    shown.onclick = () => {
      out.focusWindow();
      onClick();
      shown.close();
    };
  } catch {
    // Some browsers allow notifications only from a service worker; the toast has shown.
  }
}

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
  showWeb(out, title, { body, tag: taskId }, () => {
    if (taskId) out.openTask(taskId);
  });
}

export interface ReleaseAlert {
  version: string;
  title: string;
  body: string;
  /** The toast's button: the download. */
  action: { label: string; onClick: () => void };
}

/**
 * A new version: a longer toast with the download button, and a system notification
 * whether or not the page is in front (unless the settings turned them off); a click on
 * the browser's one opens the release notes.
 */
export function raiseReleaseAlert(
  alert: ReleaseAlert,
  out: Omit<AlertOutlets, 'openTask' | 'pageHidden'> & { openNotes(): void },
): void {
  const { title, body, version } = alert;
  out.toast(title, { description: body, duration: 12_000, action: alert.action });
  if (!out.notifyOn()) return;
  if (out.notify) {
    out.notify(title, body);
    return;
  }
  showWeb(out, title, { body, tag: `vantle-release-${version}` }, out.openNotes);
}
