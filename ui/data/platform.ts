// What AppBootstrap hands AppRoot about the window and the host. Members that depend
// on the mode (sign-in, sign-out, the sync button, the tray's due count) are absent
// when they do not apply.
import type { WindowControls } from './host';
import type { SyncStatus } from './synced-store';

export interface Platform {
  chrome: string;
  /** True inside the desktop window; the window buttons show only there. */
  desktop: boolean;
  windowControls: WindowControls;
  onQuickAdd(handler: () => void): () => void;
  notifyDue?(count: number): void;
  dueCount?(count: number): void;
  onSignIn?(): void;
  onSignOut?(): void;
  /** Account mode: the sync status, and a sync on request (the header's sync button). */
  sync?: { status: SyncStatus; server: string; run(): Promise<void> };
}
