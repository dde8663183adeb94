// Where the signed-in session (its tokens included) is kept between runs.
import type { Host } from './host';
import { errorText, type Reporter } from './report';
import { KEYS, pageStorage, readText, removeKey, writeText } from './storage';

export interface SessionVault {
  /** The saved session's text, or null when none is kept. */
  load(): Promise<string | null>;
  /** Keeps the text, or forgets the session for null. */
  save(text: string | null): Promise<void>;
}

/** The plain browser build's vault: the page's local storage under "vantle-session". */
export function storageVault(storage: Storage | undefined = pageStorage()): SessionVault {
  return {
    load: async () => readText(KEYS.session, storage),
    save: async (text) => {
      if (text === null) removeKey(KEYS.session, storage);
      else writeText(KEYS.session, text, storage);
    },
  };
}

/**
 * The desktop window's vault: the system's Secret Service, through the host, under
 * "vantle-session". Nothing of the session reaches the web view's storage or a file.
 * A keyring that can't be read at start leaves the person signed out (a system without
 * one never had a session to read); one that can't keep the session is told to them.
 */
export function secretVault(host: Host, report: Reporter): SessionVault {
  const key = KEYS.session;
  return {
    load: () => host.invoke('secret_get', { key }),
    save: async (text) => {
      try {
        if (text === null) await host.invoke('secret_delete', { key });
        else await host.invoke('secret_set', { key, value: text });
      } catch (err) {
        report(
          text === null
            ? `Your session couldn't be removed from the system keyring: ${errorText(err)}`
            : `Your session couldn't be kept in the system keyring, so you'll need to sign in again next time: ${errorText(err)}`,
        );
        throw err;
      }
    },
  };
}

/** A vault that lives as long as the run: for a client used once (tests, the first upload). */
export function memoryVault(initial: string | null = null): SessionVault {
  let text = initial;
  return {
    load: async () => text,
    save: async (next) => {
      text = next;
    },
  };
}
