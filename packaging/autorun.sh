#!/bin/sh
# Starts the Tavimo menu of this medium. Desktops offer to run this file when the medium is
# mounted (often as "sh autorun.sh", so it needs no execute bit of its own).
#
# The menu reads its data from the current folder, so it is started from the medium's root.
# Where the medium does not let programs run (mounted noexec, or a FAT medium whose files carry
# no execute bit), the program and its libraries (MENUDATA/LIB) are copied into a private
# temporary folder and the copy is started, still from the medium's root: a program whose own
# folder has no catalogue takes its files from its current folder. The copy is removed when the
# menu ends.
#
# Where the system's C library is older than the one the menu was built with, the menu is
# started through the C library and loader the disc carries (MENUDATA/LIB/glibc): the loader is
# run as a program, with the menu as its argument, so nothing changes for the programs the menu
# starts, which the system's own loader runs as before.
#
# Before starting, everything the menu needs is checked (the C library's version, an X display,
# the libraries the system must have), and all that is missing is named in one message. A
# desktop shows no terminal, so the message is shown in the desktop's dialog program, else in the
# disc's own message window; only where there is no display at all does it go to the terminal.

medium=$(cd "$(dirname "$0")" && pwd -P) || exit 1
cd "$medium" || exit 1

# The oldest C library the menu supports, through the one on the disc where the system's is older.
floor=2.31

# The disc's message window, once it is known to be runnable (from the medium or the copy).
window=
[ -x MENUDATA/LIB/tell ] && window=$medium/MENUDATA/LIB/tell

# Whether an X display and a Wayland display can be reached; set by the display check.
x_display=unknown
wayland=
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    case $WAYLAND_DISPLAY in
    /*) [ -S "$WAYLAND_DISPLAY" ] && wayland=yes ;;
    *) [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && wayland=yes ;;
    esac
fi

# Shows $1 to the user: through the desktop's dialog program, else in the disc's message window,
# else (no display at all) on the terminal. A dialog program that cannot show it (exit status
# above 1: 1 is the user closing the box) gives way to the next.
tell() {
    if [ "$x_display" != no ] || [ -n "$wayland" ]; then
        if command -v zenity >/dev/null 2>&1; then
            zenity --error --no-markup --title="Tavimo" --text="$1"
            [ $? -le 1 ] && return
        fi
        if command -v kdialog >/dev/null 2>&1; then
            kdialog --title "Tavimo" --error "$1"
            [ $? -le 1 ] && return
        fi
    fi
    if [ "$x_display" != no ] && [ -n "${DISPLAY:-}" ]; then
        if command -v xmessage >/dev/null 2>&1; then
            xmessage -center -title "Tavimo" "$1" 2>/dev/null
            [ $? -le 1 ] && return
        fi
        if [ -n "$window" ]; then
            "$window" "Tavimo" "$1" 2>/dev/null && return
        fi
    fi
    printf 'Tavimo: %s\n' "$1" >&2
}

if [ ! -f ./tavimo ]; then
    tell "The menu program is missing on this medium ($medium/tavimo)."
    exit 1
fi

# Whether version $1 (major.minor) is older than version $2.
older() {
    set -- "${1%%.*}" "$(echo "${1#*.}" | sed 's/[^0-9].*//')" "${2%%.*}" "$(echo "${2#*.}" | sed 's/[^0-9].*//')"
    [ "$1" -lt "$3" ] 2>/dev/null || { [ "$1" -eq "$3" ] 2>/dev/null && [ "${2:-0}" -lt "${4:-0}" ] 2>/dev/null; }
}

# The system's C library, and whether the menu must run on the disc's.
problems=
libc_old=
host=$(getconf GNU_LIBC_VERSION 2>/dev/null)
case $host in
"glibc "*) host=${host#glibc } ;;
*)
    host=$(ldd --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9]*\.[0-9][0-9]*\)$/\1/p')
    # Without getconf and ldd, the system's loader tells its version itself.
    [ -n "$host" ] || host=$("$(cat MENUDATA/LIB/glibc/interpreter 2>/dev/null)" --version 2>/dev/null |
        sed -n '1s/.* version \([0-9][0-9]*\.[0-9][0-9]*\).*/\1/p')
    ;;
