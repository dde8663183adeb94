// A piece of the interface kept out of the start-up script: its chunk is fetched the first
// time it is asked for (or in idle time before that), and from then on it is at hand
// synchronously, so showing it again never waits or flickers.

export interface LazyModule<T> {
  /** What the person is told is missing when the chunk does not arrive ("the Stats page"). */
  readonly label: string;
  /** The module's default export once it has arrived. */
  readonly ready: T | undefined;
  /** Fetches the chunk once; a failed fetch is forgotten so the next call tries again. */
  load(): Promise<T>;
}

export function lazyModule<T>(
  label: string,
  fetchChunk: () => Promise<{ default: T }>,
): LazyModule<T> {
  let ready: T | undefined;
  let pending: Promise<T> | undefined;
  return {
    label,
    get ready() {
      return ready;
    },
    load() {
      if (ready !== undefined) return Promise.resolve(ready);
      pending ??= fetchChunk().then(
        (module) => {
          ready = module.default;
          return ready;
        },
        (err: unknown) => {
          pending = undefined;
          throw err;
        },
      );
      return pending;
    },
  };
}

/** When the page next has nothing to do; browsers without idle callbacks get a short timer. */
export type IdleScheduler = (run: () => void) => () => void;

export const whenIdle: IdleScheduler = (run) => {
  if (typeof requestIdleCallback === 'function') {
    const handle = requestIdleCallback(run, { timeout: 2000 });
    return () => cancelIdleCallback(handle);
  }
  const handle = setTimeout(run, 200);
  return () => clearTimeout(handle);
};

/**
 * Fetches the modules one per idle moment, in order, so opening them later is instant without
 * holding up the page meanwhile. A failure is left for the moment the module is really asked
 * for, which tries again and reports it. Returns a stop function.
 */
export function prefetchInIdle(
  modules: readonly LazyModule<unknown>[],
  idle: IdleScheduler = whenIdle,
): () => void {
  const queue = modules.filter((m) => m.ready === undefined);
  let cancel: (() => void) | undefined;
  let stopped = false;
  const next = () => {
    const module = queue.shift();
    if (!module || stopped) return;
    cancel = idle(() => {
      cancel = undefined;
      void module.load().then(next, next);
    });
  };
  next();
  return () => {
    stopped = true;
    cancel?.();
  };
}
