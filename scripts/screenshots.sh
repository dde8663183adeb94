#!/usr/bin/env bash
# Screenshots of the running desktop window for the README (docs/screenshots/), under Xvfb.
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
cmake --build "$build" -j2 --target vantle vantle-cmd
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  dbus-run-session --config-file="$root/tests/desktop/session.conf" -- \
  node "$root/tests/desktop/screenshots.mjs" "$build" "$root/docs/screenshots"
