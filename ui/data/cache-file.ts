// The account cache's persistence: a cache file through the host, else local storage.
import type { Host } from './host';
import { cacheKey, pageStorage, readText, writeText } from './storage';

export interface CacheFile {
  load(): Promise<string | null>;
  save(text: string): Promise<void>;
}

/** "account-" and the user id cleaned to letters, digits and "-", at most 60 of them. */
export function cacheName(userId: string): string {
  const cleaned = userId.replace(/[^A-Za-z0-9-]/g, '').slice(0, 60);
  return `account-${cleaned || 'me'}`;
}

export function cacheFile(
  name: string,
  host: Host | undefined,
  storage: Storage | undefined = pageStorage(),
): CacheFile {
  if (host) {
    return {
      load: async () => {
        const text = await host.invoke('read_cache', { name });
        return typeof text === 'string' ? text : null;
      },
      save: async (data) => {
        await host.invoke('write_cache', { name, data });
      },
    };
  }
  const key = cacheKey(name);
  return {
    load: async () => readText(key, storage),
    save: async (text) => {
      writeText(key, text, storage);
    },
  };
}
