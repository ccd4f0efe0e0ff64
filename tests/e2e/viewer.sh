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
shot=$(e2e_wait_picture viewer "$E2E_GFX/VIEWER.BMP" "$vx" "$vy" 5 1 1 4 200 300 48 590 300 10 440 300 430) ||
    e2e_fail "VIEWER.BMP is not the viewer's background"
ok_x=$(skin_px viewnfookbuttonleft)
ok_y=$(skin_px viewnfookbuttontop)
e2e_expect_picture "$shot" "$E2E_GFX/OK1.BMP" $((vx + ok_x)) $((vy + ok_y)) "${E2E_BUTTON_PROBES[@]}" ||
    e2e_fail "OK1.BMP is not at the viewer's OK button"

# Everything but the texts is the skin's bitmaps to the pixel: the background with the OK
# button's normal image over it. Left out: the text box with the keyboard's focus frame around
# it, and the bands of the title's and the OK caption's label pairs (a face and its shadow a
# pixel below), from their left edges on.
masks=()
mask() { masks+=(-draw "rectangle $1,$2 $3,$4"); }
mask $(($(skin_px viewnfotextleft) - 3)) $(($(skin_px viewnfotexttop) - 3)) \
    $(($(skin_px viewnfotextleft) + $(skin_px viewnfotextwidth) + 2)) $(($(skin_px viewnfotexttop) + $(skin_px viewnfotextheight) + 2))
for pair in title oktext; do
    mask $(($(skin_px "viewnfo${pair}left") - 1)) $(($(skin_px "viewnfo${pair}top") - 1)) $((vw - 1)) $(($(skin_px "viewnfo${pair}top") + 26))
done
convert "$E2E_GFX/VIEWER.BMP" "$E2E_GFX/OK1.BMP" -geometry "+${ok_x}+${ok_y}" -composite \
    -fill black "${masks[@]}" "$E2E_SHOTS/viewer-bitmaps-expected.png"
convert "$shot" -crop "${vw}x${vh}+${vx}+${vy}" +repage -fill black "${masks[@]}" "$E2E_SHOTS/viewer-bitmaps.png"
off=$(compare -metric AE "$E2E_SHOTS/viewer-bitmaps.png" "$E2E_SHOTS/viewer-bitmaps-expected.png" null: 2>&1 | cut -d' ' -f1 || true)
[[ $off == 0 ]] || e2e_fail "$off pixels of the viewer outside its texts are not its bitmaps' (see viewer-bitmaps.png, viewer-bitmaps-expected.png)"

# The text box: the skin's colours, and the info art drawn in it.
tx=$((vx + $(skin_px viewnfotextleft)))
ty=$((vy + $(skin_px viewnfotexttop)))
th=$(skin_px viewnfotextheight)
e2e_expect_colour "$shot" $((tx + 3)) $((ty + th - 30)) "$(skin_colour viewnfobackcolor)" "viewer text background"
lit=$(convert "$shot" -crop 480x200+$((tx + 4))+$((ty + 4)) -colorspace Gray -threshold 50% -format '%[fx:mean]' info:)
awk -v a="$lit" 'BEGIN { exit !(a > 0.03) }' || e2e_fail "no text in the viewer (light pixels: $lit)"

# The text as it should read: the catalogue's first info file decoded as CP437 by iconv, drawn
# by a stock text box with the skin's font and colours. The same file decoded as Latin-1 must
# look clearly different, or the comparison could not tell the two apart.
tw=$(skin_px viewnfotextwidth)
info=$(head -n 1 "$E2E_DISC/MENUDATA/MENUDATA.INI" | cut -d, -f2 | tr '\\' /)
bold=0
[[ $(grep -i '^viewnfofontbold=' "$E2E_SKIN" | tail -n 1 | tr -d '\r') == viewnfofontbold=true ]] && bold=1
draw_reference() # ENCODING OUT
{
    iconv -f "$1" -t UTF-8 "$E2E_DISC/$info" | tr -d '\r' >"$E2E_WORK/info-$1.txt"
    "${TAVIMO_TEXTREF:?TAVIMO_TEXTREF must name the reference renderer}" "$2" "$tw" "$th" \
        "$(skin_value viewnfofont)" "$(skin_value viewnfofontsize)" "$bold" \
        "$(skin_value viewnfoforecolor)" "$(skin_value viewnfobackcolor)" "$E2E_WORK/info-$1.txt" ||
        e2e_fail "the reference renderer failed"
}
draw_reference CP437 "$E2E_SHOTS/viewer-expected.png"
draw_reference LATIN1 "$E2E_SHOTS/viewer-latin1.png"
convert "$shot" -crop "${tw}x${th}+${tx}+${ty}" +repage "$E2E_SHOTS/viewer-text.png"
differing() { compare -metric AE -fuzz 25% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
right=$(differing "$E2E_SHOTS/viewer-text.png" "$E2E_SHOTS/viewer-expected.png")
wrong=$(differing "$E2E_SHOTS/viewer-latin1.png" "$E2E_SHOTS/viewer-expected.png")
e2e_log "text box against the CP437 reference: $right pixels differ; Latin-1 against CP437: $wrong"
awk -v r="$right" -v n=$((tw * th)) 'BEGIN { exit !(r + 0 <= n / 200) }' ||
    e2e_fail "the viewer's text differs from the CP437 reference in $right pixels (see viewer-text.png, viewer-expected.png)"
awk -v r="$right" -v w="$wrong" 'BEGIN { exit !(w + 0 > 10 * (r + 50)) }' ||
    e2e_fail "the reference cannot tell CP437 from Latin-1 ($wrong pixels against $right)"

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
