// The desktop host announces itself with one frozen global marker object. Its
// presence is the only sign that the interface runs inside the desktop window.
// Everything here reaches it through the typed bridge, never through the marker.
import type { HostArgs, HostCommand, HostEvent, HostEvents, HostResult } from './host-commands';

/** The marker object as the host injects it: JSON in, JSON out, nothing checked. */
export interface DesktopHost {
  invoke(cmd: string, args: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __VANTLE_HOST__?: DesktopHost;
  }
}

/** A command's arguments: optional for the commands that take none. */
type ArgsParam<K extends HostCommand> =
  Record<string, never> extends HostArgs<K> ? [args?: HostArgs<K>] : [args: HostArgs<K>];

/** The host with its command and event names and shapes known to the compiler. */
export interface Host {
  /**
   * Calls a host command. A rejection becomes an Error whose message is the host's
   * text unchanged.
   */
  invoke<K extends HostCommand>(cmd: K, ...args: ArgsParam<K>): Promise<HostResult<K>>;
  /** Subscribes to a host event; the returned function unsubscribes. */
  listen<K extends HostEvent>(event: K, handler: (payload: HostEvents[K]) => void): () => void;
}

/** The typed bridge over a marker object. */
export function hostBridge(raw: DesktopHost): Host {
  return {
    async invoke<K extends HostCommand>(cmd: K, ...[args]: ArgsParam<K>) {
      try {
        // The host's reply is trusted to have the shape its command declares.
        return (await raw.invoke(cmd, args ?? {})) as HostResult<K>;
      } catch (err) {
        if (err instanceof Error) throw err;
        throw new Error(typeof err === 'string' ? err : String(err));
      }
    },
    listen: (event, handler) => raw.listen(event, handler as (payload: unknown) => void),
  };
}

/** The desktop host's bridge, or undefined in a plain browser. */
export function desktopHost(): Host | undefined {
  if (typeof window === 'undefined') return undefined;
  const raw = window.__VANTLE_HOST__;
  return raw && typeof raw.invoke === 'function' ? hostBridge(raw) : undefined;
}

export interface WindowControls {
  minimize(): void;
  toggleMaximize(): void;
  /** Closing hides the window; the program keeps running in the tray. */
  close(): void;
  startDrag(): void;
}

/** Window frame calls; without the host they do nothing. */
type FrameCommand = Extract<HostCommand, `window_${string}`>;

export function windowControls(host: Host | undefined): WindowControls {
  const call = (cmd: FrameCommand) => () => {
    if (host) void host.invoke(cmd).catch(() => undefined);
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

export function autostart(host: Host): Autostart {
  return {
    enable: async () => {
      await host.invoke('autostart_enable');
    },
    disable: async () => {
      await host.invoke('autostart_disable');
    },
    isEnabled: async () => (await host.invoke('autostart_is_enabled')) === true,
  };
}

/** Subscribes to the host's "quick-add" event; without the host nothing ever fires. */
export function onQuickAdd(host: Host | undefined, handler: () => void): () => void {
  if (!host) return () => undefined;
  return host.listen('quick-add', () => handler());
}

/**
 * Subscribes to the host's "open-task" event (a click on a desktop notification that
 * named a task); without the host nothing ever fires.
 */
export function onOpenTask(host: Host | undefined, handler: (taskId: string) => void): () => void {
  if (!host) return () => undefined;
  return host.listen('open-task', (payload) => {
    // The payload crosses from the host untyped at run time.
    const taskId: unknown = (payload as { taskId?: unknown } | null)?.taskId;
    if (typeof taskId === 'string' && taskId !== '') handler(taskId);
  });
}

/** Opens an address in the system's default program (desktop) or a new tab (browser). */
export function openExternal(host: Host | undefined, url: string): void {
  if (host) void host.invoke('open_url', { url }).catch(() => undefined);
  else window.open(url, '_blank', 'noopener');
}

/**
 * Inside the desktop window, a click on a link that leaves the page goes to the
 * host, whose policy alone decides which addresses open in the system browser.
 * Links within the page, downloads and clicks something else already handled are
 * left alone. Returns the function that stops the routing.
 */
export function routeExternalLinks(host: Host, doc: Document = document): () => void {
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
