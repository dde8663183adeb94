// Test helper: the network between a client and the real server, as a fetch the test can
// cut ("offline"), make lose an answer after the server applied the request, or have
// answer for a path in the server's place; it records every request that went out.
export interface SentRequest {
  method: string;
  path: string;
  body: unknown;
  headers: Record<string, string>;
}

export interface Link {
  fetch: typeof fetch;
  offline: boolean;
  sent: SentRequest[];
  /** The next `n` answers matching `match` are lost after the server has handled them. */
  loseAnswers(n: number, match?: (r: SentRequest) => boolean): void;
  /** Answers matching requests itself (what a server without that endpoint would say). */
  answer(match: (r: SentRequest) => boolean, respond: () => Response): void;
  /** The recorded requests other than the given paths' (sign-in, health). */
  writes(): SentRequest[];
}

export function link(): Link {
  let lose = 0;
  let loseMatch: (r: SentRequest) => boolean = () => true;
  const answers: { match: (r: SentRequest) => boolean; respond: () => Response }[] = [];
  const l: Link = {
    offline: false,
    sent: [],
    loseAnswers(n, match = () => true) {
      lose = n;
      loseMatch = match;
    },
    answer(match, respond) {
      answers.push({ match, respond });
    },
    writes: () => l.sent.filter((r) => r.method !== 'GET'),
    fetch: async (input, init) => {
      if (l.offline) throw new TypeError('fetch failed');
      const url = new URL(String(input));
      const headers = Object.fromEntries(new Headers(init?.headers).entries());
      let body: unknown = init?.body;
      if (typeof body === 'string') {
        try {
          body = JSON.parse(body);
        } catch {
          // Kept as text.
        }
      }
      const request: SentRequest = {
        method: init?.method ?? 'GET',
        path: url.pathname + url.search,
        body,
        headers,
      };
      const own = answers.find((a) => a.match(request));
      if (own) return own.respond();
      l.sent.push(request);
      const response = await fetch(input, init);
      if (lose > 0 && loseMatch(request)) {
        lose--;
        await response.arrayBuffer();
        throw new TypeError('fetch failed: the answer was lost');
      }
      return response;
    },
  };
  return l;
}
