#!/usr/bin/env bash
# The whole main path from the keyboard alone, the pointer parked outside every window: pick a
# title, read its info, close the viewer, unpack into a new folder, unpack again and answer the
# question about the files already there, cancel a third run, exit.
source "$(dirname "$0")/lib.sh"
e2e_begin
[[ -d $E2E_SOURCES/STARTER ]] || e2e_fail "no unpacked sources in '$E2E_SOURCES'"
e2e_start_menu

press() # KEY... with a pause after each, as a user types
{
    local k
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.25
    done
}

# Picks the window of size $1 x $2 or fails with $3.
wait_for() { e2e_wait_window "$1" "$2" 5 || e2e_fail "$3 (${1}x${2}) did not open"; }

vw=$(skin_px viewnfofrmwidth)
vh=$(skin_px viewnfofrmheight)
bw=$(skin_px browserfrmwidth)
bh=$(skin_px browserfrmheight)
mdw=$(skin_px makedirfrmwidth)
mdh=$(skin_px makedirfrmheight)
uw=$(skin_px unzipformwidth)
uh=$(skin_px unzipformheight)
mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)

# The title list has the focus when the menu starts: Down picks the first title, whose picture
# shows.
press Down
shot=$(e2e_shot title)
e2e_expect_picture "$shot" "$E2E_DISC/MENUDATA/PICS/STARTER.BMP" \
    $((E2E_MAIN_X + $(skin_px mainfrmpictleft))) $((E2E_MAIN_Y + $(skin_px mainfrmpicttop))) 20 20 138 120 ||
    e2e_fail "Down did not pick the first title"

# Tab to the info button, which lights up as under the pointer; Enter opens the viewer, Esc closes it.
press Tab
info_x=$((E2E_MAIN_X + $(skin_px mainfrminfobuttonleft)))
info_y=$((E2E_MAIN_Y + $(skin_px mainfrminfobuttontop)))
shot=$(e2e_shot info-focused)
e2e_expect_picture "$shot" "$E2E_GFX/INFO2.BMP" "$info_x" "$info_y" "${E2E_BUTTON_PROBES[@]}" ||
    e2e_fail "the focused info button does not show its highlighted image"
press Return
wait_for "$vw" "$vh" "the viewer" >/dev/null
sleep 0.3
e2e_shot viewer >/dev/null
press Escape
e2e_wait_window_gone "$vw" "$vh" 5 || e2e_fail "Esc did not close the viewer"

# Tab to the action button, Enter: the browser opens in the home folder.
press Tab Return
found=$(wait_for "$bw" "$bh" "the folder browser")
read -r _ bx by <<<"$found"
sleep 0.3
e2e_shot browser >/dev/null
# Drive list, folder list, then the new-folder button.
press Tab Tab Return
wait_for "$mdw" "$mdh" "the new-folder window" >/dev/null
sleep 0.3
name="Keyboard Kit"
# Typed key by key, as everything else here.
for ((i = 0; i < ${#name}; i++)); do
    c=${name:i:1}
    xdotool key "$([[ $c == ' ' ]] && echo space || echo "$c")"
    sleep 0.03
done
sleep 0.2
e2e_shot new-folder >/dev/null
press Return
e2e_wait_window_gone "$mdw" "$mdh" 5 || e2e_fail "Enter did not make the folder"
dest=$HOME/$name
[[ -d $dest ]] || e2e_fail "the new-folder window did not make $dest"
# From the new-folder button to OK, and unpack.
press Tab Return
e2e_wait_same_tree "$E2E_SOURCES/STARTER/Starter Kit" "$dest/Starter Kit" ||
    e2e_fail "the starter package did not unpack into $dest"
e2e_wait_window_gone "$uw" "$uh" 10 || e2e_fail "the progress window stayed"
files=$(find "$E2E_SOURCES/STARTER/Starter Kit" -type f | wc -l)
e2e_expect_message_shown "Unpacked $files files into $(cd "$dest" && pwd -P)/" unpacked \
    "the message saying where the files went"
# Esc puts the message away.
press Escape
e2e_wait_window_gone "$mw" "$mh" 5 || e2e_fail "Esc did not hide the message window"

# Again into the same folder: one question about the files already there. Keep them (the
# question's own choice for Enter): a file changed since stays as it is.
echo "changed by the user" >"$dest/Starter Kit/README.txt"
press Tab Tab Tab Tab
e2e_shot before-second-run >/dev/null
press Return
found=$(wait_for "$bw" "$bh" "the folder browser, the second time")
sleep 0.3
# Each window opens with the focus on its first stop: drive list, folder list, new folder, OK.
press Tab Tab Tab Return
sleep 1
e2e_shot question >/dev/null
e2e_has_window "$uw" "$uh" && e2e_fail "the run started before the question was answered"
press Return
e2e_wait_window_gone "$uw" "$uh" 10 || e2e_fail "the progress window stayed after the second run"
[[ $(cat "$dest/Starter Kit/README.txt") == "changed by the user" ]] ||
    e2e_fail "Keep existing files replaced a file"
e2e_expect_message_shown "Unpacked 0 files into $(cd "$dest" && pwd -P)/" kept "the message after the second run"
press Escape
e2e_wait_window_gone "$mw" "$mh" 5 || e2e_fail "Esc did not hide the message window"

# A third run of the large package, cancelled with Esc in the progress window.
# From the action button round to the titles; two down is the large package.
press Tab Tab Down Down Tab Tab Return
found=$(wait_for "$bw" "$bh" "the folder browser, the third time")
sleep 0.3
press Tab Tab Tab Return
found=$(wait_for "$uw" "$uh" "the progress window")
sleep 0.3
e2e_shot progress >/dev/null
press Escape
e2e_wait_window_gone "$uw" "$uh" 3 || e2e_fail "Esc did not cancel the run"
sleep 0.5
e2e_has_window "$mw" "$mh" && e2e_fail "a cancelled run said it unpacked its files"
written=$(find "$dest" -name '*.bin' -type f | wc -l)
e2e_log "cancelled after $written files of the large package"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

# Exit: Tab to the exit button, Enter.
press Tab
e2e_shot before-exit >/dev/null
press Return
e2e_wait_menu_end 5 || e2e_fail "Enter on the exit button did not end the menu"
[[ $E2E_MENU_RC == 0 ]] || e2e_fail "the menu ended with exit code $E2E_MENU_RC"

e2e_log "PASS"
