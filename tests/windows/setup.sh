#!/usr/bin/env bash
# Package programs under Wine: the catalogue's fourth title names a batch file and the fifth a
# program in a folder whose name holds a blank, and each starts as Windows starts it (the batch
# file through cmd.exe) behind the message window, in the menu's current folder, the disc's root,
# as on Linux; each leaves its note there.
source "$(dirname "$0")/../e2e/lib.sh"
folder="$E2E_DISC/SETUP/Disc Tools"
mkdir -p "$folder"
printf '@echo off\r\necho bat> started-bat.txt\r\n' >"$folder/SETUP.BAT"
cp "${TAVIMO_MARKER_PROGRAM:?}" "$folder/TOOL.EXE"
sed -i -e 's|^SETUP\\SETUP.SH,|SETUP\\Disc Tools\\SETUP.BAT,|' -e 's|^SETUP\\ABOUT.SH,|SETUP\\Disc Tools\\TOOL.EXE,|' \
    "$E2E_DISC/MENUDATA/MENUDATA.INI"
e2e_begin
e2e_start_menu

mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)
for step in "3 started-bat.txt bat" "4 started.txt exe"; do
    read -r row note want <<<"$step"
    xdotool mousemove $((E2E_MAIN_X + 332)) $((E2E_MAIN_Y + 200))
    e2e_select_title "$row"
    e2e_click_main_caption unpack
    e2e_wait_window "$mw" "$mh" 5 >/dev/null || e2e_fail "the message window did not show for title $row"
    for ((i = 0; i < 200; i++)); do
        [[ -s $E2E_DISC/$note ]] && break
        sleep 0.1
    done
    [[ $(tr -d '\r\n ' <"$E2E_DISC/$note" 2>/dev/null) == "$want" ]] ||
        e2e_fail "title $row did not start its program (no $note in the disc's folder)"
    e2e_wait_window_gone "$mw" "$mh" 10 || e2e_fail "the message window stayed"
done
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"
e2e_log "PASS"
