#!/usr/bin/env bash
# A menu that cannot start says why, once, in one message that names every cause: autorun.sh
# checks the C library, the display and the libraries before it starts the menu. The message is
# shown in the desktop's dialog program (here a stub zenity, first on the path, that records what
# it was asked to show), in the disc's own message window where the system has no dialog program,
# and on the terminal only where there is no display at all (the disc's SDL needs nothing but the
# C library, so no library is the music's alone); a menu that started and was then killed is no
# failure to start. Runs in bare Debian roots, where the host's own copy of a
# library cannot stand in.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bareroot.sh"
E2E_NAME=missing_lib
E2E_SHOTS=${TAVIMO_E2E_SHOTS}/$E2E_NAME
e2e_begin

mkdir -p "$E2E_WORK/bin" "$E2E_WORK/stubs"
cat >"$E2E_WORK/stubs/zenity" <<'STUB'
#!/bin/sh
# Records the dialog it was asked for, one argument a line.
for argument in "$@"; do printf '%s\n' "$argument"; done >>/run/e2e/zenity.args
STUB
cat >"$E2E_WORK/stubs/getconf" <<'STUB'
#!/bin/sh
# A system with an older C library than any the disc supports.
[ "$1" = GNU_LIBC_VERSION ] && echo "glibc 2.28"
STUB
chmod 0755 "$E2E_WORK/stubs/"*
# A Wayland session's socket, with nothing behind it: the check looks for the socket only.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$E2E_WORK/runtime/wayland-tavimo"

# The sonames that the loader of root $1 cannot find for the disc's program, X11 platform included.
loader_lacks()
{
    (bareroot_run "$1" /usr/bin/env LD_TRACE_LOADED_OBJECTS=1 /lib64/ld-linux-x86-64.so.2 /run/e2e/disc/tavimo) 2>&1 |
        sed -n 's/^[[:space:]]*\([^ ]*\) => not found.*/\1/p' | sort -u
}

# The rows of picture $1 in the rectangle $2 (WxH+X+Y) that hold dark pixels, counted as runs.
dark_runs()
{
    convert "$1" -crop "$2" +repage -colorspace gray -scale "1x${2#*x}!" -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 { dark = $3 + 0 < 250; if (dark && !was) n++; was = dark } END { print n + 0 }'
}

