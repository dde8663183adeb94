// Follows the publisher's release feed while AppRoot lives: loads it at start and every
// half hour, opens "What’s new" once after an update, announces a newer version once,
// and keeps the update banner's state. A feed that fails to load changes nothing.
import {
  newerVersion,
  releaseAlert,
  releasesBetween,
  type ReleaseFeed,
} from '../data/release-feed';
import { isNewer } from '../data/model/version';
import { KEYS, local, pageStorage, writeText } from '../data/storage';
import type { WhatsNewRequest } from '../data/ui-state.svelte';

export const FEED_INTERVAL_MS = 1_800_000;

export interface ReleaseAnnouncement {
  version: string;
  title: string;
  body: string;
  /** The feed's download address for this platform, when it gives one. */
  download: string | undefined;
}

export interface ReleaseWatchDeps {
  version: string;
  key: string;
  load(): Promise<ReleaseFeed | undefined>;
  /** Whether new versions may be announced (the site's and the person's switches). */
  announcing(): boolean;
  announce(announcement: ReleaseAnnouncement): void;
  /** Opens the "What’s new" dialog. */
  open(request: WhatsNewRequest): void;
  storage?: Storage | undefined;
}

export const whatsNewTitle = (version: string) => `What’s new in Vantle ${version}`;

export class ReleaseWatch {
  feed = $state<ReleaseFeed | undefined>(undefined);
  skipped = $state('');
  readonly #deps: ReleaseWatchDeps;
  readonly #storage: Storage | undefined;

  constructor(deps: ReleaseWatchDeps) {
    this.#deps = deps;
    this.#storage = deps.storage ?? pageStorage();
    this.skipped = local.updateSkipped(this.#storage);
  }

  /** The platform's newest version when it is newer than the running one. */
  get newer(): string | undefined {
    return this.feed && newerVersion(this.feed, this.#deps.key, this.#deps.version);
  }

  /** The version the update banner offers, unless the person put it off with "Later". */
  get banner(): string | undefined {
    const newer = this.newer;
    return newer !== undefined && newer !== this.skipped ? newer : undefined;
  }

  /** Loads now and every half hour; returns the function that stops the timer. */
  start(): () => void {
    void this.load(true);
    const timer = setInterval(() => void this.load(false), FEED_INTERVAL_MS);
    return () => clearInterval(timer);
  }

  async load(first: boolean): Promise<void> {
    const feed = await this.#deps.load();
    if (!feed) return;
    this.feed = feed;
    this.#alert(feed);
    if (first) this.#afterUpdate(feed);
  }

  /** "Later": hides the banner until a still newer version is listed. */
  skip(version: string): void {
    writeText(KEYS.updateSkipped, version, this.#storage);
    this.skipped = version;
  }

  /** The banner's "What’s new": the releases between the running version and `version`. */
  openNewer(version: string): void {
    this.#deps.open({
      title: whatsNewTitle(version),
      range: { after: this.#deps.version, upTo: version },
    });
  }

  #alert(feed: ReleaseFeed): void {
    const version = newerVersion(feed, this.#deps.key, this.#deps.version);
    if (version === undefined || !this.#deps.announcing()) return;
    if (local.releaseNotified(this.#storage) === version) return;
    // Kept before announcing, so a failing announcement is not repeated at every load.
    writeText(KEYS.releaseNotified, version, this.#storage);
    this.#deps.announce({
      version,
      ...releaseAlert(feed, version),
      download: feed.downloads[this.#deps.key],
    });
  }

  #afterUpdate(feed: ReleaseFeed): void {
    const running = this.#deps.version;
    const seen = local.seenVersion(this.#storage);
    if (seen && isNewer(running, seen) && releasesBetween(feed, seen, running).length > 0) {
      this.#deps.open({ title: whatsNewTitle(running), range: { after: seen, upTo: running } });
    }
    writeText(KEYS.seenVersion, running, this.#storage);
  }
}
