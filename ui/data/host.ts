// The desktop host announces itself with one frozen global marker object. Its
// presence is the only sign that the interface runs inside the desktop window.

export interface DesktopHost {
  invoke(cmd: string, args: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __VANTLE_HOST__?: DesktopHost;
  }
}

export function desktopHost(): DesktopHost | undefined {
  if (typeof window === 'undefined') return undefined;
  const host = window.__VANTLE_HOST__;
  return host && typeof host.invoke === 'function' ? host : undefined;
}

/**
 * Calls a host command and turns any rejection into an Error whose message is the
 * host's text unchanged.
 */
export async function invokeHost<T>(host: DesktopHost, cmd: string, args: object = {}): Promise<T> {
  try {
    return (await host.invoke(cmd, args)) as T;
  } catch (err) {
    if (err instanceof Error) throw err;
    throw new Error(typeof err === 'string' ? err : String(err));
  }
}

export interface WindowControls {
  minimize(): void;
  toggleMaximize(): void;
  /** Closing hides the window; the program keeps running in the tray. */
  close(): void;
  startDrag(): void;
}

/** Window frame calls; without the host they do nothing. */
export function windowControls(host: DesktopHost | undefined): WindowControls {
  const call = (cmd: string) => () => {
    if (host) void invokeHost(host, cmd).catch(() => undefined);
  };
  return {
    minimize: call('window_minimize'),
    toggleMaximize: call('window_toggle_maximize'),
    close: call('window_hide'),
    startDrag: call('window_start_drag'),
  };
}

/** Start with the system. The host allows it; nothing turns it on by itself. */
export interface Autostart {
  enable(): Promise<void>;
  disable(): Promise<void>;
  isEnabled(): Promise<boolean>;
}

export function autostart(host: DesktopHost): Autostart {
  return {
    enable: () => invokeHost<void>(host, 'autostart_enable'),
    disable: () => invokeHost<void>(host, 'autostart_disable'),
    isEnabled: async () => (await invokeHost<boolean>(host, 'autostart_is_enabled')) === true,
  };
}

/** Subscribes to the host's "quick-add" event; without the host nothing ever fires. */
export function onQuickAdd(host: DesktopHost | undefined, handler: () => void): () => void {
  if (!host) return () => undefined;
  return host.listen('quick-add', () => handler());
}

/** Opens an address in the system's default program (desktop) or a new tab (browser). */
export function openExternal(host: DesktopHost | undefined, url: string): void {
  if (host) void invokeHost(host, 'open_url', { url }).catch(() => undefined);
  else window.open(url, '_blank', 'noopener');
}

/**
 * Inside the desktop window, a click on a link that leaves the page goes to the
 * host, whose policy alone decides which addresses open in the system browser.
 * Links within the page, downloads and clicks something else already handled are
 * left alone. Returns the function that stops the routing.
 */
export function routeExternalLinks(host: DesktopHost, doc: Document = document): () => void {
  const onClick = (event: MouseEvent) => {
    if (event.defaultPrevented || !(event.target instanceof Element)) return;
    const link = event.target.closest('a[href]');
    if (!(link instanceof HTMLAnchorElement) || link.hasAttribute('download')) return;
    let address: URL;
    try {
      address = new URL(link.href, doc.baseURI);
    } catch {
      return;
    }
    if (address.origin === doc.defaultView?.location.origin) return;
    event.preventDefault();
    openExternal(host, address.href);
  };
  doc.addEventListener('click', onClick, true);
  return () => doc.removeEventListener('click', onClick, true);
}