esac
needed=$(cat MENUDATA/LIB/glibc/needed 2>/dev/null)
carried=
if [ -z "$host" ]; then
    libc_old=yes
    problems="This disc needs a Linux with the GNU C library (glibc $floor or later); this system has another C library."
elif older "$host" "$floor"; then
    libc_old=yes
    problems="This disc needs a newer Linux (glibc $floor or later; this system has $host)."
elif [ -n "$needed" ] && older "$host" "$needed"; then
    carried=yes
fi

# Either the medium is mounted noexec or the file has no execute bit: a copy must run. The disc's
# loader takes its library folder as a list separated by colons, which a medium's name may hold.
copy=
[ -x ./tavimo ] || copy=yes
case $carried$medium in yes*:*) copy=yes ;; esac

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
        { chmod 0700 "$private"/copy/MENUDATA/LIB/tell "$private"/copy/MENUDATA/LIB/glibc/ld-* 2>/dev/null || :; } &&
        [ -x "$private/copy/tavimo" ]; then
        break
    fi
    rm -rf -- "$private"
    private=
done
if [ -n "$copy" ] && [ -n "$private" ]; then
    window=
    [ -x "$private/copy/MENUDATA/LIB/tell" ] && window=$private/copy/MENUDATA/LIB/tell
fi

# The display: an X server (XWayland under Wayland), which the disc's window program can tell.
if [ -z "${DISPLAY:-}" ]; then
    x_display=no
elif [ -n "$window" ]; then
    "$window" --probe 2>/dev/null
    case $? in
    0) x_display=yes ;;
    1) x_display=no ;;
    esac
fi
if [ "$x_display" = no ]; then
    if [ -n "$wayland" ]; then
        reason="This desktop runs Wayland without XWayland, which the menu needs to show its windows. Install XWayland (Debian, Ubuntu: xwayland; Fedora, Red Hat: xorg-x11-server-Xwayland) or start an X11 session."
    elif [ -n "${DISPLAY:-}" ]; then
        reason="The menu cannot reach the X display $DISPLAY, so it has nowhere to show its windows. Start it from the desktop it should appear on."
    else
        reason="There is no graphical desktop to show the menu on (no X display is set). Start it from a desktop session."
    fi
    problems="${problems:+$problems

}$reason"
fi

if [ -z "$private" ]; then
    if [ -n "$copy" ]; then
        reason="Programs cannot run from this medium ($medium), and the menu could not be copied to a temporary folder that lets them run."
    else
        reason="There is no writable temporary folder to start the menu from."
    fi
    tell "${problems:+$problems

}$reason"
    exit 1
fi
program=./tavimo
[ -z "$copy" ] || program=$private/copy/tavimo
lib=$medium/MENUDATA/LIB
[ -z "$copy" ] || lib=$private/copy/MENUDATA/LIB
loader=
[ -z "$carried" ] || for loader in "$lib"/glibc/ld-*; do :; done

# What to install for a library the system lacks, on the common distributions; the libraries
# named here are all that the disc leaves to the system.
install_hint() {
    case $1 in
    libX11.so.6) set -- libx11-6 libX11 ;;
    libX11-xcb.so.1) set -- libx11-xcb1 libX11-xcb ;;
    libxcb.so.1) set -- libxcb1 libxcb ;;
    libXau.so.6) set -- libxau6 libXau ;;
    libXdmcp.so.6) set -- libxdmcp6 libXdmcp ;;
    libfontconfig.so.1) set -- libfontconfig1 fontconfig ;;
    libfreetype.so.6) set -- libfreetype6 freetype ;;
    libfribidi.so.0) set -- libfribidi0 fribidi ;;
    libGL.so.1) set -- libgl1 libglvnd-glx ;;
    libGLX.so.0) set -- libglx0 libglvnd-glx ;;
    libEGL.so.1) set -- libegl1 libglvnd-egl ;;
    libGLdispatch.so.0) set -- libglvnd0 libglvnd ;;
    libdrm.so.2) set -- libdrm2 libdrm ;;
    libgbm.so.1) set -- libgbm1 mesa-libgbm ;;
    libglapi.so.0) set -- libglapi-mesa mesa-libglapi ;;
    libxcb-dri2.so.0) set -- libxcb-dri2-0 libxcb ;;
    libxcb-dri3.so.0) set -- libxcb-dri3-0 libxcb ;;
    libglib-2.0.so.0 | libgobject-2.0.so.0 | libgio-2.0.so.0 | libgmodule-2.0.so.0 | libgthread-2.0.so.0)
        set -- libglib2.0-0 glib2 ;;
    libasound.so.2) set -- libasound2 alsa-lib ;;
    libjack.so.0) set -- libjack-jackd2-0 pipewire-jack-audio-connection-kit ;;
    libpipewire-0.3.so.0) set -- libpipewire-0.3-0 pipewire-libs ;;
    libz.so.1) set -- zlib1g zlib ;;
    libexpat.so.1) set -- libexpat1 expat ;;
    libuuid.so.1) set -- libuuid1 libuuid ;;
    libcom_err.so.2) set -- libcom-err2 libcom_err ;;
    libgmp.so.10) set -- libgmp10 gmp ;;
    libusb-1.0.so.0) set -- libusb-1.0-0 libusb1 ;;
    *)
        # None of the system's: one the disc carries, lost from it.
        printf ' (part of this disc, missing from its MENUDATA/LIB: copy the disc again)'
        return
        ;;
    esac
    printf ' (Debian, Ubuntu: %s; Fedora, Red Hat: %s)' "$1" "$2"
}

