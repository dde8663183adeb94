import { describe, expect, it } from 'vitest';
import type { SyncStatus } from '../../data/synced-store';
import { syncAriaLabel, syncLabel, syncState, syncTooltip } from './sync-label';

const base: SyncStatus = { online: true, syncing: false, pending: 0, lastSync: 0, error: null };

describe('the sync button', () => {
  it.each([
    [{ syncing: true, online: false }, 'Syncing'],
    [{ online: false, pending: 2 }, 'Offline'],
    [{ error: 'Server down', pending: 3 }, 'Retry'],
    [{ pending: 2 }, '2 to sync'],
    [{}, 'Synced'],
  ])('%o reads %s', (change, label) => {
    const status = { ...base, ...change };
    expect(syncLabel(syncState(status, false), status.pending)).toBe(label);
  });

  it('says what is waiting while offline, and where and when it last synced', () => {
    const offline = { ...base, online: false, pending: 2 };
    expect(syncTooltip('offline', offline, 'http://127.0.0.1:8787', 0)).toEqual([
      "You're offline",
      "Changes are saved on this device (2 waiting) and sync when you're back.",
    ]);
    const synced = { ...base, lastSync: 1_000_000 };
    expect(syncTooltip('synced', synced, 'http://127.0.0.1:8787/', 1_000_000 + 5 * 60_000)).toEqual(
      ['Everything is synced', 'With 127.0.0.1:8787, last 5 min ago. Click to sync now.'],
    );
    expect(syncAriaLabel('synced', 0)).toBe('Synced. Sync now');
    expect(syncAriaLabel('pending', 4)).toBe('4 to sync. Sync now');
  });
});
