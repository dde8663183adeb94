#!/usr/bin/env bash
# Desktop figures under Xvfb (printed, not asserted). Usage: scripts/bench-desktop.sh [BUILD_DIR] [RUNS]
# Builds the host prototype of ../shared/reference/desktop-host (VANTLE_PROTOTYPE_SRC) beside the program,
# so its start-up and memory are measured in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
cmake --build "$build" -j2 --target vantle vantle-cmd

prototype_src="${VANTLE_PROTOTYPE_SRC:-$root/../shared/reference/desktop-host/host}"
if [ -f "$prototype_src/host.cpp" ]; then
    # Its page bundles a test font that is not shipped with it; any TrueType font serves.
    work="$build/bench-prototype"
    rm -rf "$work/src"
    mkdir -p "$work"
    cp -r "$prototype_src" "$work/src"
    font=$(find /usr/share/fonts -name '*.ttf' | sort | head -1)
    cp "$font" "$work/src/ui/vantle-test.ttf"
    cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$work/build" --target vantle-proto -j2 >/dev/null
    export VANTLE_PROTOTYPE="$work/build/vantle-proto"
else
    echo "bench: no prototype at $prototype_src; its figures are skipped"
fi

source "$root/scripts/lib/headless.sh"
exec_headless node "$root/tests/desktop/bench.mjs" "$build" "${2:-7}"
