// Push notifications of the web build: reading whether this device is subscribed, and turning
// the subscription on and off with the server. The browser's parts come in through `PushEnv`,
// so the rules hold the same with the real service worker and in tests.
import type { NotificationStore } from './store';

export type PushState = 'unsupported' | 'denied' | 'on' | 'off';

/** The parts of a push subscription the switch uses. */
export interface PushSubscriptionLike {
  endpoint: string;
  toJSON(): unknown;
  unsubscribe(): Promise<boolean>;
}

export interface PushEnv {
  /** The page's notification permission now. */
  permission(): NotificationPermission;
  requestPermission(): Promise<NotificationPermission>;
  /** The service worker's push manager (its registration made ready). */
  pushManager(): Promise<{
    getSubscription(): Promise<PushSubscriptionLike | null>;
    subscribe(options: {
      userVisibleOnly: boolean;
      applicationServerKey: Uint8Array<ArrayBuffer>;
    }): Promise<PushSubscriptionLike>;
  }>;
}

export type PushStore = Pick<NotificationStore, 'pushKey' | 'pushSubscribe' | 'pushUnsubscribe'>;

/** The bytes of a URL-safe base64 key whose trailing "=" may have been left off. */
export function keyBytes(key: string): Uint8Array<ArrayBuffer> {
  const plain = key.replace(/-/g, '+').replace(/_/g, '/');
  const padded = plain + '='.repeat((4 - (plain.length % 4)) % 4);
  const text = atob(padded);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

export async function readPushState(env: PushEnv): Promise<PushState> {
  if (env.permission() === 'denied') return 'denied';
  try {
    const manager = await env.pushManager();
    return (await manager.getSubscription()) ? 'on' : 'off';
  } catch {
    return 'off';
  }
}

/** What turning push on or off ended with; `message` is the toast to show. */
export interface PushOutcome {
  state: PushState;
  message: string;
  failed: boolean;
}

export async function setPush(on: boolean, env: PushEnv, store: PushStore): Promise<PushOutcome> {
  try {
    if (on) {
      const permission = await env.requestPermission();
      if (permission !== 'granted') return { state: 'denied', message: '', failed: false };
      const key = keyBytes(await store.pushKey());
      const manager = await env.pushManager();
      const subscription = await manager.subscribe({
        userVisibleOnly: true,
        applicationServerKey: key,
      });
      await store.pushSubscribe(subscription.toJSON());
      return {
        state: await readPushState(env),
        message: 'Push notifications are on for this device',
        failed: false,
      };
    }
    const manager = await env.pushManager();
    const subscription = await manager.getSubscription();
    if (subscription) {
      // The server forgets an endpoint that stops answering; a failed call changes nothing here.
      await store.pushUnsubscribe(subscription.endpoint).catch(() => undefined);
      await subscription.unsubscribe();
    }
    return {
      state: await readPushState(env),
      message: 'Push notifications are off for this device',
      failed: false,
    };
  } catch (err) {
    return {
      state: await readPushState(env),
      message: `Couldn't change push notifications: ${err instanceof Error ? err.message : String(err)}`,
      failed: true,
    };
  }
}

/**
 * The browser's push parts, when this page can use them: the web build with a server back end,
 * service workers and the push manager. The desktop window never can.
 */
export function browserPushEnv(chrome: string, scriptUrl: string): PushEnv | undefined {
  if (chrome !== 'web') return undefined;
  if (typeof navigator === 'undefined' || !('serviceWorker' in navigator)) return undefined;
  if (typeof window === 'undefined' || !('PushManager' in window)) return undefined;
  if (typeof Notification === 'undefined') return undefined;
  let registered: Promise<ServiceWorkerRegistration> | undefined;
  return {
    permission: () => Notification.permission,
    requestPermission: () => Notification.requestPermission(),
    pushManager: async () => {
      registered ??= navigator.serviceWorker.register(scriptUrl);
      await registered;
      return (await navigator.serviceWorker.ready).pushManager;
    },
  };
}
