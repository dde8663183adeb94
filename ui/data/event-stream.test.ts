import { describe, expect, it } from 'vitest';
import { parseSse } from './event-stream';

describe('parseSse', () => {
  it('reads named events, ids, multi-line data and comments, keeping an unfinished message', () => {
    const text =
      ': heartbeat\n\n' +
      'event: ready\ndata: {"poll":0,"cursor":7}\n\n' +
      'id: 8\ndata: {"type":"changed",\r\ndata: "more":1}\r\n\r\n' +
      'event: expired\n\n' +
      'id: 9\ndata: {"type"';
    const { messages, rest } = parseSse(text);
    expect(messages).toEqual([
      { event: 'ready', data: '{"poll":0,"cursor":7}', id: undefined },
      { event: 'message', data: '{"type":"changed",\n"more":1}', id: '8' },
      { event: 'expired', data: '', id: undefined },
    ]);
    expect(rest).toBe('id: 9\ndata: {"type"');
  });
});
