#!/usr/bin/env bash
# Music and exit: the background tune plays while the menu runs (SDL's disk driver writes what
# would be heard: the file grows and is not silence), and the exit button ends the program with
# exit code 0. It starts no session bus of its own.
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

# No session bus is named here, and the menu starts none of its own (one would outlive it). Under
# Wine the program has no D-Bus, and what Wine itself starts is not the menu's.
strays=
if [[ ${E2E_PROGRAM[*]} == ./tavimo ]]; then
    for pid in $(pgrep -x dbus-launch; pgrep -x dbus-daemon); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY"; then
            strays+=" $pid"
        fi
    done
fi
[[ -z $strays ]] || e2e_fail "the menu started a session bus of its own: $(ps -o args= -p "${strays# }" | paste -sd';')"

e2e_exit_menu

e2e_log "PASS"
