#!/usr/bin/env bash
# Selecting a title shows its picture at the picture box's place: a Windows bitmap for the first
# package, a PNG for the second.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

pict_x=$((E2E_MAIN_X + $(skin_px mainfrmpictleft)))
pict_y=$((E2E_MAIN_Y + $(skin_px mainfrmpicttop)))
probes=(1 1 20 20 138 60 138 120 250 190 270 200)

e2e_select_title 0
shot=$(e2e_shot starter-selected)
e2e_expect_picture "$shot" "$E2E_DISC/MENUDATA/PICS/STARTER.BMP" "$pict_x" "$pict_y" "${probes[@]}" ||
    e2e_fail "STARTER.BMP is not shown in the picture box"

# The next title, by keyboard.
xdotool key Down
e2e_wait_picture extras-selected "$E2E_DISC/MENUDATA/PICS/EXTRAS.PNG" "$pict_x" "$pict_y" 5 "${probes[@]}" >/dev/null ||
    e2e_fail "EXTRAS.PNG is not shown in the picture box"

e2e_log "PASS"
