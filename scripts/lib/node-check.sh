# shellcheck shell=bash
# The interface builds with the Node.js named in ui/package.json ("engines": {"node": ">=X.Y"}).
# Sourced by scripts/setup.sh, which must never install a Node.js that cannot build it (Debian 12's is 18).

# node_min ROOT: the lowest Node.js version the interface accepts, e.g. "20.19".
node_min() {
    sed -n 's/.*"node": *">= *\([0-9][0-9.]*\)".*/\1/p' "$1/ui/package.json" | head -n 1
}

# version_at_least HAVE WANT: whether HAVE ("v20.19.1", or a Debian version such as
# "1:20.19.2+dfsg-1") is WANT or newer. An unreadable version is not.
version_at_least() {
    local have="${1#v}" want="$2" i a b
    have="${have#*:}"
    have="${have%%[-+~]*}"
    local IFS=.
    local -a h w
    read -r -a h <<<"$have"
    read -r -a w <<<"$want"
    [[ "${h[0]:-}" =~ ^[0-9]+$ ]] || return 1
    for i in 0 1 2; do
        a="${h[i]:-0}"
        b="${w[i]:-0}"
        [[ "$a" =~ ^[0-9]+$ ]] || a=0
        ((10#$a > 10#$b)) && return 0
        ((10#$a < 10#$b)) && return 1
    done
    return 0
}

# node_plan ROOT: prints "ok" when node and npm on PATH can build the interface, "install" when
# there is no node and this system's nodejs package is new enough; otherwise says on stderr what
# is needed and how to get it, and fails.
node_plan() {
    local min have candidate
    min="$(node_min "$1")"
    local how="Install Node.js $min or newer with its npm (from https://nodejs.org, with nvm \
(https://github.com/nvm-sh/nvm) or from the NodeSource packages (https://github.com/nodesource/distributions)), \
make sure it is the first 'node' on PATH ('node --version'), then run this again."
    if command -v node >/dev/null 2>&1; then
        have="$(node --version 2>/dev/null || true)"
        if ! version_at_least "$have" "$min"; then
            echo "setup: the interface needs Node.js $min or newer, but $(command -v node) is ${have:-of unknown version}." >&2
            echo "setup: $how" >&2
            return 1
        fi
        if ! command -v npm >/dev/null 2>&1; then
            echo "setup: Node.js $have is there but npm is not. $how" >&2
            return 1
        fi
        echo ok
        return 0
    fi
    candidate="$(apt-cache policy nodejs 2>/dev/null | sed -n 's/^ *Candidate: *//p' | head -n 1)"
    if [ -n "$candidate" ] && [ "$candidate" != "(none)" ] && version_at_least "$candidate" "$min"; then
        echo install
        return 0
    fi
    echo "setup: the interface needs Node.js $min or newer and there is none on PATH; this system's nodejs package (${candidate:-none}) is too old to build it, so it is not installed." >&2
    echo "setup: $how" >&2
    return 1
}
