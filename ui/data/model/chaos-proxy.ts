// Test helper: an HTTP proxy on loopback in front of the real server that, while its
// faults are on, picks at random (from a seed) to drop the connection, hold the answer
// past the client's time limit, answer 500/502/503/429 itself, or let the server apply
// the request and then lose the answer.
import { createServer, request, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export type Fault = 'drop' | 'delay' | 'status' | 'lost';

export interface ChaosProxy {
  url: string;
  faults: boolean;
  injected: Record<Fault, number>;
  close(): Promise<void>;
}

/** A small seeded generator (mulberry32): the same seed gives the same run of faults. */
export function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const STATUSES = [500, 502, 503, 429];

export async function chaosProxy(
  target: string,
  random: () => number,
  options: { rate: number; holdMs: number },
): Promise<ChaosProxy> {
  const upstream = new URL(target);
  const proxy: ChaosProxy = {
    url: '',
    faults: true,
    injected: { drop: 0, delay: 0, status: 0, lost: 0 },
    close: async () => {
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
    },
  };

  const forward = (req: IncomingMessage, body: Buffer) =>
    new Promise<{ status: number; headers: IncomingMessage['headers']; body: Buffer }>(
      (done, fail) => {
        const out = request(
          {
            host: upstream.hostname,
            port: upstream.port,
            method: req.method,
            path: req.url,
            headers: { ...req.headers, host: upstream.host },
          },
          (res) => {
            const chunks: Buffer[] = [];
            res.on('data', (c: Buffer) => chunks.push(c));
            res.on('end', () =>
              done({
                status: res.statusCode ?? 502,
                headers: res.headers,
                body: Buffer.concat(chunks),
              }),
            );
            res.on('error', fail);
          },
        );
        out.on('error', fail);
        out.end(body);
      },
    );

  const server: Server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on('data', (c: Buffer) => chunks.push(c));
    req.on('end', () => {
      void (async () => {
        const body = Buffer.concat(chunks);
        // The event stream and the health check pass untouched.
        const pick = proxy.faults && !req.url?.startsWith('/v1/events') ? random() : 1;
        const share = options.rate / 4;
        let fault: Fault | undefined;
        if (pick < share) fault = 'drop';
        else if (pick < 2 * share) fault = 'status';
        else if (pick < 3 * share) fault = 'delay';
        else if (pick < 4 * share) fault = 'lost';
        if (fault) proxy.injected[fault]++;
        if (fault === 'drop') {
          req.socket.destroy();
          return;
        }
        if (fault === 'status') {
          const status = STATUSES[Math.floor(random() * STATUSES.length)]!;
          res.writeHead(status, status === 429 ? { 'Retry-After': '1' } : {});
          res.end();
          return;
        }
        try {
          const answer = await forward(req, body);
          if (fault === 'lost') {
            req.socket.destroy();
            return;
          }
          if (fault === 'delay') await new Promise((r) => setTimeout(r, options.holdMs));
          if (res.destroyed) return;
          const headers = { ...answer.headers };
          delete headers['transfer-encoding'];
          headers['content-length'] = String(answer.body.length);
          res.writeHead(answer.status, headers);
          res.end(answer.body);
        } catch {
          req.socket.destroy();
        }
      })();
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  proxy.url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return proxy;
}
