#!/usr/bin/env bash
# Builds (interface included) and runs the desktop program. Arguments go to vantle, e.g. --hidden.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VANTLE_BUILD_DIR:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target vantle
exec "$build/src/main/vantle" "$@"
