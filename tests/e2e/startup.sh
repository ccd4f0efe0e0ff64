#!/usr/bin/env bash
# Start-up: the skinned main window appears at the skin's size, centred on the screen, with its
# background and the normal images of its three buttons at their places, and the titles listed.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

w=$(skin_px mainfrmwidth)
h=$(skin_px mainfrmheight)
# Centred: the same margin on either side, give or take the odd pixel.
read -r sw sh < <(xdotool getdisplaygeometry)
dx=$((sw - w - 2 * E2E_MAIN_X))
dy=$((sh - h - 2 * E2E_MAIN_Y))
((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) || e2e_fail "main window at $E2E_MAIN_X,$E2E_MAIN_Y is not centred on ${sw}x${sh}"

# The background where no control covers it: frame, header, the gap between the two wells, the
# wordmark under the picture, the button strip.
shot=$(e2e_wait_picture main "$E2E_GFX/MAIN.BMP" "$E2E_MAIN_X" "$E2E_MAIN_Y" 5 \
    1 1 4 100 630 20 332 200 380 300 630 300 300 376 10 430) || e2e_fail "MAIN.BMP is not the main window's background"

for button in exit info unpack; do
    stem=${button^^}
    left=$(skin_px "mainfrm${button}buttonleft")
    top=$(skin_px "mainfrm${button}buttontop")
    e2e_expect_picture "$shot" "$E2E_GFX/${stem}1.BMP" $((E2E_MAIN_X + left)) $((E2E_MAIN_Y + top)) \
        "${E2E_BUTTON_PROBES[@]}" || e2e_fail "${stem}1.BMP is not at the $button button's place"
done

# The list and the (still empty) picture box wear the skin's text background.
back=$(skin_colour textbackcolor)
list_left=$(skin_px mainfrmlistleft)
list_top=$(skin_px mainfrmlisttop)
list_h=$(skin_px mainfrmlistheight)
e2e_expect_colour "$shot" $((E2E_MAIN_X + list_left + 150)) $((E2E_MAIN_Y + list_top + list_h - 20)) "$back" "list background"
pict_left=$(skin_px mainfrmpictleft)
pict_top=$(skin_px mainfrmpicttop)
e2e_expect_colour "$shot" $((E2E_MAIN_X + pict_left + 100)) $((E2E_MAIN_Y + pict_top + 100)) "$back" "empty picture box"

# The five titles are drawn in the upper part of the list: it holds light text pixels there,
# and none further down.
list_x=$((E2E_MAIN_X + list_left + 4))
list_y=$((E2E_MAIN_Y + list_top + 2))
lit_top=$(convert "$shot" -crop 200x80+${list_x}+${list_y} -colorspace Gray -threshold 60% -format '%[fx:mean]' info:)
lit_bottom=$(convert "$shot" -crop 200x80+${list_x}+$((list_y + 180)) -colorspace Gray -threshold 60% -format '%[fx:mean]' info:)
awk -v a="$lit_top" -v b="$lit_bottom" 'BEGIN { exit !(a > 0.03 && b < 0.005) }' ||
    e2e_fail "the titles are not listed (light pixels: $lit_top at the top, $lit_bottom below)"

e2e_log "PASS"
