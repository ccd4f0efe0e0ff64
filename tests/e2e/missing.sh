#!/usr/bin/env bash
# A program that cannot be started: the "Executing" message gives way to the error box at once,
# does not come back when the box is confirmed, and the main window takes the keys again.
source "$(dirname "$0")/lib.sh"
e2e_begin

# A copy of the sample disc whose catalogue gains a title with a program that is not there.
disc=$E2E_WORK/disc
mkdir -p "$disc"
cp -a "$E2E_DISC/tavimo" "$E2E_DISC/MENUDATA" "$disc/"
ln -s "$E2E_DISC/PACKAGES" "$disc/PACKAGES"
ln -s "$E2E_DISC/SETUP" "$disc/SETUP"
printf 'SETUP\\MISSING.SH,MENUDATA\\INFO\\SETUP.NFO,MENUDATA\\PICS\\SETUP.PNG,Missing Program\r\n' \
    >>"$disc/MENUDATA/MENUDATA.INI"
E2E_DISC=$disc
e2e_start_menu

mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)
# The sixth title, from the keyboard: the list has the focus when the menu starts.
for ((i = 0; i < 6; i++)); do
    xdotool key Down
    sleep 0.1
done
sleep 0.3
xdotool key Return # the action command
# The box: a window of the menu that is neither the main window nor the message window.
box=
for ((i = 0; i < 100; i++)); do
    box=$(e2e_windows | awk -v id="$E2E_MAIN_ID" -v w="$mw" -v h="$mh" '$1 != id && !($4 == w && $5 == h) { print $1; exit }')
    [[ -n $box ]] && break
    sleep 0.05
done
[[ -n $box ]] || e2e_fail "no error box for the missing program"
sleep 0.5
e2e_shot box >/dev/null
e2e_has_window "$mw" "$mh" && e2e_fail "the message window stayed on screen with the error box"
[[ $(xdotool getwindowfocus) == "$box" ]] || e2e_fail "the error box does not have the focus"

# Confirm the box from the keyboard.
xdotool key Return
for ((i = 0; i < 50; i++)); do
    e2e_windows | awk -v b="$box" '$1 == b { found = 1 } END { exit !found }' || break
    sleep 0.1
done
sleep 0.5
e2e_shot after-box >/dev/null
e2e_has_window "$mw" "$mh" && e2e_fail "the message window came back after the box"

# The main window takes the keys: Up picks the title above, whose picture shows.
xdotool key Up
e2e_wait_picture keys-again "$E2E_DISC/MENUDATA/PICS/ABOUT.PNG" \
    $((E2E_MAIN_X + $(skin_px mainfrmpictleft))) $((E2E_MAIN_Y + $(skin_px mainfrmpicttop))) 5 20 20 138 120 >/dev/null ||
    e2e_fail "the main window does not take the keys after the box"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

e2e_log "PASS"
