// The publisher's feed of releases: where it is, reading it without trusting it, and the
// rules of what it means for the running version. The feed is outside input, so every
// field is checked before anything shows it: texts stay texts and only http(s) links are kept.
import { compareVersions, isNewer } from './model/version';
import { isObject } from './storage';

export interface ReleaseFeature {
  title: string;
  body: string;
}

export interface Release {
  version: string;
  /** YYYY-MM-DD, or '' when the feed gave none that reads as a day. */
  date: string;
  title: string;
  features: ReleaseFeature[];
  fixes: string[];
}

export interface ReleaseFeed {
  /** The newest version per platform key. */
  latest: Record<string, string>;
  /** Where to download it, per platform key (http and https addresses only). */
  downloads: Record<string, string>;
  /** Newest first, as the feed lists them. */
  releases: Release[];
}

/** What the page needs of the build and the host to follow the feed (`release` of Platform). */
export interface ReleasePlatform {
  version: string;
  /** The platform's key in the feed's `latest` and `downloads`. */
  key: string;
  feedUrl: string;
  /** Opens a download address in the system browser, or the download page when given none. */
  update(url?: string): void;
  updateLabel: string;
  /** Opens the publisher's page of all releases. */
  allReleases(): void;
}

/** The feed's address: a build setting; empty when the build names no feed. */
export const RELEASE_FEED_URL: string = __VANTLE_RELEASE_FEED_URL__;

/** The publisher's pages beside its feed: the download page and the page of all releases. */
export function publisherPages(feedUrl: string): { download: string; releases: string } {
  const base = new URL('.', feedUrl);
  return { download: new URL('download', base).href, releases: new URL('releases', base).href };
}

/** The address when it is an absolute http or https one, else undefined. */
export function webAddress(text: unknown): string | undefined {
  if (typeof text !== 'string') return undefined;
  try {
    const url = new URL(text);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : undefined;
  } catch {
    return undefined;
  }
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function textMap(value: unknown, keep: (v: unknown) => string | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  if (!isObject(value)) return out;
  for (const [key, entry] of Object.entries(value)) {
    const kept = keep(entry);
    if (kept !== undefined) out[key] = kept;
  }
  return out;
}

function readRelease(value: unknown): Release | undefined {
  if (!isObject(value) || typeof value['version'] !== 'string' || !value['version'].trim()) {
    return undefined;
  }
  const date = text(value['date']);
  const features = Array.isArray(value['features']) ? value['features'] : [];
  const fixes = Array.isArray(value['fixes']) ? value['fixes'] : [];
  return {
    version: value['version'].trim(),
    date: /^\d{4}-\d{2}-\d{2}$/.test(date) ? date : '',
    title: text(value['title']),
    features: features
      .filter(isObject)
      .map((f) => ({ title: text(f['title']), body: text(f['body']) }))
      .filter((f) => f.title || f.body),
    fixes: fixes.filter((f): f is string => typeof f === 'string' && f.trim() !== ''),
  };
}

/**
 * The feed, or undefined when it is not one: not an object, or `releases`, `latest` or
 * `downloads` of the wrong kind. Entries that are unusable on their own (a release
 * without a version, a link that is not http or https) are left out.
 */
export function readFeed(value: unknown): ReleaseFeed | undefined {
  if (!isObject(value)) return undefined;
  const { latest, downloads, releases } = value;
  if (releases !== undefined && !Array.isArray(releases)) return undefined;
  if (latest !== undefined && !isObject(latest)) return undefined;
  if (downloads !== undefined && !isObject(downloads)) return undefined;
  return {
    latest: textMap(latest, (v) => (typeof v === 'string' && v.trim() ? v.trim() : undefined)),
    downloads: textMap(downloads, webAddress),
    releases: (releases ?? []).map(readRelease).filter((r): r is Release => r !== undefined),
  };
}

/**
 * Fetches the feed past every cache. Undefined when the network, the status or the
 * content fails: the caller keeps what it had.
 */
export async function fetchFeed(
  feedUrl: string,
  version: string,
  fetcher: typeof fetch = fetch,
): Promise<ReleaseFeed | undefined> {
  try {
    const address = new URL(feedUrl);
    address.searchParams.set('v', version);
    const answer = await fetcher(address.href, {
      cache: 'no-store',
      signal: AbortSignal.timeout(15_000),
    });
    if (!answer.ok) return undefined;
    return readFeed(await answer.json());
  } catch {
    return undefined;
  }
}

/** The platform's newest version when it is newer than the running one. */
export function newerVersion(feed: ReleaseFeed, key: string, running: string): string | undefined {
  const latest = feed.latest[key] ?? '0';
  return isNewer(latest, running) ? latest : undefined;
}

/** The releases newer than `after` and not newer than `upTo`, in feed order. */
export function releasesBetween(feed: ReleaseFeed, after: string, upTo: string): Release[] {
  return feed.releases.filter(
    (r) => isNewer(r.version, after) && compareVersions(r.version, upTo) <= 0,
  );
}

/** A release title without a leading "Vantle 1.7.0:" (and the blanks after it). */
export function shortTitle(title: string, version: string): string {
  const escaped = version.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return title.replace(new RegExp(`^\\s*Vantle\\s+v?${escaped}\\s*:\\s*`, 'i'), '');
}

/** The new-version alert's title and text. */
export function releaseAlert(feed: ReleaseFeed, version: string): { title: string; body: string } {
  const release = feed.releases.find((r) => compareVersions(r.version, version) === 0);
  const body = release ? shortTitle(release.title, version) : '';
  return { title: `Vantle ${version} is out`, body: body || 'A new version is ready.' };
}

/** The update banner's sentence. */
export function bannerText(feed: ReleaseFeed, version: string): string {
  const first = feed.releases[0];
  const title = first && compareVersions(first.version, version) === 0 ? first.title.trim() : '';
  return `Vantle ${version} is available${title ? `: ${title}` : ''}.`;
}

/** A release day as day, full month and year, read as local midnight; '' without one. */
export function releaseDay(date: string, locale?: string): string {
  const [y, m, d] = date.split('-').map(Number);
  if (!y || !m || !d) return '';
  const day = new Date(y, m - 1, d);
  if (day.getMonth() !== m - 1) return '';
  return day.toLocaleDateString(locale, { day: 'numeric', month: 'long', year: 'numeric' });
}
