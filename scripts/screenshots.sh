#!/usr/bin/env bash
# Screenshots of the running desktop window for the README (docs/screenshots/), under Xvfb.
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
cmake --build "$build" -j2 --target vantle vantle-cmd
source "$root/scripts/lib/headless.sh"
exec_headless node "$root/tests/desktop/screenshots.mjs" "$build" "$root/docs/screenshots"
