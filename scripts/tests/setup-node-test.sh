#!/usr/bin/env bash
# Checks scripts/setup.sh's Node.js step on a copy of the scripts, with fake node, npm, apt-cache,
# apt-get and dpkg-query commands on a PATH that holds nothing else: an old or missing Node.js is
# refused before anything is installed, and Debian's nodejs is installed only when it is new enough.
# Prints "N passed, N failed".
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scripts="$(dirname "$here")"
bash_bin="$(command -v bash)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A copy of the repository parts set-up reads; no package-lock.json, so no npm install.
mkdir -p "$work/repo/scripts/lib" "$work/repo/ui"
cp "$scripts/setup.sh" "$work/repo/scripts/"
cp "$scripts/lib/node-check.sh" "$work/repo/scripts/lib/"
cp "$scripts/packages.txt" "$work/repo/scripts/"
cp "$scripts/../ui/package.json" "$work/repo/ui/"
min="$(sed -n 's/.*"node": *">= *\([0-9][0-9.]*\)".*/\1/p' "$scripts/../ui/package.json")"

# The real tools set-up needs, and nothing named node or npm.
mkdir -p "$work/tools"
for tool in dirname id grep sed head cat chmod; do ln -s "$(command -v "$tool")" "$work/tools/$tool"; done

passed=0
failed=0
check() { # name, condition result
    if [ "$2" -eq 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $1" >&2
        sed 's/^/  | /' "$work/out" >&2
    fi
}

# fakes NODE_VERSION CANDIDATE: node (absent when NODE_VERSION is empty) and npm, apt-cache
# answering CANDIDATE, apt-get recording its calls (an install of nodejs brings that version),
# and dpkg-query calling every listed package installed.
fakes() {
    local bin="$work/bin"
    rm -rf "$bin" "$work/apt.log"
    mkdir -p "$bin"
    if [ -n "$1" ]; then
        printf '#!%s\necho %s\n' "$bash_bin" "$1" >"$bin/node"
        printf '#!%s\necho 10.0.0\n' "$bash_bin" >"$bin/npm"
    fi
    printf '#!%s\nprintf "nodejs:\\n  Installed: (none)\\n  Candidate: %%s\\n" "%s"\n' "$bash_bin" "$2" >"$bin/apt-cache"
    cat >"$bin/apt-get" <<FAKE
#!$bash_bin
echo "\$*" >>"$work/apt.log"
if [[ " \$* " == *" nodejs "* ]]; then
    printf '#!%s\necho v%s\n' "$bash_bin" "${2%%[-+~]*}" >"$bin/node"
    printf '#!%s\necho 9.2.0\n' "$bash_bin" >"$bin/npm"
    chmod +x "$bin/node" "$bin/npm"
fi
FAKE
    printf '#!%s\necho "install ok installed"\n' "$bash_bin" >"$bin/dpkg-query"
    chmod +x "$bin"/*
}

setup_with() { # NODE_VERSION CANDIDATE → exit code of setup.sh; its output in $work/out
    fakes "$1" "$2"
    PATH="$work/bin:$work/tools" "$bash_bin" "$work/repo/scripts/setup.sh" >"$work/out" 2>&1
}

# refused NAME TEXT...: set-up failed, its message names each TEXT, and nothing was installed.
refused() {
    local name="$1" text ok=0
    shift
    [ "$rc" -ne 0 ] || ok=1
    for text in "needs Node.js $min or newer" nodejs.org "$@"; do
        grep -qF -- "$text" "$work/out" || ok=1
    done
    [ ! -e "$work/apt.log" ] || ok=1
    check "$name" "$ok"
}

for old in v18.19.0 v20.18.3 v20.9.0 garbage; do
    setup_with "$old" "20.19.2+dfsg-1"
    rc=$?
    refused "node $old is refused before anything is installed" "$old"
done

setup_with "" "18.19.0+dfsg-6~deb12u2"
rc=$?
refused "no node: Debian's nodejs 18 is not installed" "18.19.0+dfsg-6~deb12u2"

setup_with "" "(none)"
rc=$?
refused "no node and no nodejs package: refused"

# A node new enough is used as it is.
for good in "v$min.0" v22.3.0; do
    setup_with "$good" "18.19.0+dfsg-6~deb12u2" && [ ! -e "$work/apt.log" ]
    check "node $good is accepted and nothing is installed" $?
done

# No node, and this system's nodejs is new enough: it is installed.
setup_with "" "20.19.2+dfsg-1" && grep -q 'install .*nodejs npm' "$work/apt.log"
check "no node: a new enough nodejs package is installed" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
