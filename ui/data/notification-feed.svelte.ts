// The account's notification list behind the header's bell: refreshed from the server,
// new unread items announced, items marked read at once and then on the server.
import {
  markedRead,
  newSince,
  readNotificationList,
  type ReadWhich,
  type ServerNotification,
} from './notifications';
import type { NotificationStore } from './store';

const instantText = (ms: number) => new Date(ms).toISOString();

/** Announced at most per refresh; more at once would bury the screen in toasts. */
const ANNOUNCED = 3;

export class NotificationFeed {
  items = $state.raw<ServerNotification[]>([]);
  unread = $state(0);
  /** The live connection: undefined until the stream has reported. */
  live = $state<boolean | undefined>(undefined);
  /** Announces one new item; the app sets it to its toasts and alerts. */
  announce: (item: ServerNotification) => void = () => undefined;

  // In memory only: a restart announces nothing that was unread before it.
  private highest = 0;
  private refreshed = false;

  constructor(private readonly source: Pick<NotificationStore, 'list' | 'read'>) {}

  /** Reads the list again; with `toasts`, new unread items are announced, oldest first. */
  async refresh(toasts: boolean): Promise<void> {
    let list;
    try {
      list = readNotificationList(await this.source.list());
    } catch {
      return;
    }
    const fresh = newSince(list, this.highest);
    if (toasts && this.refreshed) {
      for (const item of fresh.slice(0, ANNOUNCED).reverse()) this.announce(item);
    }
    this.refreshed = true;
    for (const item of list.items) this.highest = Math.max(this.highest, item.id);
    this.items = list.items;
    this.unread = list.unread;
  }

  /** Marks items read here at once, then on the server; a refusal reads the list again. */
  async markRead(which: ReadWhich): Promise<void> {
    const now = instantText(Date.now());
    const marked = markedRead({ items: this.items, unread: this.unread }, which, now);
    this.items = marked.items;
    this.unread = marked.unread;
    try {
      await this.source.read(which);
    } catch {
      await this.refresh(false);
    }
  }

  /** Opens an item: marks it read when unread, then shows its task or, for the day's end, My day. */
  open(item: ServerNotification, show: { task(id: string): void; myDay(): void }): void {
    if (item.readAt === null) void this.markRead([item.id]);
    if (item.taskId) show.task(item.taskId);
    else if (item.kind === 'day_end') show.myDay();
  }
}
