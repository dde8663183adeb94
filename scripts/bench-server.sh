#!/usr/bin/env bash
# Load figures for vantle-server on loopback, each beside its baseline from the same run and its target.
# Prints figures; never fails on one. Usage: scripts/bench-server.sh [--smoke]
#   --smoke: a short run (1 s per wrk run, 200 tasks, 50 streams) that only checks the bench still works.
#   VANTLE_BENCH_SECONDS sets each wrk run (default 10); VANTLE_BUILD_DIR the build folder (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$(realpath -m "${VANTLE_BUILD_DIR:-$root/build}")"
smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1
secs="${VANTLE_BENCH_SECONDS:-10}"
tasks=10000
streams=1000
if [ $smoke -eq 1 ]; then secs=1; tasks=200; streams=50; fi

cmake --build "$build" -j2 --target vantle-server vantle-minimal-server vantle-sync-cost vantle-stats-cost >/dev/null
bin="$build/packages/server"
load="$root/packages/server/bench/server_load.py"
ulimit -n 8192 2>/dev/null || true

tmp="$(mktemp -d /tmp/vantle-bench.XXXXXX)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

start() { # name, command… → sets PORT and PID
    local name="$1"
    shift
    "$@" >"$tmp/$name.out" 2>"$tmp/$name.err" &
    PID=$!
    pids+=("$PID")
    for _ in $(seq 100); do
        if grep -q '^listening on ' "$tmp/$name.out" 2>/dev/null; then break; fi
        sleep 0.1
    done
    PORT="$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$tmp/$name.out" | head -1)"
    [ -n "$PORT" ] || { echo "$name did not start"; cat "$tmp/$name.err"; exit 1; }
}

# wrk's "Requests/sec:" and its mean latency in milliseconds.
rps() { awk '/^Requests\/sec:/ { print $2 }' "$1"; }
latency_ms() {
    awk '$1 == "Latency" { v = $2; u = v; gsub(/[0-9.]/, "", u); gsub(/[a-z]/, "", v);
         f = (u == "us") ? 0.001 : (u == "s") ? 1000 : (u == "m") ? 60000 : 1; printf "%.3f", v * f }' "$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

start server "$bin/vantle-server" --listen 127.0.0.1:0 --db "sqlite:$tmp/server.db" --mail-outbox "$tmp/outbox"
server_port=$PORT server_pid=$PID
start minimal "$bin/vantle-minimal-server"
minimal_port=$PORT

echo "== vantle-server bench (wrk ${secs}s per run, loopback, $(nproc) cores) =="

wrk -t2 -c32 -d"${secs}s" "http://127.0.0.1:$minimal_port/healthz" >"$tmp/min.txt"
wrk -t2 -c32 -d"${secs}s" "http://127.0.0.1:$server_port/healthz" >"$tmp/health.txt"
min_rps=$(rps "$tmp/min.txt")
health_rps=$(rps "$tmp/health.txt")
echo "GET /healthz: $health_rps req/s; minimal Beast server: $min_rps req/s; ratio $(ratio "$health_rps" "$min_rps")x (target >= 0.8x)"

read -r token user_id < <(python3 "$load" seed --port "$server_port" --tasks "$tasks")
wrk -t1 -c1 -d"${secs}s" -H "Authorization: Bearer $token" "http://127.0.0.1:$server_port/v1/sync" >"$tmp/sync.txt"
sync_ms=$(latency_ms "$tmp/sync.txt")
inproc="$("$bin/vantle-sync-cost" "sqlite:$tmp/server.db" "$user_id" 20)"
inproc_ms=$(echo "$inproc" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p')
echo "GET /v1/sync ($tasks tasks): mean $sync_ms ms per request (one connection); $inproc;" \
    "ratio $(ratio "$sync_ms" "$inproc_ms")x (target <= 2x)"

wrk -t1 -c1 -d"${secs}s" -H "Authorization: Bearer $token" \
    "http://127.0.0.1:$server_port/v1/stats?days=90&tz=America%2FNew_York" >"$tmp/stats.txt"
echo "GET /v1/stats?days=90 ($tasks tasks): mean $(latency_ms "$tmp/stats.txt") ms per request (one connection)"
# The answer against its own query, in process, at 10,000 of 100,000 stored tasks.
echo "$("$bin/vantle-stats-cost")" "(target <= 2x)"

cat >"$tmp/post.lua" <<LUA
wrk.method = "POST"
wrk.body = '{"title":"bench task"}'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $token"
LUA
wrk -t2 -c8 -d"${secs}s" -s "$tmp/post.lua" "http://127.0.0.1:$server_port/v1/tasks" >"$tmp/post.txt"
echo "POST /v1/tasks: $(rps "$tmp/post.txt") req/s, mean $(latency_ms "$tmp/post.txt") ms (8 connections, SQLite WAL, synchronous writes)"

# The streams are measured on a fresh process over the same data: the heap the sync runs above left behind
# (the C library keeps freed memory for reuse) would otherwise hide what the streams themselves cost.
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
start server2 "$bin/vantle-server" --listen 127.0.0.1:0 --db "sqlite:$tmp/server.db" --mail-outbox "$tmp/outbox"
server_port=$PORT server_pid=$PID
rss_before=$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$server_pid/status")
echo "server RSS before the streams: $rss_before MB"
python3 "$load" streams --port "$server_port" --token "$token" --count "$streams" --pid "$server_pid" --rounds 5 |
    sed -e 's/\(one change to all .*\)$/\1 (target <= 100 ms)/' -e 's/\(RSS with .* MB\)$/\1 (target < 100 MB)/'
