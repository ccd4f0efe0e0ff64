#!/usr/bin/env bash
# Render: the checker's pictures of the main window (no title selected, then the first title) and
# of the first title's info viewer are pixel for pixel what the running menu shows on the same disc
# under the X server.
source "$(dirname "$0")/lib.sh"
[[ -x ${TAVIMO_CHECK:-} ]] || e2e_skip "no tavimo-check program (TAVIMO_CHECK)"
e2e_begin

# Drawn off screen, as authors run it, before the menu starts.
QT_QPA_PLATFORM=offscreen "$TAVIMO_CHECK" --render "$E2E_WORK/render" "$E2E_DISC" >"$E2E_WORK/render.log" 2>&1 ||
    e2e_fail "tavimo-check --render failed: $(cat "$E2E_WORK/render.log")"
[[ -s $E2E_WORK/render/main.png ]] || e2e_fail "no main.png among the renders"
cp "$E2E_WORK/render/main.png" "$E2E_SHOTS/render-main.png"

e2e_start_menu
import -window "$E2E_MAIN_ID" "$E2E_SHOTS/menu-main.png" 2>/dev/null || e2e_fail "cannot take the main window's picture"

read -r rw rh < <(identify -format '%w %h\n' "$E2E_SHOTS/render-main.png")
read -r mw mh < <(identify -format '%w %h\n' "$E2E_SHOTS/menu-main.png")
[[ "$rw $rh" == "$mw $mh" ]] || e2e_fail "the render is ${rw}x${rh}, the menu's window ${mw}x${mh}"
# ImageMagick's compare exits 1 when the pictures differ; the count is what matters.
differing=$(compare -metric AE "$E2E_SHOTS/render-main.png" "$E2E_SHOTS/menu-main.png" "$E2E_SHOTS/difference.png" 2>&1 >/dev/null || true)
[[ $differing == 0 ]] || e2e_fail "$differing pixels of the render differ from the running menu (see difference.png)"

# A title selected: its picture in the box, the title lit in the list (the pointer then leaves the
# window, so that nothing is drawn as hovered).
e2e_select_title 0
xdotool mousemove 2 2
sleep 0.4
import -window "$E2E_MAIN_ID" "$E2E_SHOTS/menu-title-1.png" 2>/dev/null || e2e_fail "cannot take the main window's picture"
cp "$E2E_WORK/render/main-title-1.png" "$E2E_SHOTS/render-title-1.png"
differing=$(compare -metric AE "$E2E_SHOTS/render-title-1.png" "$E2E_SHOTS/menu-title-1.png" "$E2E_SHOTS/difference-title-1.png" 2>&1 >/dev/null || true)
[[ $differing == 0 ]] || e2e_fail "$differing pixels of the render of the first title differ from the running menu (see difference-title-1.png)"

# The info viewer of that title.
e2e_click_main_caption info
found=$(e2e_wait_window "$(skin_px viewnfofrmwidth)" "$(skin_px viewnfofrmheight)" 5) || e2e_fail "the info viewer did not open"
read -r viewer_id _ _ <<<"$found"
xdotool mousemove 2 2
sleep 0.4
import -window "$viewer_id" "$E2E_SHOTS/menu-viewer-1.png" 2>/dev/null || e2e_fail "cannot take the viewer's picture"
cp "$E2E_WORK/render/viewer-1.png" "$E2E_SHOTS/render-viewer-1.png"
# The running viewer's text box has the focus, and its caret blinks at the start of the text: that
# corner is left out of both pictures.
tl=$(skin_px viewnfotextleft)
tt=$(skin_px viewnfotexttop)
caret="rectangle $tl,$tt $((tl + 10)),$((tt + 24))"
for picture in render-viewer-1 menu-viewer-1; do
    convert "$E2E_SHOTS/$picture.png" -fill black -draw "$caret" "$E2E_WORK/$picture-masked.png"
done
differing=$(compare -metric AE "$E2E_WORK/render-viewer-1-masked.png" "$E2E_WORK/menu-viewer-1-masked.png" "$E2E_SHOTS/difference-viewer-1.png" 2>&1 >/dev/null || true)
[[ $differing == 0 ]] || e2e_fail "$differing pixels of the render of the first viewer differ from the running menu (see difference-viewer-1.png)"

e2e_log "PASS"
