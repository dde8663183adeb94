import { describe, expect, it } from 'vitest';
import {
  bellLabel,
  markedRead,
  notificationAge,
  notificationBody,
  notificationTitle,
  readNotificationList,
  unreadBadge,
  type ServerNotification,
} from './notifications';

const item = (over: Partial<ServerNotification> = {}): ServerNotification => ({
  id: 1,
  kind: 'reminder',
  data: {},
  readAt: null,
  createdAt: '2026-03-02T10:00:00.000Z',
  ...over,
});

describe('notification titles', () => {
  it.each<[string, Partial<ServerNotification>, string]>([
    ['reminder', { kind: 'reminder' }, 'Reminder'],
    [
      'day end, several',
      { kind: 'day_end', data: { open: 3, titles: [] } },
      '3 tasks still open today',
    ],
    ['day end, one', { kind: 'day_end', data: { open: 1 } }, '1 task still open today'],
    ['mention', { kind: 'mention', actorName: 'Bo' }, 'Bo mentioned you'],
    ['assigned, no actor', { kind: 'assigned' }, 'Someone assigned you'],
    ['comment', { kind: 'comment', actorName: 'Bo' }, 'Bo commented'],
    [
      'status with changes',
      {
        kind: 'status',
        actorName: 'Bo',
        data: {
          changes: [
            { field: 'status', from: 'To do', to: 'Done' },
            { field: 'priority', from: null, to: 1 },
            { field: 'assignee', from: 'Ann', to: null },
            { field: 'labels', from: ['x'], to: [] },
            { field: 'completed', from: null, to: '2026-03-02T10:00:00.000Z' },
          ],
        },
      },
      'Bo changed status from To do to Done, set priority to P1, unassigned it, cleared labels, completed it',
    ],
    [
      'status without changes',
      { kind: 'status', actorName: 'Bo', data: {} },
      'Bo updated an issue',
    ],
    ['another kind', { kind: 'moved', actorName: 'Bo' }, 'Bo updated an issue'],
  ])('%s', (_, over, title) => {
    expect(notificationTitle(item(over))).toBe(title);
  });

  it('the alert body is the key and task title, then the snippet after a colon', () => {
    expect(
      notificationBody(
        item({ issueKey: 'ENG-4', taskTitle: 'Fix login', data: { snippet: 'on it' } }),
      ),
    ).toBe('ENG-4 Fix login: on it');
    expect(notificationBody(item({ taskTitle: 'Pay rent' }))).toBe('Pay rent');
  });
});

describe('the age of an item', () => {
  const made = Date.parse('2026-03-02T10:00:00.000Z');
  const MIN = 60_000;
  it.each<[number, string]>([
    [59_000, 'just now'],
    [MIN, '1 min ago'],
    [59.4 * MIN, '59 min ago'],
    [59.6 * MIN, '60 min ago'],
    [60 * MIN, '1 h ago'],
    [150 * MIN, '3 h ago'],
    [1439 * MIN, '24 h ago'],
    [1440 * MIN, '1 d ago'],
    [10_079 * MIN, '7 d ago'],
  ])('%d ms later reads "%s"', (later, text) => {
    expect(notificationAge('2026-03-02T10:00:00.000Z', made + later)).toBe(text);
  });

  it('a week or more shows the day and short month', () => {
    const text = notificationAge('2026-03-02T10:00:00.000Z', made + 10_080 * MIN);
    expect(text).toBe(
      new Date(made).toLocaleDateString(undefined, { day: 'numeric', month: 'short' }),
    );
    expect(text).toMatch(/2/);
  });
});

it('the bell reads its unread count, with 99+ above 99', () => {
  expect([bellLabel(0), bellLabel(4)]).toEqual(['Notifications', 'Notifications, 4 unread']);
  expect([unreadBadge(99), unreadBadge(100)]).toEqual(['99', '99+']);
});

describe('marking read before the server answers', () => {
  const list = {
    items: [item({ id: 3 }), item({ id: 2, readAt: '2026-03-01T00:00:00.000Z' }), item({ id: 1 })],
    unread: 5,
  };
  const now = '2026-03-02T12:00:00.000Z';

  it('given ids: the unread ones among them get now, the count drops by those', () => {
    const marked = markedRead(list, [2, 3], now);
    expect(marked.items.map((i) => i.readAt)).toEqual([now, '2026-03-01T00:00:00.000Z', null]);
    expect(marked.unread).toBe(4);
  });

  it('"all" marks every unread item and sets the count to 0, whatever the server held', () => {
    const marked = markedRead(list, 'all', now);
    expect(marked.items.every((i) => i.readAt !== null)).toBe(true);
    expect(marked.unread).toBe(0);
  });

  it('the count never goes below 0', () => {
    expect(markedRead({ ...list, unread: 0 }, [1, 3], now).unread).toBe(0);
  });
});

it('an answer is read leniently: unusable items are skipped, a missing count is counted', () => {
  const list = readNotificationList({
    items: [
      { id: 7, kind: 'comment', actorName: 'Bo', data: [], readAt: null, createdAt: 'x' },
      { id: '8', kind: 'comment' },
      null,
      { id: 6, kind: 'reminder', data: { open: 1 }, readAt: '2026-01-01T00:00:00.000Z' },
    ],
  });
  expect(list.items.map((i) => [i.id, i.data, i.readAt])).toEqual([
    [7, {}, null],
    [6, { open: 1 }, '2026-01-01T00:00:00.000Z'],
  ]);
  expect(list.unread).toBe(1);
  expect(readNotificationList('not json')).toEqual({ items: [], unread: 0 });
});
