#!/usr/bin/env bash
# A program package: the action button starts it. The message window says what is being run
# ("Executing" and the program's path), and the disc's setup program leaves its note in the
# temporary folder.
source "$(dirname "$0")/lib.sh"
[[ -x ${TAVIMO_CHECK:-} ]] || e2e_skip "no tavimo-check program (TAVIMO_CHECK)"
e2e_begin

# The reference: the checker draws the message window for the disc's first program package (the
# setup title) from the text it should read. Drawn off screen before the menu starts.
QT_QPA_PLATFORM=offscreen "$TAVIMO_CHECK" --render "$E2E_WORK/render" "$E2E_DISC" >"$E2E_WORK/render.log" 2>&1 ||
    e2e_fail "tavimo-check --render failed: $(cat "$E2E_WORK/render.log")"
[[ -s $E2E_WORK/render/message.png ]] || e2e_fail "no message.png among the renders"
cp "$E2E_WORK/render/message.png" "$E2E_SHOTS/setup-message-expected.png"

e2e_start_menu
note=$TMPDIR/tavimo-setup-ran.txt
e2e_select_title 3
xdotool mousemove 2 2
sleep 0.4
e2e_click_main_caption unpack
mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)
found=$(e2e_wait_window "$mw" "$mh" 5) || e2e_fail "the message window (${mw}x$mh) did not appear"
read -r _ mx my <<<"$found"
shot=$(e2e_shot message)
e2e_has_window "$mw" "$mh" || e2e_fail "the message window was gone before its picture was taken"
convert "$shot" -crop "${mw}x${mh}+${mx}+${my}" +repage "$E2E_SHOTS/setup-message.png"
e2e_expect_picture "$shot" "$E2E_GFX/MESSAGES.BMP" "$mx" "$my" 1 1 3 10 180 5 3 55 356 60 ||
    e2e_fail "MESSAGES.BMP is not the message window's background"
# The text, pixel for pixel: a window without it, or with another text, differs in many pixels.
differing=$(compare -metric AE "$E2E_SHOTS/setup-message-expected.png" "$E2E_SHOTS/setup-message.png" \
    "$E2E_SHOTS/setup-message-difference.png" 2>&1 >/dev/null || true)
[[ $differing == 0 ]] ||
    e2e_fail "$differing pixels of the message window differ from the reference (see setup-message-difference.png)"
# The reference itself holds a text: the window's background alone differs from it.
blank=$(compare -metric AE "$E2E_SHOTS/setup-message-expected.png" "$E2E_GFX/MESSAGES.BMP" null: 2>&1 || true)
((${blank%% *} > 200)) || e2e_fail "the reference shows no text ($blank pixels differ from the bare background)"

for ((i = 0; i < 100; i++)); do
    [[ -s $note ]] && break
    sleep 0.1
done
[[ -s $note ]] || e2e_fail "the setup program left no note in $note"
grep -q 'SETUP.SH' "$note" || e2e_fail "the note does not name the setup program: $(cat "$note")"
e2e_log "note: $(tr '\n' ' ' <"$note")"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

e2e_log "PASS"
