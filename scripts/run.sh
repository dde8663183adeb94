#!/usr/bin/env bash
# Installs what is missing, builds (interface included) and runs the desktop program on its local store.
# Arguments go to vantle, e.g. --hidden. Without a display it starts a virtual one (Xvfb) and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$(realpath -m "${VANTLE_BUILD_DIR:-$root/build}")"

"$root/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset default -B "$build")
fi
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target vantle vantle-cmd

run=("$build/src/main/vantle" "$@")
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  # The tray and notifications talk over a session bus; give the program its own when there is none.
  run=(dbus-run-session -- "${run[@]}")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Vantle on a virtual display (Xvfb, 1600x1000). Close it with Ctrl+C." >&2
  source "$root/scripts/lib/headless.sh"
  exec_on_virtual_display "${run[@]}"
fi
exec "${run[@]}"
