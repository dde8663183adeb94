#!/usr/bin/env bash
# Desktop tests: the real vantle under Xvfb on a private session bus with no D-Bus activation, driven
# through xdotool, the tray's D-Bus interface and WebKitWebDriver.
# Usage: scripts/test-desktop.sh [BUILD_DIR] [NAME-FILTER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")

missing=()
for tool in xvfb-run dbus-run-session xdotool xwininfo xprop import gdbus pgrep node WebKitWebDriver gnome-keyring-daemon curl; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "test-desktop: missing tools: ${missing[*]} (install the packages in scripts/packages.txt)" >&2
  exit 2
fi

# The account test runs the server too: $VANTLE_SERVER, else the one built here.
targets=(vantle vantle-cmd vantle-test-notifyd vantle-test-wmclose)
[[ -n "${VANTLE_SERVER:-}" ]] || targets+=(vantle-server)
cmake --build "$build" -j2 --target "${targets[@]}"

source "$root/scripts/lib/headless.sh"
exec_headless node "$root/tests/desktop/run.mjs" "$build" "${2:-}"
