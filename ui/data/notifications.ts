// The server's notification list as the bell shows it: the items read from the answer,
// their titles, body lines and ages, and what marking some read does to the list.
import { changePhrase, readChanges } from './model/change-phrases';

export interface ServerNotification {
  id: number;
  kind: string;
  actorName?: string;
  taskId?: string;
  taskTitle?: string;
  issueKey?: string;
  data: Record<string, unknown>;
  readAt: string | null;
  createdAt: string;
}

export interface NotificationList {
  items: ServerNotification[];
  unread: number;
}

/** Which items to mark read. */
export type ReadWhich = number[] | 'all';

const text = (value: unknown): string | undefined =>
  typeof value === 'string' && value ? value : undefined;

/** The items of an answer that have an id, a kind and a moment; anything else is skipped. */
export function readNotificationList(answer: unknown): NotificationList {
  const body = (typeof answer === 'object' && answer !== null ? answer : {}) as Record<
    string,
    unknown
  >;
  const items: ServerNotification[] = [];
  for (const raw of Array.isArray(body['items']) ? (body['items'] as unknown[]) : []) {
    if (typeof raw !== 'object' || raw === null) continue;
    const r = raw as Record<string, unknown>;
    if (typeof r['id'] !== 'number' || typeof r['kind'] !== 'string') continue;
    const data = r['data'];
    const item: ServerNotification = {
      id: r['id'],
      kind: r['kind'],
      data:
        typeof data === 'object' && data !== null && !Array.isArray(data)
          ? (data as Record<string, unknown>)
          : {},
      readAt: text(r['readAt']) ?? null,
      createdAt: text(r['createdAt']) ?? '',
    };
    for (const key of ['actorName', 'taskId', 'taskTitle', 'issueKey'] as const) {
      const value = text(r[key]);
      if (value) item[key] = value;
    }
    items.push(item);
  }
  const unread = body['unread'];
  return {
    items,
    unread:
      typeof unread === 'number' && unread >= 0
        ? unread
        : items.filter((i) => i.readAt === null).length,
  };
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** The open count of an end-of-day item. */
function openCount(item: ServerNotification): number {
  const open = item.data['open'];
  return typeof open === 'number' ? open : 0;
}

export function notificationTitle(item: ServerNotification): string {
  const actor = item.actorName || 'Someone';
  switch (item.kind) {
    case 'reminder':
      return 'Reminder';
    case 'day_end':
      return `${plural(openCount(item), 'task')} still open today`;
    case 'mention':
      return `${actor} mentioned you`;
    case 'assigned':
      return `${actor} assigned you`;
    case 'comment':
      return `${actor} commented`;
    case 'status': {
      const changes = readChanges(item.data['changes']);
      if (changes.length) return `${actor} ${changes.map(changePhrase).join(', ')}`;
      return `${actor} updated an issue`;
    }
    default:
      return `${actor} updated an issue`;
  }
}

/** The titles an end-of-day item lists, as texts. */
export function dayEndTitles(item: ServerNotification): string[] {
  const titles = item.data['titles'];
  return Array.isArray(titles) ? titles.filter((t): t is string => typeof t === 'string') : [];
}

export function notificationSnippet(item: ServerNotification): string | undefined {
  return text(item.data['snippet']);
}

/** The issue key and task title, as one line ("ENG-4 Fix login"). */
export function notificationTask(item: ServerNotification): string {
  return `${item.issueKey ? `${item.issueKey} ` : ''}${item.taskTitle ?? ''}`;
}

/** The body of the alert that announces an item. */
export function notificationBody(item: ServerNotification): string {
  const snippet = notificationSnippet(item);
  return notificationTask(item) + (snippet ? `: ${snippet}` : '');
}

const MINUTE = 60_000;

/** How long ago an item was made: "just now", "5 min ago", "3 h ago", "2 d ago", then the day. */
export function notificationAge(createdAt: string, now: number): string {
  const made = Date.parse(createdAt);
  if (!Number.isFinite(made)) return '';
  const minutes = (now - made) / MINUTE;
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${Math.round(minutes)} min ago`;
  if (minutes < 1440) return `${Math.round(minutes / 60)} h ago`;
  if (minutes < 10_080) return `${Math.round(minutes / 1440)} d ago`;
  return new Date(made).toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
}

/** The bell's count badge. */
export function unreadBadge(unread: number): string {
  return unread > 99 ? '99+' : String(unread);
}

/** The bell's label. */
export function bellLabel(unread: number): string {
  return unread > 0 ? `Notifications, ${unread} unread` : 'Notifications';
}

/** The list with some items marked read at `now`, before the server has answered. */
export function markedRead(
  list: NotificationList,
  which: ReadWhich,
  now: string,
): NotificationList {
  const concerned = (item: ServerNotification) => which === 'all' || which.includes(item.id);
  let newlyRead = 0;
  const items = list.items.map((item) => {
    if (!concerned(item) || item.readAt !== null) return item;
    newlyRead++;
    return { ...item, readAt: now };
  });
  return { items, unread: which === 'all' ? 0 : Math.max(0, list.unread - newlyRead) };
}

/**
 * The unread items above the highest id seen, in list order (newest first); the list
 * holds the first page, so the count may be under the server's.
 */
export function newSince(list: NotificationList, highest: number): ServerNotification[] {
  return list.items.filter((i) => i.readAt === null && i.id > highest);
}
