import { describe, expect, it, vi } from 'vitest';
import { lazyModule, prefetchInIdle, type IdleScheduler } from './lazy-module';

/** A chunk fetch the test settles by hand. */
function deferredChunk<T>() {
  const calls: { resolve: (value: { default: T }) => void; reject: (err: Error) => void }[] = [];
  const fetchChunk = vi.fn(
    () =>
      new Promise<{ default: T }>((resolve, reject) => {
        calls.push({ resolve, reject });
      }),
  );
  return { fetchChunk, calls };
}

/** An idle scheduler that runs its callbacks only when the test says so. */
function manualIdle() {
  const waiting: (() => void)[] = [];
  const idle: IdleScheduler = (run) => {
    waiting.push(run);
    return () => waiting.splice(waiting.indexOf(run), 1);
  };
  return { idle, waiting, runNext: () => waiting.shift()?.() };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('lazyModule', () => {
  it('fetches once for callers at the same time and after, then is ready', async () => {
    const { fetchChunk, calls } = deferredChunk<string>();
    const module = lazyModule('the page', fetchChunk);
    expect(module.ready).toBeUndefined();
    const first = module.load();
    const second = module.load();
    calls[0]!.resolve({ default: 'page' });
    expect(await first).toBe('page');
    expect(await second).toBe('page');
    expect(await module.load()).toBe('page');
    expect(module.ready).toBe('page');
    expect(fetchChunk).toHaveBeenCalledTimes(1);
  });

  it('forgets a failed fetch, so the next load tries again', async () => {
    const { fetchChunk, calls } = deferredChunk<string>();
    const module = lazyModule('the page', fetchChunk);
    const failed = module.load();
    calls[0]!.reject(new Error('offline'));
    await expect(failed).rejects.toThrow('offline');
    expect(module.ready).toBeUndefined();
    const retried = module.load();
    calls[1]!.resolve({ default: 'page' });
    expect(await retried).toBe('page');
    expect(fetchChunk).toHaveBeenCalledTimes(2);
  });
});

describe('prefetchInIdle', () => {
  it('fetches one module per idle moment, in order, past a failure and skipping ready ones', async () => {
    const order: string[] = [];
    const make = (name: string, fails = false) =>
      lazyModule(name, async () => {
        order.push(name);
        if (fails) throw new Error(`${name} is missing`);
        return { default: name };
      });
    const ready = make('ready');
    await ready.load();
    order.length = 0;
    const modules = [make('a'), ready, make('b', true), make('c')];
    const { idle, waiting, runNext } = manualIdle();

    prefetchInIdle(modules, idle);
    // Nothing is fetched until the page is idle, and only one module each time.
    expect(order).toEqual([]);
    for (const expected of [['a'], ['a', 'b'], ['a', 'b', 'c']]) {
      expect(waiting).toHaveLength(1);
      runNext();
      await settle();
      expect(order).toEqual(expected);
    }
    expect(waiting).toHaveLength(0);
    expect(modules.map((m) => m.ready)).toEqual(['a', 'ready', undefined, 'c']);
  });

  it('stops: the waiting idle callback is cancelled and nothing more is fetched', async () => {
    const fetched: string[] = [];
    const make = (name: string) =>
      lazyModule(name, async () => {
        fetched.push(name);
        return { default: name };
      });
    const { idle, waiting, runNext } = manualIdle();
    const stop = prefetchInIdle([make('a'), make('b')], idle);
    runNext();
    stop();
    await settle();
    expect(fetched).toEqual(['a']);
    expect(waiting).toHaveLength(0);
  });
});
