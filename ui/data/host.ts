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
