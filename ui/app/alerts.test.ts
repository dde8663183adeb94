import { describe, expect, it } from 'vitest';
import { raiseAlert, raiseReleaseAlert, type AlertOutlets, type WebNotifications } from './alerts';

interface Shown {
  title: string;
  options: NotificationOptions | undefined;
  onclick: (() => void) | null;
  closed: boolean;
}

/** A browser notification service with a given permission that records what it shows. */
function webService(permission: NotificationPermission) {
  const shown: Shown[] = [];
  class Web {
    static permission = permission;
    static requestPermission = () => Promise.resolve(permission);
    onclick: (() => void) | null = null;
    constructor(title: string, options?: NotificationOptions) {
      const entry: Shown = { title, options, onclick: null, closed: false };
      shown.push(entry);
      Object.defineProperty(this, 'onclick', { set: (fn: () => void) => (entry.onclick = fn) });
      this.close = () => (entry.closed = true);
    }
    close: () => void;
  }
  return { Web: Web as unknown as WebNotifications, shown };
}

function outlets(
  over: Partial<Omit<AlertOutlets, 'notifyOn'>> & { hidden?: boolean; notifyOn?: boolean } = {},
) {
  const { hidden = false, notifyOn = true, ...rest } = over;
  const log: string[] = [];
  const toasts: { title: string; description?: string; action?: string; click?: () => void }[] = [];
  const out: AlertOutlets = {
    toast: (title, options) =>
      toasts.push({
        title,
        ...(options.description !== undefined ? { description: options.description } : {}),
        ...(options.action ? { action: options.action.label, click: options.action.onClick } : {}),
      }),
    openTask: (id) => log.push(`open ${id}`),
    notifyOn: () => notifyOn,
    pageHidden: () => hidden,
    focusWindow: () => log.push('focus'),
    ...rest,
  };
  return { out, log, toasts };
}

const reminder = { title: 'Reminder', body: 'Call the bank', taskId: 't1' };

describe('raiseAlert', () => {
  it('always shows a toast; its "Open" button opens the task', () => {
    const { out, log, toasts } = outlets();
    raiseAlert(reminder, out);
    raiseAlert({ title: 'Daily goal', body: '' }, out);
    expect(toasts.map(({ click: _, ...t }) => t)).toEqual([
      { title: 'Reminder', description: 'Call the bank', action: 'Open' },
      { title: 'Daily goal' },
    ]);
    toasts[0]!.click!();
    expect(log).toEqual(['open t1']);
  });

  it.each([
    ['the window in front', { hidden: false }, []],
    ['hidden', { hidden: true }, ['Reminder|Call the bank|t1']],
    ['hidden with desktop alerts off', { hidden: true, notifyOn: false }, []],
  ])('desktop host, %s', (_, state, expected) => {
    const notified: string[] = [];
    const { out, toasts } = outlets({
      ...state,
      notify: (title, body, taskId) => notified.push(`${title}|${body}|${taskId}`),
      // The desktop host's path wins over the page's service.
      web: webService('granted').Web,
    });
    raiseAlert(reminder, out);
    expect(notified).toEqual(expected);
    expect(toasts).toHaveLength(1);
  });

  it('in a browser: a granted service shows it with the icon and the task as tag; a click focuses, opens and closes', () => {
    const { Web, shown } = webService('granted');
    const { out, log } = outlets({ hidden: true, web: Web });
    raiseAlert(reminder, out);
    expect(shown).toHaveLength(1);
    expect(shown[0]!.title).toBe('Reminder');
    expect(shown[0]!.options).toEqual({
      body: 'Call the bank',
      icon: '/icons/icon-256.png',
      tag: 't1',
    });
    shown[0]!.onclick!();
    expect(log).toEqual(['focus', 'open t1']);
    expect(shown[0]!.closed).toBe(true);
  });

  it.each(['default', 'denied'] as const)(
    'in a browser: permission %s shows only the toast',
    (p) => {
      const { Web, shown } = webService(p);
      const { out, toasts } = outlets({ hidden: true, web: Web });
      raiseAlert(reminder, out);
      expect(shown).toEqual([]);
      expect(toasts).toHaveLength(1);
    },
  );

  it('in a browser that refuses page notifications, the toast still shows', () => {
    const Web = class {
      static permission = 'granted';
      constructor() {
        throw new TypeError('Illegal constructor');
      }
    } as unknown as WebNotifications;
    const { out, toasts } = outlets({ hidden: true, web: Web });
    expect(() => raiseAlert(reminder, out)).not.toThrow();
    expect(toasts).toHaveLength(1);
  });
});

describe('raiseReleaseAlert', () => {
  const release = () => {
    const clicks: string[] = [];
    return {
      clicks,
      alert: {
        version: '1.7.0',
        title: 'Vantle 1.7.0 is out',
        body: 'Faster sync',
        action: { label: 'Download', onClick: () => clicks.push('download') },
      },
    };
  };

  it('shows a long toast with the download button, and notifies even with the window in front', () => {
    const notified: string[] = [];
    const durations: (number | undefined)[] = [];
    const { alert, clicks } = release();
    const { out, toasts } = outlets({
      hidden: false,
      notify: (title, body) => notified.push(`${title}|${body}`),
    });
    const toast = out.toast;
    out.toast = (title, options) => {
      durations.push(options.duration);
      toast(title, options);
    };
    raiseReleaseAlert(alert, { ...out, openNotes: () => undefined });
    expect(toasts.map(({ click: _, ...t }) => t)).toEqual([
      { title: 'Vantle 1.7.0 is out', description: 'Faster sync', action: 'Download' },
    ]);
    expect(durations).toEqual([12_000]);
    toasts[0]!.click!();
    expect(clicks).toEqual(['download']);
    expect(notified).toEqual(['Vantle 1.7.0 is out|Faster sync']);
  });

  it('in a browser: tags the notification by version; a click focuses, opens the notes and closes', () => {
    const { Web, shown } = webService('granted');
    const { out, log } = outlets({ web: Web });
    raiseReleaseAlert(release().alert, { ...out, openNotes: () => log.push('notes') });
    expect(shown.map((s) => s.options)).toEqual([
      { body: 'Faster sync', icon: '/icons/icon-256.png', tag: 'vantle-release-1.7.0' },
    ]);
    shown[0]!.onclick!();
    expect(log).toEqual(['focus', 'notes']);
    expect(shown[0]!.closed).toBe(true);
  });

  it('with desktop alerts off only the toast shows', () => {
    const { Web, shown } = webService('granted');
    const notified: string[] = [];
    const { out, toasts } = outlets({
      notifyOn: false,
      web: Web,
      notify: (title) => notified.push(title),
    });
    raiseReleaseAlert(release().alert, { ...out, openNotes: () => undefined });
    expect(toasts).toHaveLength(1);
    expect(shown).toEqual([]);
    expect(notified).toEqual([]);
  });
});