# The libraries the system lacks for the files $@ (their sonames, one a line), as the loader that
# will load them sees it: the disc's, or the system's one that the menu program names.
[ -n "$loader" ] || loader=$(cat "$lib/glibc/interpreter" 2>/dev/null)
missing_for() {
    for file in "$@"; do
        [ -f "$file" ] || continue
        if [ -n "$carried" ]; then
            LD_TRACE_LOADED_OBJECTS=1 "$loader" --library-path "$lib/glibc" "$file"
        else
            LD_TRACE_LOADED_OBJECTS=1 "$loader" "$file"
        fi
    done 2>/dev/null | sed -n 's/^[[:space:]]*\([^ ]*\) => not found.*/\1/p' | sort -u
}

# The menu itself, its X11 platform and the extraction libraries must load; the music's SDL only
# for the music, which is left out where it cannot load. On a C library too old for the menu,
# what its loader would say of them means nothing.
if [ -z "$libc_old" ] && [ -x "$loader" ]; then
    libraries=$(missing_for "$program" "$lib"/platforms/*.so "$lib"/libarchive.so.* "$lib"/libzip.so.*)
    if [ -n "$libraries" ]; then
        list=
        for soname in $libraries; do
            list="$list
  $soname$(install_hint "$soname")"
        done
        problems="${problems:+$problems

}The menu cannot start: this system lacks these libraries:$list"
    fi
fi
if [ -n "$problems" ]; then
    tell "$problems"
    exit 1
fi
music=
[ ! -x "$loader" ] || music=$(missing_for "$lib/libSDL2-2.0.so.0")
if [ -n "$music" ]; then
    printf 'Tavimo: the music stays off: this system lacks %s\n' "$(printf '%s' "$music" | tr '\n' ' ')" >&2
fi

if [ -n "$carried" ]; then
    # The disc's C library reads its character-set modules from there; the menu drops the
    # variable again, so its programs get the system's own.
    GCONV_PATH=$lib/glibc/gconv "$loader" --library-path "$lib/glibc" --argv0 "$program" "$program" 2>"$private/errors"
else
    "$program" 2>"$private/errors"
fi
status=$?
cat "$private/errors" >&2

# 0 and 1 are the menu's own ends (it shows its own message before ending with 1). A menu ended
# by a signal had started: one the user or the session sent needs no message, a crash is named
# as one. Anything else means the menu could not run (the loader's 127, say).
case $status in
0 | 1) ;;
129 | 130 | 131 | 137 | 141 | 143) ;;
13[2-9] | 1[4-9][0-9] | 2[0-9][0-9])
    reason=$(grep -v '^$' "$private/errors" | tail -n 5)
    tell "The menu ended unexpectedly (signal $((status - 128)))${reason:+:

$reason}"
    ;;
*)
    reason=$(grep -v '^$' "$private/errors" | tail -n 5)
    [ -n "$reason" ] || reason="It ended with exit code $status."
    tell "The menu could not start.

$reason"
    ;;
esac
exit $status
