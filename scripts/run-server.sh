#!/usr/bin/env bash
# Installs what is missing, builds vantle-server and runs it: 127.0.0.1:8787, data in
# $XDG_DATA_HOME/vantle-server/server.db. Arguments go to vantle-server (see --help). Ctrl+C drains and stops it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$(realpath -m "${VANTLE_BUILD_DIR:-$root/build}")"

"$root/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset default -B "$build")
fi
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target vantle-server
exec "$build/packages/server/vantle-server" "$@"
