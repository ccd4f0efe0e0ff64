#!/bin/sh
# Starts the Tavimo menu of this medium. Desktops offer to run this file when the medium is
# mounted (often as "sh autorun.sh", so it needs no execute bit of its own).
#
# The menu reads its data from the current folder, so it is started from the medium's root.
# Where the medium does not let programs run (mounted noexec, or a FAT medium whose files carry
# no execute bit), the program and its libraries (MENUDATA/LIB) are copied into a private
# temporary folder and the copy is started, still from the medium's root: a program whose own
# folder has no catalogue takes its files from its current folder. The copy is removed when the
# menu ends. When the menu cannot start at all, the reason is shown in a dialog, since a desktop
# shows no terminal.

medium=$(cd "$(dirname "$0")" && pwd -P) || exit 1
cd "$medium" || exit 1

# Shows $1 to the user through whichever dialog program the desktop has, else on the terminal.
tell() {
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        if command -v zenity >/dev/null 2>&1; then
            zenity --error --no-markup --title="Tavimo" --text="$1" && return
        elif command -v kdialog >/dev/null 2>&1; then
            kdialog --title "Tavimo" --error "$1" && return
        elif command -v xmessage >/dev/null 2>&1; then
            xmessage -center -title "Tavimo" "$1" && return
        fi
    fi
    printf 'Tavimo: %s\n' "$1" >&2
}

if [ ! -f ./tavimo ]; then
    tell "The menu program is missing on this medium ($medium/tavimo)."
    exit 1
fi

# Either the medium is mounted noexec or the file has no execute bit: a copy must run.
copy=
[ -x ./tavimo ] || copy=yes

# A private folder for the menu's error output and, where needed, the copy; a temporary folder
# that does not let programs run either is passed over for the next.
private=
trap '[ -z "$private" ] || rm -rf -- "$private"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
for base in "${XDG_RUNTIME_DIR:-}" "${TMPDIR:-/tmp}" /tmp; do
    [ -n "$base" ] && [ -d "$base" ] && [ -w "$base" ] || continue
    private=$(umask 077 && mktemp -d "$base/tavimo.XXXXXX" 2>/dev/null) || { private=; continue; }
    chmod 0700 "$private"
    [ -n "$copy" ] || break
    if mkdir -p "$private/copy/MENUDATA" &&
        cp ./tavimo "$private/copy/tavimo" &&
        chmod 0700 "$private/copy/tavimo" &&
        { [ ! -d MENUDATA/LIB ] || cp -R MENUDATA/LIB "$private/copy/MENUDATA/LIB"; } &&
        [ -x "$private/copy/tavimo" ]; then
        break
    fi
    rm -rf -- "$private"
    private=
done
if [ -z "$private" ]; then
    if [ -n "$copy" ]; then
        tell "Programs cannot run from this medium ($medium), and the menu could not be copied to a temporary folder that lets them run."
    else
        tell "There is no writable temporary folder to start the menu from."
    fi
    exit 1
fi
program=./tavimo
[ -z "$copy" ] || program=$private/copy/tavimo

"$program" 2>"$private/errors"
status=$?
cat "$private/errors" >&2

# 0 and 1 are the menu's own ends (it shows its own message before ending with 1); a signal the
# user or the session sent needs no message. Anything else means the menu could not run: the
# loader's 127 for a missing library, an abort when there is no display to show it on.
case $status in
0 | 1 | 129 | 130 | 143) ;;
*)
    reason=$(grep -v '^$' "$private/errors" | tail -n 5)
    [ -n "$reason" ] || reason="It ended with exit code $status."
    tell "The menu could not start.

$reason"
    ;;
esac
exit $status
