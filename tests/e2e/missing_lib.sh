#!/usr/bin/env bash
# A menu that cannot start says why: with one of the disc's libraries removed, and with no X
# server to show on, autorun.sh puts the reason into a dialog (here a stub zenity, first on the
# path, that records what it was asked to show) instead of failing where no one sees it. Runs in
# the bare bookworm root, where the host's own copy of the library cannot stand in.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bareroot.sh"
E2E_NAME=missing_lib
E2E_SHOTS=${TAVIMO_E2E_SHOTS}/$E2E_NAME
e2e_begin
bareroot_ensure "${1:-bookworm}"
root=$E2E_ROOT

cp -a "$E2E_DISC" "$E2E_WORK/disc"
mkdir -p "$E2E_WORK/bin"
cat >"$E2E_WORK/bin/zenity" <<'STUB'
#!/bin/sh
# Records the dialog it was asked for, one argument a line.
for argument in "$@"; do printf '%s\n' "$argument"; done >>/run/e2e/zenity.args
STUB
chmod 0755 "$E2E_WORK/bin/zenity"
export E2E_ROOT_PATH=/run/e2e/bin:/usr/bin:/bin

# case | what is removed or changed | the display | what the dialog must name
cases=(
    "missing library|MENUDATA/LIB/libopenmpt.so.0|$DISPLAY|libopenmpt.so.0"
    "no display|-|:97|could not connect to display"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r what remove display want <<<"$entry"
    rm -rf -- "$E2E_WORK/disc"
    cp -a "$E2E_DISC" "$E2E_WORK/disc"
    [[ $remove == - ]] || rm -f -- "$E2E_WORK/disc/$remove"
    rm -f -- "$E2E_WORK/zenity.args"
    rc=0
    (E2E_ROOT_DISPLAY=$display bareroot_run "$root" /usr/bin/timeout 60 /bin/sh -c 'cd /run/e2e/disc && exec sh autorun.sh') \
        >"$E2E_WORK/menu.log" 2>&1 || rc=$?
    ((rc != 0 && rc != 124)) || e2e_fail "$what: autorun.sh ended with $rc"
    [[ -f $E2E_WORK/zenity.args ]] || e2e_fail "$what: no dialog was shown (exit code $rc)"
    grep -qx -- '--error' "$E2E_WORK/zenity.args" || e2e_fail "$what: the dialog is not an error box: $(cat "$E2E_WORK/zenity.args")"
    grep -qF -- "$want" "$E2E_WORK/zenity.args" || e2e_fail "$what: the dialog does not name '$want': $(cat "$E2E_WORK/zenity.args")"
    e2e_log "$what: exit code $rc, the dialog says: $(sed -n 's/^--text=//p' "$E2E_WORK/zenity.args" | head -c 300)"
    cp "$E2E_WORK/zenity.args" "$E2E_SHOTS/dialog-${what// /-}.txt"
done
e2e_log "PASS"
