import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReleaseFeed } from '../data/release-feed';
import { KEYS } from '../data/storage';
import type { WhatsNewRequest } from '../data/ui-state.svelte';
import {
  FEED_INTERVAL_MS,
  ReleaseWatch,
  type ReleaseAnnouncement,
  type ReleaseWatchDeps,
} from './release-watch.svelte';

const release = (version: string, title = '') => ({
  version,
  date: '2026-01-01',
  title,
  features: [],
  fixes: [],
});

function feed(latest: string, ...versions: string[]): ReleaseFeed {
  return {
    latest: { windows: latest },
    downloads: { windows: `https://example.org/vantle-${latest}.exe` },
    releases: versions.map((v) => release(v, `Vantle ${v}: Better things`)),
  };
}

function watch(over: Partial<ReleaseWatchDeps> & { feeds?: (ReleaseFeed | undefined)[] } = {}) {
  const opened: WhatsNewRequest[] = [];
  const announced: ReleaseAnnouncement[] = [];
  const feeds = over.feeds ?? [];
  const load = vi.fn(() => Promise.resolve(feeds.length > 1 ? feeds.shift() : feeds[0]));
  const w = new ReleaseWatch({
    version: '1.6.2',
    key: 'windows',
    load,
    announcing: () => true,
    announce: (a) => announced.push(a),
    open: (r) => opened.push(r),
    storage: localStorage,
    ...over,
  });
  return { w, opened, announced, load };
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe('ReleaseWatch', () => {
  it('opens what changed since the last version once, and nothing on a first install', async () => {
    const listed = feed('1.6.2', '1.6.2', '1.6.1', '1.6.0', '1.5.9');
    localStorage.setItem(KEYS.seenVersion, '1.5.9');
    const first = watch({ feeds: [listed] });
    await first.w.load(true);
    expect(first.opened).toEqual([
      { title: 'What’s new in Vantle 1.6.2', range: { after: '1.5.9', upTo: '1.6.2' } },
    ]);
    expect(localStorage.getItem(KEYS.seenVersion)).toBe('1.6.2');

    const next = watch({ feeds: [listed] });
    await next.w.load(true);
    expect(next.opened).toEqual([]);

    localStorage.clear();
    const fresh = watch({ feeds: [listed] });
    await fresh.w.load(true);
    expect(fresh.opened).toEqual([]);
    expect(localStorage.getItem(KEYS.seenVersion)).toBe('1.6.2');
  });

  it('keeps the seen version when the first load fails, so the next start still shows the notes', async () => {
    localStorage.setItem(KEYS.seenVersion, '1.5.9');
    const { w, opened } = watch({ feeds: [undefined] });
    await w.load(true);
    expect(opened).toEqual([]);
    expect(localStorage.getItem(KEYS.seenVersion)).toBe('1.5.9');
    expect(w.feed).toBeUndefined();
  });

  it('loads at start and every half hour until stopped, keeping the last good feed', async () => {
    vi.useFakeTimers();
    const good = feed('1.7.0', '1.7.0', '1.6.2');
    const { w, load } = watch({ feeds: [good, undefined, undefined] });
    const stop = w.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(load).toHaveBeenCalledTimes(1);
    expect(w.banner).toBe('1.7.0');

    await vi.advanceTimersByTimeAsync(FEED_INTERVAL_MS - 1);
    expect(load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(load).toHaveBeenCalledTimes(2);
    // The failed load left the feed as it was.
    expect(w.feed).toEqual(good);

    stop();
    await vi.advanceTimersByTimeAsync(FEED_INTERVAL_MS * 3);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('announces a newer version once however often the feed loads, and the next one again', async () => {
    const { w, announced } = watch({ feeds: [feed('1.7.0', '1.7.0', '1.6.2')] });
    await w.load(true);
    await w.load(false);
    await w.load(false);
    expect(announced).toEqual([
      {
        version: '1.7.0',
        title: 'Vantle 1.7.0 is out',
        body: 'Better things',
        download: 'https://example.org/vantle-1.7.0.exe',
      },
    ]);

    // A restart remembers it was told.
    const again = watch({ feeds: [feed('1.7.0', '1.7.0')] });
    await again.w.load(true);
    expect(again.announced).toEqual([]);

    const later = watch({ feeds: [feed('1.7.1')] });
    await later.w.load(false);
    expect(later.announced.map((a) => [a.title, a.body])).toEqual([
      ['Vantle 1.7.1 is out', 'A new version is ready.'],
    ]);
  });

  it('announces nothing for the running or an older version, nor while announcing is off', async () => {
    for (const latest of ['1.6.2', '1.6', '1.5.0', 'garbage']) {
      const { w, announced } = watch({ feeds: [feed(latest)] });
      await w.load(false);
      expect(announced).toEqual([]);
      expect(w.banner).toBeUndefined();
    }
    const off = watch({ feeds: [feed('1.7.0')], announcing: () => false });
    await off.w.load(false);
    expect(off.announced).toEqual([]);
    // The banner shows whatever the switch says.
    expect(off.w.banner).toBe('1.7.0');
    // Turning announcements on later still announces the version.
    const on = watch({ feeds: [feed('1.7.0')] });
    await on.w.load(false);
    expect(on.announced).toHaveLength(1);
  });

  it('"Later" hides the banner for that version only, across restarts', async () => {
    const { w } = watch({ feeds: [feed('1.7.0')] });
    await w.load(false);
    w.skip('1.7.0');
    expect(w.banner).toBeUndefined();

    const restarted = watch({ feeds: [feed('1.7.0'), feed('1.7.1')] });
    await restarted.w.load(false);
    expect(restarted.w.banner).toBeUndefined();
    await restarted.w.load(false);
    expect(restarted.w.banner).toBe('1.7.1');
  });

  it('opens the banner’s notes for the versions between the running one and the newer', () => {
    const { w, opened } = watch();
    w.openNewer('1.7.1');
    expect(opened).toEqual([
      { title: 'What’s new in Vantle 1.7.1', range: { after: '1.6.2', upTo: '1.7.1' } },
    ]);
  });
});
