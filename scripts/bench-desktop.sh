#!/usr/bin/env bash
# Desktop figures under Xvfb (printed, not asserted). Usage: scripts/bench-desktop.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
cmake --build "$build" -j2 --target vantle vantle-cmd
source "$root/scripts/lib/headless.sh"
exec_headless node "$root/tests/desktop/bench.mjs" "$build" "${2:-7}"
