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
# Nothing else takes the focus here (the setup program opens no window), so the message window
# must show and stay until the check is done. Its text as it should read: "Executing " and the
# program's path as the catalogue names it under the disc's folder, with the system's one
# separator.
package=$(sed -n 4p "$E2E_DISC/MENUDATA/MENUDATA.INI" | cut -d, -f1 | tr '\\' /)
e2e_expect_message_shown "Executing $(cd "$E2E_DISC" && pwd -P)/$package" message "the message window" must-shorten

for ((i = 0; i < 100; i++)); do
    [[ -s $note ]] && break
    sleep 0.1
done
[[ -s $note ]] || e2e_fail "the setup program left no note in $note"
grep -q 'SETUP.SH' "$note" || e2e_fail "the note does not name the setup program: $(cat "$note")"
e2e_log "note: $(tr '\n' ' ' <"$note")"
e2e_menu_running || e2e_fail "the menu ended (exit code $E2E_MENU_RC)"

e2e_log "PASS"