# case | root | what is removed from the disc | stubs on the path | the display | more of the
# environment | where the message goes | what it must name (separated by ";")
cases=(
    "missing library|bookworm|MENUDATA/LIB/libopenmpt.so.0|zenity|$DISPLAY|-|dialog|libopenmpt.so.0 (part of this disc"
    "no display|bookworm|-|zenity|:97|-|terminal|cannot reach the X display :97"
    "Wayland without XWayland|bookworm|-|zenity||WAYLAND_DISPLAY=wayland-tavimo|dialog|Wayland without XWayland;xwayland"
    "old C library|bookworm|-|zenity getconf|$DISPLAY|-|dialog|This disc needs a newer Linux (glibc 2.31 or later; this system has 2.28)."
    "lean system|bookworm-x11|-|-|$DISPLAY|-|window|libglib-2.0.so.0 (Debian, Ubuntu: libglib2.0-0; Fedora, Red Hat: glib2)"
    "killed|bookworm|-|zenity|$DISPLAY|-|killed|-"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r what name remove stubs display more where want <<<"$entry"
    tag=${what// /-}
    bareroot_ensure "$name"
    root=$E2E_ROOT
    rm -rf -- "$E2E_WORK/disc" "$E2E_WORK/bin"
    cp -a "$E2E_DISC" "$E2E_WORK/disc"
    [[ $remove == - ]] || rm -f -- "$E2E_WORK/disc/$remove"
    mkdir -p "$E2E_WORK/bin"
    for stub in $stubs; do
        [[ $stub == - ]] || cp "$E2E_WORK/stubs/$stub" "$E2E_WORK/bin/"
    done
    rm -f -- "$E2E_WORK/zenity.args"
    E2E_ROOT_PATH=/run/e2e/bin:/usr/bin:/bin
    E2E_ROOT_ENV=(DISPLAY="$display")
    [[ $more == - ]] || E2E_ROOT_ENV+=("$more")
    E2E_MENU_PID= E2E_MENU_RC= E2E_WINDOW_CLASS=
    e2e_launch bareroot_run "$root" /usr/bin/timeout 120 /bin/sh -c 'cd /run/e2e/disc && exec sh autorun.sh'

    case $where in
    window)
        # The disc's own window: found by its instance name, its text read from its command line.
        box=
        for ((i = 0; i < 200; i++)); do
            box=$(xdotool search --onlyvisible --classname tavimo-message 2>/dev/null | head -n 1) && [[ -n $box ]] && break
            e2e_menu_running || break
            sleep 0.1
        done
        [[ -n $box ]] || e2e_fail "$what: the disc's message window did not appear: $(cat "$E2E_WORK/menu.log")"
        sleep 0.3
        text=$(tr '\0' '\n' <"/proc/$(xdotool getwindowpid "$box")/cmdline" | tail -n +3)
        eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
        shot=$(e2e_shot "window-$tag")
        runs=$(dark_runs "$shot" "${WIDTH}x${HEIGHT}+${X}+${Y}")
        lines=$(wc -l <<<"$text")
        ((runs > lines)) || e2e_fail "$what: the window shows $runs runs of dark rows for a text of $lines lines"
        lacks=$(loader_lacks "$root")
        [[ -n $lacks ]] || e2e_fail "$what: the $name root lacks nothing the program needs"
        for soname in $lacks; do
            grep -qF -- "  $soname" <<<"$text" || e2e_fail "$what: the message does not name $soname: $text"
        done
        grep -qF -- "$want" <<<"$text" || e2e_fail "$what: the message does not say '$want': $text"
        # OK: centred, its middle 28 pixels above the window's foot.
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 28)) click 1
        printf '%s\n' "$text" >"$E2E_SHOTS/message-$tag.txt"
        ;;
    killed)
        E2E_WINDOW_CLASS=tavimo
        w=$(skin_px mainfrmwidth)
        h=$(skin_px mainfrmheight)
        found=$(e2e_wait_window "$w" "$h" 20) || e2e_fail "$what: the main window did not appear: $(cat "$E2E_WORK/menu.log")"
        read -r E2E_MAIN_ID E2E_MAIN_X E2E_MAIN_Y <<<"$found"
        kill -KILL "$(xdotool getwindowpid "$E2E_MAIN_ID")"
        ;;
    esac
    rc=${E2E_MENU_RC:-0}
    [[ -n $E2E_MENU_RC ]] || wait "$E2E_MENU_PID" || rc=$?
    E2E_MENU_PID=
    e2e_log "$what: exit code $rc; $(head -c 400 "$E2E_WORK/menu.log")"

    told=$(grep -c '^Tavimo: ' "$E2E_WORK/menu.log" || true)
    case $where in
    dialog)
        ((rc == 1)) || e2e_fail "$what: autorun.sh ended with $rc"
        [[ -f $E2E_WORK/zenity.args ]] || e2e_fail "$what: no dialog was shown: $(cat "$E2E_WORK/menu.log")"
        grep -qx -- '--error' "$E2E_WORK/zenity.args" || e2e_fail "$what: the dialog is not an error box: $(cat "$E2E_WORK/zenity.args")"
        (($(grep -c -- '^--error$' "$E2E_WORK/zenity.args") == 1)) || e2e_fail "$what: more than one dialog"
        IFS=';' read -r -a wants <<<"$want"
        for one in "${wants[@]}"; do
            grep -qF -- "$one" "$E2E_WORK/zenity.args" || e2e_fail "$what: the dialog does not name '$one': $(cat "$E2E_WORK/zenity.args")"
        done
        ((told == 0)) || e2e_fail "$what: the terminal got the message as well"
        cp "$E2E_WORK/zenity.args" "$E2E_SHOTS/dialog-$tag.txt"
        ;;
    terminal)
        ((rc == 1)) || e2e_fail "$what: autorun.sh ended with $rc"
        [[ -f $E2E_WORK/zenity.args ]] && e2e_fail "$what: a dialog was tried without a display: $(cat "$E2E_WORK/zenity.args")"
        ((told == 1)) || e2e_fail "$what: the terminal got $told messages: $(cat "$E2E_WORK/menu.log")"
        grep -qF -- "$want" "$E2E_WORK/menu.log" || e2e_fail "$what: the terminal's message does not say '$want'"
        ;;
    window)
        ((rc == 1)) || e2e_fail "$what: autorun.sh ended with $rc"
        ((told == 0)) || e2e_fail "$what: the terminal got the message as well"
        ;;
    killed)
        ((rc == 137)) || e2e_fail "$what: autorun.sh ended with $rc, not the kill's 137"
        [[ -f $E2E_WORK/zenity.args ]] && e2e_fail "$what: a dialog was shown: $(cat "$E2E_WORK/zenity.args")"
        ((told == 0)) || e2e_fail "$what: the terminal got a message: $(cat "$E2E_WORK/menu.log")"
        ;;
    esac
    exec 9>&-
done
e2e_log "PASS"
