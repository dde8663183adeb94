import { describe, expect, it, vi } from 'vitest';
import { keyBytes, readPushState, setPush, type PushEnv, type PushSubscriptionLike } from './push';

/** The browser's parts as a test needs them: a permission and one push manager. */
function browser(permission: NotificationPermission, answer: NotificationPermission = permission) {
  let current: PushSubscriptionLike | null = null;
  const subscribe = vi.fn(async (options: { applicationServerKey: Uint8Array }) => {
    current = {
      endpoint: 'https://push.example/1',
      toJSON: () => ({
        endpoint: 'https://push.example/1',
        key: [...options.applicationServerKey],
      }),
      unsubscribe: vi.fn(async () => {
        current = null;
        return true;
      }),
    };
    return current;
  });
  const env: PushEnv = {
    permission: () => permission,
    requestPermission: vi.fn(async () => {
      permission = answer;
      return answer;
    }),
    pushManager: async () => ({ getSubscription: async () => current, subscribe }),
  };
  return { env, subscribe, current: () => current };
}

const server = (key = 'BAEC_w') => ({
  pushKey: vi.fn(async () => key),
  pushSubscribe: vi.fn(async () => undefined),
  pushUnsubscribe: vi.fn(async () => undefined),
});

describe('push subscription', () => {
  it.each([
    ['BAEC_w', [4, 1, 2, 255]],
    ['BAEC_w==', [4, 1, 2, 255]],
    ['-_8', [251, 255]],
    ['AQ', [1]],
  ])('decodes the URL-safe key %s with or without its padding', (key, bytes) => {
    expect([...keyBytes(key)]).toEqual(bytes);
  });

  it('reads "denied", "on" and "off", and "off" when the worker cannot be read', async () => {
    expect(await readPushState(browser('denied').env)).toBe('denied');
    const b = browser('granted');
    expect(await readPushState(b.env)).toBe('off');
    await setPush(true, b.env, server());
    expect(await readPushState(b.env)).toBe('on');
    const broken: PushEnv = {
      ...b.env,
      pushManager: () => Promise.reject(new Error('no worker')),
    };
    expect(await readPushState(broken)).toBe('off');
  });

  it('turns on with the server key and sends the subscription, then off again', async () => {
    const b = browser('default', 'granted');
    const store = server();
    const on = await setPush(true, b.env, store);
    expect(on).toEqual({
      state: 'on',
      message: 'Push notifications are on for this device',
      failed: false,
    });
    expect(b.subscribe).toHaveBeenCalledWith({
      userVisibleOnly: true,
      applicationServerKey: new Uint8Array([4, 1, 2, 255]),
    });
    expect(store.pushSubscribe).toHaveBeenCalledWith({
      endpoint: 'https://push.example/1',
      key: [4, 1, 2, 255],
    });

    store.pushUnsubscribe.mockRejectedValueOnce(new Error('offline'));
    const off = await setPush(false, b.env, store);
    expect(off).toEqual({
      state: 'off',
      message: 'Push notifications are off for this device',
      failed: false,
    });
    expect(store.pushUnsubscribe).toHaveBeenCalledWith('https://push.example/1');
    expect(b.current()).toBeNull();
  });

  it('a refused permission ends as "denied" and asks the server nothing', async () => {
    const b = browser('default', 'denied');
    const store = server();
    expect(await setPush(true, b.env, store)).toEqual({
      state: 'denied',
      message: '',
      failed: false,
    });
    expect(store.pushKey).not.toHaveBeenCalled();
    expect(b.subscribe).not.toHaveBeenCalled();
  });

  it('a failure says so and the state is read again', async () => {
    const b = browser('granted');
    const store = server();
    store.pushSubscribe.mockRejectedValueOnce(new Error('Too many requests'));
    expect(await setPush(true, b.env, store)).toEqual({
      // The browser subscribed before the server refused: that is what the device now has.
      state: 'on',
      message: "Couldn't change push notifications: Too many requests",
      failed: true,
    });
    store.pushKey.mockRejectedValueOnce(new Error('Network error'));
    const fresh = browser('granted');
    expect(await setPush(true, fresh.env, store)).toMatchObject({
      state: 'off',
      message: "Couldn't change push notifications: Network error",
      failed: true,
    });
  });
});
