#!/usr/bin/env bash
# A program package: the action button starts it. The message window says what is being run,
# shortened in the middle to fit, and the disc's setup program leaves its note in the temporary
# folder.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

note=$TMPDIR/tavimo-setup-ran.txt
e2e_select_title 3
e2e_click_main_caption unpack
mw=$(skin_px messagefrmwidth)
mh=$(skin_px messagefrmheight)
# Nothing else takes the focus here (the setup program opens no window), so the message window
# must show and stay until the check is done.
found=$(e2e_wait_window "$mw" "$mh" 5) || e2e_fail "the message window (${mw}x${mh}) did not show"
read -r _ mx my <<<"$found"
shot=$(e2e_message_shot message "$mx" "$my") ||
    e2e_fail "MESSAGES.BMP is not the message window's background"

# Its text as it should read: "Executing " and the program's path as the catalogue names it
# under the disc's folder, with the system's one separator.
package=$(sed -n 4p "$E2E_DISC/MENUDATA/MENUDATA.INI" | cut -d, -f1 | tr '\\' /)
e2e_expect_message "Executing $(cd "$E2E_DISC" && pwd -P)/$package" "$shot" "$mx" "$my" message must-shorten

for ((i = 0; i < 100; i++)); do
    [[ -s $note ]] && break
    sleep 0.1
done
[[ -s $note ]] || e2e_fail "the setup program left no note in $note"
grep -q 'SETUP.SH' "$note" || e2e_fail "the note does not name the setup program: $(cat "$note")"
e2e_log "note: $(tr '\n' ' ' <"$note")"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

e2e_log "PASS"
