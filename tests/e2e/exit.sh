#!/usr/bin/env bash
# Music and exit: the background tune plays while the menu runs (SDL's disk driver writes what
# would be heard: the file grows and is not silence), and the exit button ends the program with
# exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

[[ -f $E2E_AUDIO ]] || e2e_fail "no sound was written to $E2E_AUDIO"
before=$(stat -c %s "$E2E_AUDIO")
sleep 1
after=$(stat -c %s "$E2E_AUDIO")
((after > before)) || e2e_fail "the sound output did not grow ($before, then $after bytes)"
loud=$(tr -d '\000' <"$E2E_AUDIO" | wc -c)
((loud > 0)) || e2e_fail "the sound output is all silence"
e2e_log "music: $before, then $after bytes"

e2e_exit_menu

e2e_log "PASS"
