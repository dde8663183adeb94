#!/usr/bin/env bash
# Desktop figures under Xvfb (printed, not asserted). Usage: scripts/bench-desktop.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
cmake --build "$build" -j2 --target vantle vantle-cmd
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  dbus-run-session --config-file="$root/tests/desktop/session.conf" -- \
  node "$root/tests/desktop/bench.mjs" "$build" "${2:-7}"
