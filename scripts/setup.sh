#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine (run as root or with sudo).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Node.js first: without one that can build the interface nothing else is worth installing.
source "$here/lib/node-check.sh"
node_step="$(node_plan "$root")" || exit 1

mapfile -t packages < <(grep -v '^\s*#' "$here/packages.txt" | grep -v '^\s*$')
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Only a system nodejs new enough for the interface is installed (node_plan said so).
if [ "$node_step" = install ]; then
    missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo_if_needed apt-get update -qq
    DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if [ "$node_step" = install ]; then
    node_plan "$root" >/dev/null || exit 1
fi

if [ -f "$root/ui/package-lock.json" ]; then
    if [ ! -d "$root/ui/node_modules" ] || [ "$root/ui/package-lock.json" -nt "$root/ui/node_modules/.package-lock.json" ]; then
        echo "setup: installing the interface's npm packages"
        (cd "$root/ui" && npm ci --no-audit --no-fund --loglevel=error)
    fi
fi
