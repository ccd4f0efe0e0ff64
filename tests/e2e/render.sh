#!/usr/bin/env bash
# Render: the checker's picture of the main window is pixel for pixel what the running menu shows
# on the same disc under the X server.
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

e2e_log "PASS"
