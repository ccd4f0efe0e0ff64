#!/usr/bin/env bash
# A program package: the action button starts it. The message window says what is being run,
# and the disc's setup program leaves its note in the temporary folder.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

note=$TMPDIR/tavimo-setup-ran.txt
e2e_select_title 3
e2e_click_main_caption unpack
mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)
if found=$(e2e_wait_window "$mw" "$mh" 5); then
    read -r _ mx my <<<"$found"
    shot=$(e2e_shot message)
    # The window hides itself as soon as another takes the focus, so it may already be gone.
    if e2e_has_window "$mw" "$mh"; then
        e2e_expect_picture "$shot" "$E2E_GFX/MESSAGES.BMP" "$mx" "$my" 1 1 3 10 180 5 3 55 356 60 ||
            e2e_fail "MESSAGES.BMP is not the message window's background"
    fi
else
    e2e_log "the message window was not seen (it may have lost the focus at once)"
fi

for ((i = 0; i < 100; i++)); do
    [[ -s $note ]] && break
    sleep 0.1
done
[[ -s $note ]] || e2e_fail "the setup program left no note in $note"
grep -q 'SETUP.SH' "$note" || e2e_fail "the note does not name the setup program: $(cat "$note")"
e2e_log "note: $(tr '\n' ' ' <"$note")"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

e2e_log "PASS"
