// What AppBootstrap hands AppRoot about the window and the host. Members that depend
// on the mode or the host (sign-in, sign-out, the sync button, the tray's due count,
// system notifications) are absent when they do not apply.
import type { WindowControls } from './host';
import type { ReleasePlatform } from './release-feed';
import type { SyncStatus } from './synced-store';

export interface Platform {
  chrome: string;
  /** True inside the desktop window; the window buttons show only there. */
  desktop: boolean;
  windowControls: WindowControls;
  onQuickAdd(handler: () => void): () => void;
  /** Desktop host only: a click on a desktop notification that named a task. */
  onOpenTask?(handler: (taskId: string) => void): () => void;
  /** Desktop host only: a system notification (after the permission step). */
  notify?(title: string, body: string, taskId?: string): void;
  /** Desktop host only: the start-up notification of the tasks due. */
  notifyDue?(count: number): void;
  /** Account mode with the desktop host: the due count for the tray. */
  dueCount?(count: number): void;
  onSignIn?(): void;
  onSignOut?(): void;
  /** Account mode: the sync status, and a sync on request (the header's sync button). */
  sync?: { status: SyncStatus; server: string; run(): Promise<void> };
  /** The release feed and the download, when the build names a feed. */
  release?: ReleasePlatform;
}
