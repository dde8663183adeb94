#!/usr/bin/env bash
# Runs COMMAND on a private session bus with a Secret Service of its own: gnome-keyring with a fresh
# keyring in a temporary home, unlocked with an empty password. Nothing of the caller's keyring is seen.
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    unset DBUS_SESSION_BUS_ADDRESS
    exec dbus-run-session --config-file="$here/../../../tests/desktop/session.conf" -- "$0" --inside "$@"
fi
shift

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The password is read up to the line break: an empty line makes and unlocks a keyring without one.
echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon answers before its Secret Service is on the bus; a first call then fails. Wait for it.
for _ in $(seq 1 100); do
    if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; then
        break
    fi
    sleep 0.05
done
export VANTLE_TEST_KEYRING=1
"$@"
