// Every local-storage key of the interface, with its default. Reads tolerate a
// missing key, unparsable text and a wrong shape by giving the default; writes
// ignore failures (a full or blocked storage) unless a caller says otherwise.
import type { DayKey } from './records';

export const KEYS = {
  session: 'vantle-session',
  apiUrl: 'vantle-api-url',
  goals: 'vantle-goals',
  notes: 'vantle-notes',
  browserData: 'vantle-desktop-dev',
  settings: 'vantle-settings',
  theme: 'vantle-theme',
  sidebar: 'vantle-sidebar',
  focus: 'vantle-focus',
  reviewSeen: 'vantle-review-seen',
  reminded: 'vantle-reminded',
  goalReminded: 'vantle-goal-reminded',
  loaReminded: 'vantle-loa-reminded',
  announcementDismissed: 'vantle-announcement-dismissed',
  updateSkipped: 'vantle-update-skipped',
  seenVersion: 'vantle-seen-version',
  releaseNotified: 'vantle-release-notified',
  board: 'vantle-board',
  welcomeDismissed: 'vantle-welcome-dismissed',
} as const;

export const uploadedKey = (client: string) => `vantle-${client}-uploaded`;
export const wrapupKey = (day: DayKey) => `vantle-wrapup-${day}`;
export const cacheKey = (cacheName: string) => `vantle-${cacheName}`;

/** The page's local storage, or undefined where it cannot be reached. */
export function pageStorage(): Storage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

export function readText(key: string, storage = pageStorage()): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Writes a value; returns false when the write failed. */
export function writeText(key: string, value: string, storage = pageStorage()): boolean {
  try {
    if (!storage) return false;
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeKey(key: string, storage = pageStorage()): void {
  try {
    storage?.removeItem(key);
  } catch {
    // A blocked storage has nothing to remove.
  }
}

/** Parses a JSON value; anything unreadable, or rejected by `valid`, gives the fallback. */
export function readJson<T>(
  key: string,
  fallback: T,
  valid: (value: unknown) => value is T,
  storage = pageStorage(),
): T {
  const text = readText(key, storage);
  if (text === null) return fallback;
  try {
    const value: unknown = JSON.parse(text);
    return valid(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

export function writeJson(key: string, value: unknown, storage = pageStorage()): boolean {
  return writeText(key, JSON.stringify(value), storage);
}

export const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

const isStringMap = (v: unknown): v is Record<string, string> =>
  isObject(v) && Object.values(v).every((x) => typeof x === 'string');

/** Typed readers for the small device-local values, each with its default. */
export const local = {
  apiUrl: (s = pageStorage()) => readText(KEYS.apiUrl, s),
  uploaded: (client: string, s = pageStorage()) => readText(uploadedKey(client), s) === '1',
  theme: (s = pageStorage()): 'light' | 'dark' =>
    readText(KEYS.theme, s) === 'light' ? 'light' : 'dark',
  sidebar: (s = pageStorage()): 'open' | 'collapsed' =>
    readText(KEYS.sidebar, s) === 'collapsed' ? 'collapsed' : 'open',
  reviewSeen: (s = pageStorage()) => readText(KEYS.reviewSeen, s),
  reminded: (s = pageStorage()) => readJson(KEYS.reminded, {}, isStringMap, s),
  goalReminded: (s = pageStorage()) => readJson(KEYS.goalReminded, {}, isStringMap, s),
  loaReminded: (s = pageStorage()) => readText(KEYS.loaReminded, s),
  announcementDismissed: (s = pageStorage()) => readText(KEYS.announcementDismissed, s) ?? '',
  updateSkipped: (s = pageStorage()) => readText(KEYS.updateSkipped, s) ?? '',
  seenVersion: (s = pageStorage()) => readText(KEYS.seenVersion, s) ?? '',
  releaseNotified: (s = pageStorage()) => readText(KEYS.releaseNotified, s),
  board: (s = pageStorage()) => readText(KEYS.board, s),
  welcomeDismissed: (s = pageStorage()) => readText(KEYS.welcomeDismissed, s) === '1',
  wrapupDismissed: (day: DayKey, s = pageStorage()) => readText(wrapupKey(day), s) === '1',
  focus: (s = pageStorage()) =>
    readJson<Record<string, unknown> | null>(KEYS.focus, null, isObject, s),
};
