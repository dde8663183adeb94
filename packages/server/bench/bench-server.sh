#!/usr/bin/env bash
# Load figures for vantle-server with wrk on loopback: requests per second and latency for the routes that
# need no sign-in, over SQLite (and PostgreSQL when VANTLE_TEST_PG_URL is set). Prints figures; never fails on
# a slow machine. Usage: packages/server/bench/bench-server.sh [BUILD_DIR] (default build/)
#   VANTLE_BENCH_SECONDS (default 5), VANTLE_BENCH_CONNECTIONS (default 32)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
server="$build/packages/server/vantle-server"
seconds="${VANTLE_BENCH_SECONDS:-5}"
connections="${VANTLE_BENCH_CONNECTIONS:-32}"
command -v wrk >/dev/null || { echo "bench-server: wrk is missing (scripts/setup.sh installs it)" >&2; exit 2; }
[ -x "$server" ] || { echo "bench-server: build $server first" >&2; exit 2; }

run_one() { # label, --db value
    local label="$1" db="$2" dir pid port
    dir="$(mktemp -d)"
    "$server" --listen 127.0.0.1:0 --db "$db" >"$dir/out" 2>"$dir/log" &
    pid=$!
    for _ in $(seq 100); do
        grep -q '^listening on' "$dir/out" 2>/dev/null && break
        sleep 0.1
    done
    port="$(grep -oE '[0-9]+$' "$dir/out")"
    for path in /healthz /v1/site; do
        wrk -t2 -c"$connections" -d"${seconds}s" --latency "http://127.0.0.1:$port$path" >"$dir/wrk" 2>&1
        printf '%-9s %-9s %10s req/s   p50 %8s   p99 %8s\n' "$label" "$path" \
            "$(awk '/Requests\/sec/ { print $2 }' "$dir/wrk")" \
            "$(awk '$1 == "50%" { print $2 }' "$dir/wrk")" "$(awk '$1 == "99%" { print $2 }' "$dir/wrk")"
    done
    kill -TERM "$pid"
    wait "$pid" || true
    rm -rf "$dir"
}

echo "wrk: 2 threads, $connections connections, ${seconds}s per route, $(nproc) cores"
tmp="$(mktemp -d)"
run_one sqlite "sqlite:$tmp/server.db"
rm -rf "$tmp"
if [ -n "${VANTLE_TEST_PG_URL:-}" ]; then
    run_one postgres "$VANTLE_TEST_PG_URL"
fi
