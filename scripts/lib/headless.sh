# Sourced by the desktop scripts: the virtual display and the private session bus they run the program on.
# Both helpers replace the calling shell with the command (exec), as the scripts end with it.

vantle_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# COMMAND on a virtual display of its own (Xvfb, 1600x1000, no TCP listener). The accessibility bridge
# stays off: it would look for a bus of its own and stall start-up.
exec_on_virtual_display() {
    export NO_AT_BRIDGE=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$@"
}

# COMMAND on a virtual display and a private session bus with no D-Bus activation: nothing of the
# caller's desktop leaks in.
exec_headless() {
    unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
    exec_on_virtual_display dbus-run-session --config-file="$vantle_root/tests/desktop/session.conf" -- "$@"
}
