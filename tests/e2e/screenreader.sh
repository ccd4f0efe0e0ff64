#!/usr/bin/env bash
# The menu as a blind user meets it: a screen reader's view over the real accessibility bus
# (AT-SPI, as Orca reads it), the keys pressed with xdotool. The reader (tools/reader.py) checks
# the window names, the title spoken at each Down, that no hidden helper is in the tree or sends
# news, the folder browser's path and levels, the word at the end of a text box, the progress
# values rising during a run and the messages said whole.
source "$(dirname "$0")/lib.sh"
e2e_begin

python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
command -v dbus-daemon >/dev/null || e2e_skip "dbus-daemon is not installed"
command -v dbus-send >/dev/null || e2e_skip "dbus-send is not installed"
[[ -x $launcher ]] || e2e_skip "at-spi2-core is not installed"
"$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null ||
    e2e_skip "Python's AT-SPI bindings (python3-gi, gir1.2-atspi-2.0) are not installed"

# A private session bus; the accessibility bus is started on it on demand, as on a desktop.
bus_pid=
trap 'rc=$?; [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null; (exit $rc); e2e_cleanup' EXIT
# A child of this script, not a daemon of its own: whatever ends the test ends the bus, and the
# accessibility bus goes with it.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_WORK/bus.address" 2>"$E2E_WORK/bus.log" &
bus_pid=$!
for ((i = 0; i < 50 * E2E_WAIT_SCALE; i++)); do
    [[ -s $E2E_WORK/bus.address ]] && break
    kill -0 "$bus_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -s $E2E_WORK/bus.address ]] || e2e_skip "no session bus could start: $(cat "$E2E_WORK/bus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_WORK/bus.address")
export DBUS_SESSION_BUS_ADDRESS
# As Orca does when it starts: assistive technology is on.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >"$E2E_WORK/a11y.address" 2>&1 || e2e_skip "the accessibility bus did not start: $(cat "$E2E_WORK/a11y.address")"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
    e2e_fail "could not switch assistive technology on"

e2e_start_menu
"$python" "$(dirname "$0")/tools/reader.py" "$E2E_MENU_PID" "$E2E_DISC" "$HOME" || e2e_fail "the screen reader's checks failed"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"
e2e_log "PASS"
