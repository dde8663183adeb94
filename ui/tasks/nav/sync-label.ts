// What the header's sync button shows for a sync status.
import type { SyncStatus } from '../../data/synced-store';

export type SyncState = 'syncing' | 'offline' | 'error' | 'pending' | 'synced';

export function syncState(status: SyncStatus, buttonRunning: boolean): SyncState {
  if (status.syncing || buttonRunning) return 'syncing';
  if (!status.online) return 'offline';
  if (status.error) return 'error';
  if (status.pending > 0) return 'pending';
  return 'synced';
}

export function syncLabel(state: SyncState, pending: number): string {
  switch (state) {
    case 'syncing':
      return 'Syncing';
    case 'offline':
      return 'Offline';
    case 'error':
      return 'Retry';
    case 'pending':
      return `${pending} to sync`;
    case 'synced':
      return 'Synced';
  }
}

export function syncAriaLabel(state: SyncState, pending: number): string {
  return state === 'synced' ? 'Synced. Sync now' : `${syncLabel(state, pending)}. Sync now`;
}

/** "just now" under 45 s, "{m} min ago" under an hour, else the time of day. */
export function syncAge(lastSync: number, now: number): string {
  if (!lastSync) return '';
  const seconds = (now - lastSync) / 1000;
  if (seconds < 45) return 'just now';
  if (seconds < 3600) return `${Math.max(1, Math.round(seconds / 60))} min ago`;
  return new Date(lastSync).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
}

/** The tooltip's lines. */
export function syncTooltip(
  state: SyncState,
  status: SyncStatus,
  server: string,
  now: number,
): string[] {
  const n = status.pending;
  if (state === 'offline') {
    const waiting = n > 0 ? ` (${n} waiting)` : '';
    return [
      "You're offline",
      `Changes are saved on this device${waiting} and sync when you're back.`,
    ];
  }
  if (state === 'error') return ['Last sync failed', `${status.error}. Click to try again.`];
  if (state === 'syncing') return ['Syncing…'];
  const head = n > 0 ? `${n} change${n === 1 ? '' : 's'} waiting` : 'Everything is synced';
  const host = server.replace(/^[a-z]+:\/\//i, '').replace(/\/$/, '');
  const age = syncAge(status.lastSync, now);
  const parts = [host ? `With ${host}` : '', age ? `last ${age}` : ''].filter(Boolean);
  return [head, parts.length ? `${parts.join(', ')}. Click to sync now.` : 'Up to date'];
}
