#!/usr/bin/env python3
"""Load helpers for scripts/bench-server.sh, on loopback only.

  seed    --port P --tasks N            signs up a user, creates N tasks; prints "TOKEN USER_ID"
  streams --port P --token T --count N --pid PID [--rounds R]
          opens N event streams, waits for "ready" on all, reads the server's RSS, then times how long one
          change takes to reach every stream (R times); prints the figures.
"""
import argparse
import http.client
import json
import selectors
import socket
import statistics
import sys
import threading
import time
import uuid


def call(port, method, path, body=None, token=None, conn=None):
    own = conn is None
    conn = conn or http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    headers = {"Content-Type": "application/json", "X-Vantle-Instance": "bench"}
    if token:
        headers["Authorization"] = "Bearer " + token
    conn.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
    r = conn.getresponse()
    data = r.read()
    if own:
        conn.close()
    if r.status >= 300:
        raise SystemExit(f"{method} {path}: {r.status} {data[:200]!r}")
    return json.loads(data) if data else None


def seed(args):
    email = f"bench-{uuid.uuid4().hex[:8]}@example.test"
    session = call(args.port, "POST", "/v1/auth/signup",
                   {"email": email, "name": "Bench", "password": "a long enough secret 42"})
    token = session["accessToken"]
    per = [args.tasks // args.workers + (1 if i < args.tasks % args.workers else 0) for i in range(args.workers)]

    def work(n, w):
        conn = http.client.HTTPConnection("127.0.0.1", args.port, timeout=60)
        for i in range(n):
            call(args.port, "POST", "/v1/tasks", {"title": f"task {w}.{i}"}, token, conn)
        conn.close()

    threads = [threading.Thread(target=work, args=(n, w)) for w, n in enumerate(per)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(token, session["user"]["id"])


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def streams(args):
    sel = selectors.DefaultSelector()
    socks = []
    request = (f"GET /v1/events?token={args.token} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Accept: text/event-stream\r\n\r\n").encode()
    for _ in range(args.count):
        s = socket.create_connection(("127.0.0.1", args.port))
        s.sendall(request)
        s.setblocking(False)
        socks.append(s)
        sel.register(s, selectors.EVENT_READ, {"buf": b"", "ready": False, "got": 0})

    def pump(until, done):
        while not done():
            left = until - time.monotonic()
            if left <= 0:
                return False
            for key, _ in sel.select(timeout=min(left, 0.5)):
                state = key.data
                chunk = key.fileobj.recv(65536)
                if not chunk:
                    raise SystemExit("a stream was closed by the server")
                state["buf"] += chunk
                if not state["ready"] and b"event: ready" in state["buf"]:
                    state["ready"] = True
                state["got"] = state["buf"].count(b"\nid: ") + state["buf"].startswith(b"id: ")
        return True

    states = [sel.get_key(s).data for s in socks]
    t0 = time.monotonic()
    if not pump(t0 + 120, lambda: all(st["ready"] for st in states)):
        raise SystemExit("not every stream became ready")
    opened = time.monotonic() - t0
    time.sleep(1.0)  # let the server settle before reading its memory
    rss = rss_mb(args.pid)
    times = []
    for r in range(args.rounds):
        want = r + 1
        start = time.monotonic()
        call(args.port, "PUT", "/v1/me/settings", {"bench": r}, args.token)
        if not pump(start + 30, lambda: all(st["got"] >= want for st in states)):
            raise SystemExit("a change did not reach every stream within 30 s")
        times.append((time.monotonic() - start) * 1000.0)
    print(f"streams open: {args.count} (all ready in {opened:.2f} s)")
    print(f"server RSS with {args.count} idle streams: {rss:.1f} MB")
    print(f"one change to all {args.count} streams (PUT settings to the last stream's message, {args.rounds} rounds): "
          f"median {statistics.median(times):.1f} ms, max {max(times):.1f} ms")
    for s in socks:
        s.close()


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="cmd", required=True)
    a = sub.add_parser("seed")
    a.add_argument("--port", type=int, required=True)
    a.add_argument("--tasks", type=int, default=10000)
    a.add_argument("--workers", type=int, default=4)
    b = sub.add_parser("streams")
    b.add_argument("--port", type=int, required=True)
    b.add_argument("--token", required=True)
    b.add_argument("--count", type=int, default=1000)
    b.add_argument("--pid", type=int, required=True)
    b.add_argument("--rounds", type=int, default=5)
    args = p.parse_args()
    seed(args) if args.cmd == "seed" else streams(args)


if __name__ == "__main__":
    sys.exit(main())
