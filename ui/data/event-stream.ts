// The live event stream of a server: GET /v1/events as server-sent events, read over
// fetch so the same code runs in the web view, a browser and Node. It reconnects with
// a back-off, resumes from the last cursor in poll mode, and starts again at once
// after the computer woke up.
import type { ApiClient } from './api-client';
import type { StoreEvent } from './store';

const FIRST_BACKOFF = 1000;
const MAX_BACKOFF = 30_000;
const EXPIRED_BACKOFF = 100;

export interface SseMessage {
  event: string;
  data: string;
  id: string | undefined;
}

/** Splits a server-sent-events text into messages; returns them and the unfinished rest. */
export function parseSse(buffer: string): { messages: SseMessage[]; rest: string } {
  const messages: SseMessage[] = [];
  const blocks = buffer.replace(/\r\n?/g, '\n').split('\n\n');
  const rest = blocks.pop() ?? '';
  for (const block of blocks) {
    let event = 'message';
    let id: string | undefined;
    const data: string[] = [];
    for (const line of block.split('\n')) {
      if (line === '' || line.startsWith(':')) continue;
      const colon = line.indexOf(':');
      const field = colon < 0 ? line : line.slice(0, colon);
      let value = colon < 0 ? '' : line.slice(colon + 1);
      if (value.startsWith(' ')) value = value.slice(1);
      if (field === 'event') event = value;
      else if (field === 'data') data.push(value);
      else if (field === 'id') id = value;
    }
    if (data.length > 0 || event !== 'message') messages.push({ event, data: data.join('\n'), id });
  }
  return { messages, rest };
}

function hidden(): boolean {
  return typeof document !== 'undefined' && document.visibilityState === 'hidden';
}

/** Follows the stream until the returned function is called. */
export function subscribeEvents(
  api: ApiClient,
  onEvent: (event: StoreEvent) => void,
  onLive?: (up: boolean) => void,
  fetcher: typeof fetch = (input, init) => fetch(input, init),
): () => void {
  let stopped = false;
  let stream: AbortController | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let backoff = FIRST_BACKOFF;
  let cursor: number | undefined;
  let poll = 0;

  const schedule = (ms: number) => {
    clearTimeout(timer);
    timer = setTimeout(() => void connect(), ms);
  };

  // One stream ended (error, end or "expired"): poll mode waits its interval quietly,
  // a lasting connection reports the loss and backs off.
  const ended = (readyWasSeen: boolean) => {
    stream = undefined;
    if (stopped) return;
    if (poll > 0 && readyWasSeen) {
      schedule(poll);
      return;
    }
    onLive?.(false);
    schedule(backoff);
    backoff = Math.min(backoff * 2, MAX_BACKOFF);
  };

  const connect = async () => {
    if (stopped || stream) return;
    if (poll > 0 && hidden()) return;
    const token = await api.freshToken();
    if (!token || stopped) return;
    let query = `token=${encodeURIComponent(token)}`;
    if (poll > 0 && cursor !== undefined) query += `&since=${cursor}`;
    const controller = new AbortController();
    stream = controller;
    let ready = false;
    try {
      const response = await fetcher(`${api.apiBase}/events?${query}`, {
        headers: { Accept: 'text/event-stream' },
        signal: controller.signal,
      });
      if (!response.ok || !response.body) throw new Error(`event stream ${response.status}`);
      const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
      let buffer = '';
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        const parsed = parseSse(buffer + value);
        buffer = parsed.rest;
        for (const message of parsed.messages) {
          if (message.event === 'ready') {
            ready = true;
            backoff = FIRST_BACKOFF;
            try {
              const info = JSON.parse(message.data) as { poll?: unknown; cursor?: unknown };
              poll = typeof info.poll === 'number' ? info.poll : 0;
              if (typeof info.cursor === 'number') cursor = info.cursor;
            } catch {
              poll = 0;
            }
            onLive?.(true);
          } else if (message.event === 'expired') {
            backoff = EXPIRED_BACKOFF;
            controller.abort();
          } else if (message.event === 'message') {
            const id = message.id === undefined ? NaN : Number(message.id);
            if (Number.isFinite(id)) cursor = id;
            try {
              const data: unknown = JSON.parse(message.data);
              if (typeof data === 'object' && data !== null) onEvent(data as StoreEvent);
            } catch {
              // An unreadable message is skipped.
            }
          }
        }
      }
    } catch {
      // Handled below like the end of the stream.
    }
    if (stream === controller) ended(ready);
  };

  const restart = () => {
    if (stopped) return;
    stream?.abort();
    stream = undefined;
    backoff = FIRST_BACKOFF;
    onLive?.(false);
    clearTimeout(timer);
    void connect();
  };
  const unwake = api.onWake(restart);
  const visible = () => {
    if (!hidden() && poll > 0 && !stream) void connect();
  };
  if (typeof document !== 'undefined') document.addEventListener('visibilitychange', visible);

  void connect();
  return () => {
    stopped = true;
    clearTimeout(timer);
    stream?.abort();
    stream = undefined;
    unwake();
    if (typeof document !== 'undefined') document.removeEventListener('visibilitychange', visible);
  };
}
