#!/usr/bin/env bash
# A throwaway PostgreSQL 15 for the tests: initdb in a temporary folder (as the postgres user when run as
# root), listening on a free loopback port and a unix socket in that folder, with one database.
#   sourced:  source scripts/lib/postgres.sh; pg_start   # exports VANTLE_TEST_PG_URL and VANTLE_TEST_PG_DIR
#             … ; pg_stop                                # stops it and removes the folder
#   run:      scripts/lib/postgres.sh start   → prints the URL, then the folder
#             scripts/lib/postgres.sh stop DIR
pg_bin="${VANTLE_PG_BIN:-/usr/lib/postgresql/15/bin}"

pg_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_start() {
    local dir port
    dir="$(mktemp -d /tmp/vantle-pg.XXXXXX)" || return 1
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    chmod 700 "$dir"
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    if ! pg_as_owner "$pg_bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
        >"$dir/initdb.log" 2>&1; then
        echo "postgres: initdb failed:" >&2
        cat "$dir/initdb.log" >&2
        rm -rf "$dir"
        return 1
    fi
    # fsync off: this cluster lives for one test run and is thrown away; durability is SQLite's test.
    if ! pg_as_owner "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null; then
        echo "postgres: the server did not start:" >&2
        cat "$dir/server.log" >&2
        rm -rf "$dir"
        return 1
    fi
    if ! pg_as_owner "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U postgres vantle_test; then
        pg_as_owner "$pg_bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1
        rm -rf "$dir"
        return 1
    fi
    export VANTLE_TEST_PG_URL="postgresql://postgres@127.0.0.1:$port/vantle_test"
    export VANTLE_TEST_PG_DIR="$dir"
}

pg_stop() {
    local dir="${1:-${VANTLE_TEST_PG_DIR:-}}"
    [ -n "$dir" ] && [ -d "$dir/data" ] || return 0
    pg_as_owner "$pg_bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1
    rm -rf "$dir"
    unset VANTLE_TEST_PG_URL VANTLE_TEST_PG_DIR
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
    start) pg_start && echo "$VANTLE_TEST_PG_URL" && echo "$VANTLE_TEST_PG_DIR" ;;
    stop) pg_stop "${2:?usage: postgres.sh stop DIR}" ;;
    *)
        echo "usage: scripts/lib/postgres.sh start | stop DIR" >&2
        exit 2
        ;;
    esac
fi
