#!/usr/bin/env bash
# The info button opens the viewer, skinned, with the selected package's text in its text box;
# its OK button closes it and the main window takes input again.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

e2e_select_title 0
e2e_click_main_caption info
vw=$(skin_px viewnfofrmwidth)
vh=$(skin_px viewnfofrmheight)
found=$(e2e_wait_window "$vw" "$vh" 5) || e2e_fail "the viewer (${vw}x${vh}) did not open"
read -r _ vx vy <<<"$found"
sleep 0.5
shot=$(e2e_shot viewer)
e2e_expect_picture "$shot" "$E2E_GFX/VIEWER.BMP" "$vx" "$vy" 1 1 4 200 300 48 590 300 10 440 300 430 ||
    e2e_fail "VIEWER.BMP is not the viewer's background"
ok_x=$(skin_px viewnfookbuttonleft)
ok_y=$(skin_px viewnfookbuttontop)
e2e_expect_picture "$shot" "$E2E_GFX/OK1.BMP" $((vx + ok_x)) $((vy + ok_y)) "${E2E_BUTTON_PROBES[@]}" ||
    e2e_fail "OK1.BMP is not at the viewer's OK button"

# The text box: the skin's colours, and the info art drawn in it.
tx=$((vx + $(skin_px viewnfotextleft)))
ty=$((vy + $(skin_px viewnfotexttop)))
th=$(skin_px viewnfotextheight)
e2e_expect_colour "$shot" $((tx + 3)) $((ty + th - 30)) "$(skin_colour viewnfobackcolor)" "viewer text background"
lit=$(convert "$shot" -crop 480x200+$((tx + 4))+$((ty + 4)) -colorspace Gray -threshold 50% -format '%[fx:mean]' info:)
awk -v a="$lit" 'BEGIN { exit !(a > 0.03) }' || e2e_fail "no text in the viewer (light pixels: $lit)"

# Hover lights the OK button, a click on its caption closes the viewer.
xdotool mousemove $((vx + ok_x + 20)) $((vy + ok_y + 18))
sleep 0.4
shot=$(e2e_shot viewer-ok-lit)
e2e_expect_picture "$shot" "$E2E_GFX/OK2.BMP" $((vx + ok_x)) $((vy + ok_y)) "${E2E_BUTTON_PROBES[@]}" ||
    e2e_fail "OK2.BMP does not light up under the pointer"
e2e_click $(($(skin_px viewnfooktextleft) + 10)) $(($(skin_px viewnfooktexttop) + 8)) "$vx" "$vy"
e2e_wait_window_gone "$vw" "$vh" 5 || e2e_fail "the viewer did not close"

# The main window answers again: the next title shows its picture.
xdotool key Down
sleep 0.5
shot=$(e2e_shot after-viewer)
e2e_expect_picture "$shot" "$E2E_DISC/MENUDATA/PICS/EXTRAS.PNG" \
    $((E2E_MAIN_X + $(skin_px mainfrmpictleft))) $((E2E_MAIN_Y + $(skin_px mainfrmpicttop))) 20 20 138 120 ||
    e2e_fail "the main window does not take input after the viewer closed"

e2e_log "PASS"
