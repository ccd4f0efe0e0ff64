#!/usr/bin/env bash
# Music and exit: the background tune plays while the menu runs (SDL's disk driver writes what
# would be heard: the file grows and is not silence), and the exit button ends the program with
# exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin
e2e_start_menu

# The device may open some time after the window shows (later still in a sanitizer build).
audio_size() { stat -c %s "$E2E_AUDIO" 2>/dev/null || echo 0; }
grown() { (($(audio_size) > before)); }
before=0
e2e_wait_for 5 grown || e2e_fail "no sound was written to $E2E_AUDIO"
before=$(audio_size)
e2e_wait_for 2 grown || e2e_fail "the sound output did not grow past $before bytes"
after=$(audio_size)
loud() { (($(tr -d '\000' <"$E2E_AUDIO" | wc -c) > 0)); }
e2e_wait_for 3 loud || e2e_fail "the sound output is all silence"
e2e_log "music: $before, then $after bytes"

e2e_exit_menu

e2e_log "PASS"
