#!/usr/bin/env bash
# Interface checks from a fresh checkout: install, type-check, lint, format, unit
# tests, production build, then the end-to-end tests in Debian's Chromium.
# Set VANTLE_CMD to a built vantle-cmd to run the store tests against the core too, and VANTLE_SERVER to a
# built vantle-server for the account tests (they also find build/packages/server/vantle-server).
set -euo pipefail

ui="$(cd "$(dirname "${BASH_SOURCE[0]}")/../ui" && pwd)"
cd "$ui"

step() { printf '\n==> %s\n' "$*"; }

# A fresh install only when the lock file is newer than what is installed (scripts/setup.sh may have just
# installed it, and the native build may be reading node_modules).
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  step "npm ci"
  npm ci --no-audit --no-fund
fi

step "svelte-check"
npx svelte-check --tsconfig ./tsconfig.json --fail-on-warnings

step "eslint"
npx eslint --max-warnings 0 .

step "prettier"
npx prettier --check .

step "vitest"
# The sync chaos test's faults follow a seed. The test command runs one fixed seed so that its result repeats;
# set VANTLE_CHAOS_SEED (and VANTLE_CHAOS_CHANGES) to explore other seeds by hand.
VANTLE_CHAOS_SEED="${VANTLE_CHAOS_SEED:-1}" npm test

step "build"
npm run build
test -f dist/index.html
bundle_kb=$(du -sk dist | cut -f1)
js_kb=$(du -ck dist/assets/*.js | tail -1 | cut -f1)
echo "bundle: ${bundle_kb} KiB in dist/ (scripts ${js_kb} KiB)"

step "end-to-end (Chromium)"
chromium="${CHROMIUM:-/usr/bin/chromium}"
if [[ ! -x "$chromium" ]]; then
  echo "Chromium is missing at $chromium (apt-get install chromium)" >&2
  exit 1
fi
CHROMIUM="$chromium" npm run e2e
