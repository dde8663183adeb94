// The server address an account uses: the one the person saved, else the build's default.
import { KEYS, pageStorage, readText, removeKey, writeText } from './storage';

export const DEFAULT_SERVER_URL: string = __VANTLE_SERVER_URL__;

/** The typed address without blanks around it or slashes at its end. */
export function cleanAddress(text: string): string {
  return text.trim().replace(/\/+$/, '');
}

/**
 * The saved address, whatever it is: a person's own server on this machine stays chosen
 * even when the default is a secure remote one.
 */
export function currentAddress(storage = pageStorage()): string {
  return readText(KEYS.apiUrl, storage) || DEFAULT_SERVER_URL;
}

/** Remembers the chosen address (forgetting it when it is the default). */
export function chooseAddress(address: string, storage = pageStorage()): void {
  if (address === DEFAULT_SERVER_URL) removeKey(KEYS.apiUrl, storage);
  else writeText(KEYS.apiUrl, address, storage);
}

/** Other addresses to try when this one gives no answer: there is no hosted service to fall back on. */
export function fallbacksFor(_address: string): string[] {
  return [];
}
