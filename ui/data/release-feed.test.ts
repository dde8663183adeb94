import { describe, expect, it, vi } from 'vitest';
import {
  bannerText,
  fetchFeed,
  publisherPages,
  readFeed,
  releaseAlert,
  releaseDay,
  releasesBetween,
  type ReleaseFeed,
} from './release-feed';

const FEED = {
  latest: { windows: '1.7.0', linux: '1.6.9' },
  downloads: { windows: 'https://example.org/vantle-1.7.0.exe' },
  releases: [
    {
      version: '1.7.0',
      date: '2026-03-02',
      title: 'Vantle 1.7.0: Faster sync',
      features: [{ title: 'Sync', body: 'Quicker.' }],
      fixes: ['A crash at start'],
    },
    { version: '1.6.2', date: '2026-02-01', title: 'Small fixes', features: [], fixes: [] },
    { version: '1.6.1', date: '2026-01-20', title: '', features: [], fixes: [] },
    { version: '1.5.9', date: '2025-12-24', title: '', features: [], fixes: [] },
  ],
};

describe('readFeed', () => {
  it('keeps a good feed as it is', () => {
    expect(readFeed(FEED)).toEqual(FEED);
  });

  it.each([
    ['null', null],
    ['an array', [FEED]],
    ['a text', 'releases'],
    ['releases that are not a list', { ...FEED, releases: { 0: FEED.releases[0] } }],
    ['latest that is not an object', { ...FEED, latest: '1.7.0' }],
    ['downloads that are a list', { ...FEED, downloads: ['https://example.org'] }],
  ])('refuses %s', (_name, value) => {
    expect(readFeed(value)).toBeUndefined();
  });

  it('drops what cannot be shown safely and keeps the rest', () => {
    const read = readFeed({
      latest: { windows: 170, linux: ' 1.6.9 ' },
      downloads: {
        windows: 'javascript:alert(1)',
        linux: 'file:///etc/passwd',
        mac: 'https://example.org/mac',
        web: 'not an address',
      },
      releases: [
        { title: 'no version' },
        'text',
        {
          version: '1.7.0',
          date: '2 March',
          title: 42,
          features: [{ title: 'Sync', body: 7 }, 'loose text', { title: '', body: '' }],
          fixes: ['<img src=x onerror=alert(1)>', 3, ' '],
        },
      ],
    });
    expect(read).toEqual({
      latest: { linux: '1.6.9' },
      downloads: { mac: 'https://example.org/mac' },
      releases: [
        {
          version: '1.7.0',
          date: '',
          title: '',
          features: [{ title: 'Sync', body: '' }],
          // Markup stays text: the dialog shows it as written, never as markup.
          fixes: ['<img src=x onerror=alert(1)>'],
        },
      ],
    });
  });

  it('reads a feed without its optional parts as empty', () => {
    expect(readFeed({})).toEqual({ latest: {}, downloads: {}, releases: [] });
  });
});

describe('fetchFeed', () => {
  const answer = (body: string, status = 200) =>
    Promise.resolve(
      new Response(body, { status, headers: { 'Content-Type': 'application/json' } }),
    );

  it('asks for the running version past every cache', async () => {
    const fetcher = vi.fn((_url: string, _init?: RequestInit) => answer(JSON.stringify(FEED)));
    const feed = await fetchFeed(
      'https://example.org/releases.json',
      '1.6.2',
      fetcher as unknown as typeof fetch,
    );
    expect(feed).toEqual(FEED);
    expect(fetcher.mock.calls[0]![0]).toBe('https://example.org/releases.json?v=1.6.2');
    expect(fetcher.mock.calls[0]![1]).toMatchObject({ cache: 'no-store' });
  });

  it.each([
    ['a refusal', () => answer('{}', 404)],
    ['a server error', () => answer(JSON.stringify(FEED), 503)],
    ['text that is not JSON', () => answer('<html>offline</html>')],
    ['JSON that is not a feed', () => answer('[1, 2]')],
    ['no network', () => Promise.reject(new TypeError('Failed to fetch'))],
  ])('gives nothing for %s', async (_name, respond) => {
    const fetcher = vi.fn(respond) as unknown as typeof fetch;
    await expect(fetchFeed('https://example.org/releases.json', '1.6.2', fetcher)).resolves.toBe(
      undefined,
    );
  });
});

describe('feed rules', () => {
  const feed = readFeed(FEED) as ReleaseFeed;

  it('lists the releases after one version up to another, in feed order', () => {
    const versions = (after: string, upTo: string) =>
      releasesBetween(feed, after, upTo).map((r) => r.version);
    expect(versions('1.5.9', '1.6.2')).toEqual(['1.6.2', '1.6.1']);
    expect(versions('1.6.2', '1.7.0')).toEqual(['1.7.0']);
    expect(versions('1.7.0', '1.7.0')).toEqual([]);
  });

  it('words the new-version alert from the release title without the product and version', () => {
    expect(releaseAlert(feed, '1.7.0')).toEqual({
      title: 'Vantle 1.7.0 is out',
      body: 'Faster sync',
    });
    expect(releaseAlert(feed, '1.6.2').body).toBe('Small fixes');
    // Listed without a title, or not listed at all.
    expect(releaseAlert(feed, '1.6.1').body).toBe('A new version is ready.');
    expect(releaseAlert(feed, '1.8.0').body).toBe('A new version is ready.');
  });

  it('words the banner with the first release’s title only when it is that version', () => {
    expect(bannerText(feed, '1.7.0')).toBe('Vantle 1.7.0 is available: Vantle 1.7.0: Faster sync.');
    expect(bannerText(feed, '1.7.1')).toBe('Vantle 1.7.1 is available.');
  });

  it('shows a release day as day, month and year, and nothing for an impossible one', () => {
    expect(releaseDay('2026-03-02', 'en-GB')).toBe('2 March 2026');
    expect(releaseDay('2026-02-31', 'en-GB')).toBe('');
    expect(releaseDay('', 'en-GB')).toBe('');
  });

  it('finds the publisher’s pages beside the feed', () => {
    expect(publisherPages('https://example.org/vantle/releases.json')).toEqual({
      download: 'https://example.org/vantle/download',
      releases: 'https://example.org/vantle/releases',
    });
  });
});
