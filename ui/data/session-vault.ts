// Where the signed-in session (its tokens included) is kept between runs.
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
