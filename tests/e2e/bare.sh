#!/usr/bin/env bash
# A made disc on a bare system: inside a Debian root that has none of the menu's dependencies
# (only what packaging/excludelist leaves to the host: the C library, X11/xcb core, GL,
# fontconfig and a font), the menu starts from the disc with its bitmaps and the disc's fonts,
# loads no library from outside the disc but the listed ones, unpacks a ZIP package and plays
# its music. On Debian 11, whose C library is older than the menu's, the menu is started as a user
# starts it, through autorun.sh, which runs it on the disc's own C library: the package programs
# it starts still run on the system's, with the environment the menu got, and the archive names
# stored in CP437 are decoded through the disc's character-set modules.
#
#   bare.sh ROOT      ROOT: bullseye, bookworm or trixie
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bareroot.sh"
suite=${1:?usage: bare.sh ROOT}
E2E_NAME=bare_$suite
E2E_SHOTS=${TAVIMO_E2E_SHOTS}/$E2E_NAME
e2e_begin
[[ -d $E2E_SOURCES/STARTER ]] || e2e_fail "no unpacked sources in '$E2E_SOURCES'"
bareroot_ensure "$suite"
root=$E2E_ROOT

# The newer system as a Wayland desktop: a Wayland session with XWayland's display beside it.
# The disc carries only the X11 plugin, and the menu must choose it itself.
if [[ $suite != bookworm ]]; then
    E2E_ROOT_ENV=(XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-tavimo-none)
fi

# The disc as the root sees it: /run/e2e is the work folder.
cp -a "$E2E_DISC" "$E2E_WORK/disc"
mkdir -p "$E2E_WORK/target"
own_libc=
[[ $suite == bullseye ]] && own_libc=yes
if [[ -n $own_libc ]]; then
    # Two more packages: a ZIP whose entry names are CP437 (no UTF-8 flag), and a program that
    # leaves a note of the environment and the C library it runs with.
    python3 - "$E2E_WORK/disc/PACKAGES/CP437.ZIP" <<'PY'
import struct, sys, zlib
# One stored entry, its name the CP437 bytes of "\u00fcber.txt", without the UTF-8 flag.
name, data = b"\x81ber.txt", "gr\u00fc\u00df\n".encode()
crc = zlib.crc32(data)
local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0, 0, crc, len(data), len(data), len(name), 0)
central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, 0, 0, crc, len(data), len(data),
                      len(name), 0, 0, 0, 0, 0, 0)
body = local + name + data
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central) + len(name), len(body), 0)
with open(sys.argv[1], "wb") as out:
    out.write(body + central + name + end)
PY
    cat >"$E2E_WORK/disc/SETUP/ENV.SH" <<'SH'
#!/bin/sh
env | sort >"$TMPDIR/env.txt"
grep -o '/[^ ]*libc[.-][^ ]*' /proc/$$/maps | sort -u >"$TMPDIR/libc.txt"
SH
    chmod 0755 "$E2E_WORK/disc/SETUP/ENV.SH"
    printf '%s\r\n' 'PACKAGES\CP437.ZIP,MENUDATA\INFO\SETUP.NFO,MENUDATA\PICS\SETUP.PNG,Names' \
        'SETUP\ENV.SH,MENUDATA\INFO\SETUP.NFO,MENUDATA\PICS\SETUP.PNG,Environment' >>"$E2E_WORK/disc/MENUDATA/MENUDATA.INI"
fi

# First the loader's view, which names a missing library plainly.
# (The loader's trace names every library it cannot find; its --list stops at the first.)
trace=(/usr/bin/env LD_TRACE_LOADED_OBJECTS=1 /lib64/ld-linux-x86-64.so.2)
[[ -n $own_libc ]] && trace=(/usr/bin/env LD_TRACE_LOADED_OBJECTS=1 /run/e2e/disc/MENUDATA/LIB/glibc/ld-linux-x86-64.so.2 --library-path /run/e2e/disc/MENUDATA/LIB/glibc)
missing=$(bareroot_run "$root" "${trace[@]}" /run/e2e/disc/tavimo 2>&1 | grep 'not found' || true)
[[ -z $missing ]] || e2e_fail "in the $suite root the program lacks: $missing"
# The music goes silent where SDL cannot load; the run says what it lacks.
music=$(bareroot_run "$root" "${trace[@]}" /run/e2e/disc/MENUDATA/LIB/libSDL2-2.0.so.0 2>&1 | grep 'not found' || true)
e2e_log "the music's SDL lacks: ${music:-nothing}"

if [[ -n $own_libc ]]; then
    e2e_launch bareroot_run "$root" /bin/sh -c 'cd /run/e2e/disc && exec sh autorun.sh'
    E2E_WINDOW_CLASS=tavimo
else
    e2e_launch bareroot_run "$root" /bin/sh -c 'cd /run/e2e/disc && exec ./tavimo'
fi
w=$(skin_px mainfrmwidth)
h=$(skin_px mainfrmheight)
found=$(e2e_wait_window "$w" "$h" 20) || e2e_fail "the main window (${w}x${h}) did not appear in the $suite root"
read -r E2E_MAIN_ID E2E_MAIN_X E2E_MAIN_Y <<<"$found"
menu_pid=$E2E_MENU_PID
if [[ -n $own_libc ]]; then
    menu_pid=$(xdotool getwindowpid "$E2E_MAIN_ID")
    [[ /proc/$menu_pid/exe -ef $E2E_WORK/disc/MENUDATA/LIB/glibc/ld-linux-x86-64.so.2 ]] ||
        e2e_fail "the menu does not run through the disc's loader: $(readlink "/proc/$menu_pid/exe")"
    grep -q '/run/e2e/disc/MENUDATA/LIB/glibc/libc.so.6' "/proc/$menu_pid/maps" ||
        e2e_fail "the menu does not run on the disc's C library"
fi
shot=$(e2e_wait_picture main "$E2E_GFX/MAIN.BMP" "$E2E_MAIN_X" "$E2E_MAIN_Y" 10 1 1 4 100 630 20 332 200 380 300 638 438) ||
    e2e_fail "MAIN.BMP is not the main window's background"
for button in exit info unpack; do
    e2e_expect_picture "$shot" "$E2E_GFX/${button^^}1.BMP" $((E2E_MAIN_X + $(skin_px "mainfrm${button}buttonleft"))) \
        $((E2E_MAIN_Y + $(skin_px "mainfrm${button}buttontop"))) "${E2E_BUTTON_PROBES[@]}" ||
        e2e_fail "${button^^}1.BMP is not at the $button button's place"
done

# A ZIP package unpacks into a folder made in the new-folder window.
name="Unpacked $$"
e2e_select_title 0
e2e_open_browser
e2e_browse_to "$E2E_BROWSER_X" "$E2E_BROWSER_Y" /run/e2e/target
e2e_make_folder "$name"
[[ -d $E2E_WORK/target/$name ]] || e2e_fail "the new-folder window did not make /run/e2e/target/$name"
e2e_browser_ok
e2e_wait_same_tree "$E2E_SOURCES/STARTER/Starter Kit" "$E2E_WORK/target/$name/Starter Kit" 20 ||
    e2e_fail "the starter package did not unpack as it went in"
e2e_shot unpacked >/dev/null

# The music: SDL's disk driver writes what would be heard.
audio=$E2E_WORK/audio.raw
[[ -f $audio ]] || e2e_fail "no sound was written"
before=$(stat -c %s "$audio")
sleep 1
after=$(stat -c %s "$audio")
((after > before)) || e2e_fail "the sound output did not grow ($before, then $after bytes)"
(($(tr -d '\000' <"$audio" | head -c 100000 | wc -c) > 0)) || e2e_fail "the sound output is all silence"

# Every library the running menu has loaded, now that it plays (SDL and what SDL needs come only
# then), is the disc's own, one the list leaves to the host, or one that only the host's
# libraries need (libxcb's libXau, SDL's sound back ends): none that a file of the disc names.
declare -A host_libs=() disc_needs=()
while read -r name; do
    [[ -z $name || $name == \#* ]] || host_libs[$name]=1
done <"$(dirname "$0")/../../packaging/excludelist"
while read -r name; do
    disc_needs[$name]=1
done < <(find "$E2E_DISC/tavimo" "$E2E_DISC/MENUDATA/LIB" -type f -exec objdump -p {} + 2>/dev/null |
    awk '$1 == "NEEDED" { print $2 }' | sort -u)
# The host names the root's files with the root's folder in front.
maps=$(grep -o '/[^ ]*' "/proc/$menu_pid/maps" | sed "s|^$root/|/|" | sort -u)
# A library that a loaded library of the host's own needs may be the host's copy: the loader
# loads it for that library before the menu first opens what would need the disc's (libbz2 for
# trixie's freetype, before the archive libraries come at the first extraction), and a process
# holds one copy of a name. So is what such a copy needs in turn.
declare -A host_needs=() root_libs=()
while read -r file; do
    case $file in
    */MENUDATA/LIB/*) ;;
    *.so | *.so.*)
        soname=$(objdump -p "$root$file" 2>/dev/null | awk '$1 == "SONAME" { print $2 }' || true)
        root_libs[$file]=${soname:-$(basename "$file")}
        ;;
    esac
done <<<"$maps"
host_own() { [[ -n ${host_libs[$1]:-} || -n ${host_needs[$1]:-} || -z ${disc_needs[$1]:-} ]]; }
grown=yes
while [[ -n $grown ]]; do
    grown=
    for file in "${!root_libs[@]}"; do
        host_own "${root_libs[$file]}" || continue
        while read -r needed; do
            [[ -n ${host_needs[$needed]:-} ]] || { host_needs[$needed]=1; grown=yes; }
        done < <(objdump -p "$root$file" 2>/dev/null | awk '$1 == "NEEDED" { print $2 }')
    done
done
strays=
for file in "${!root_libs[@]}"; do
    host_own "${root_libs[$file]}" || strays+=" $file"
done
[[ -z $strays ]] || e2e_fail "the menu loaded libraries from the $suite root that the disc carries:$strays"
e2e_log "from the root: $(grep -E '\.so' <<<"$maps" | grep -v /MENUDATA/LIB/ | xargs -n1 basename | paste -sd' ')"
# Qt and its X11 platform are part of the program: a shared Qt, from anywhere, is a second copy.
qt=$(grep -E '/libQt6[^/]*\.so' <<<"$maps" || true)
[[ -z $qt ]] || e2e_fail "the menu loaded a shared Qt: $qt"
grep -q '/run/e2e/disc/MENUDATA/LIB/libSDL2-2.0.so.0' <<<"$maps" || e2e_fail "the music does not play through the disc's SDL"
grep -q '/run/e2e/disc/MENUDATA/LIB/libarchive.so.13' <<<"$maps" ||
    e2e_fail "the package was not unpacked with the disc's libarchive"
# The captions' bold face is read from the disc (the root's fontconfig brings a DejaVu of its own,
# so it is the disc's copy that must be in use).
grep -q '/run/e2e/disc/MENUDATA/FONTS/DejaVuSans-Bold.ttf' <<<"$maps" || e2e_fail "the disc's bold face is not in use"

e2e_wait_window_gone "$(skin_px unzipformwidth)" "$(skin_px unzipformheight)" 10 || e2e_fail "the progress window stayed"

if [[ -n $own_libc ]]; then
    # A name stored in CP437 comes out as the character it stands for (into the folder the
    # browser remembers).
    xdotool mousemove $((E2E_MAIN_X + 332)) $((E2E_MAIN_Y + 200))
    e2e_select_title 5
    e2e_open_browser
    e2e_browser_ok
    e2e_wait_window_gone "$(skin_px unzipformwidth)" "$(skin_px unzipformheight)" 10 || e2e_fail "the progress window stayed"
    came=$(find "$E2E_WORK/target" -type f -name '*ber.txt')
    [[ $(basename "$came") == über.txt ]] || e2e_fail "the CP437 name did not come out as über.txt: '$came'"
    # A package program runs on the system's C library, in the environment the menu was given.
    e2e_select_title 6
    e2e_click_main_caption unpack
    for ((i = 0; i < 100; i++)); do
        [[ -s $E2E_WORK/tmp/libc.txt ]] && break
        sleep 0.1
    done
    [[ -s $E2E_WORK/tmp/libc.txt ]] || e2e_fail "the environment program left no note"
    grep -q MENUDATA "$E2E_WORK/tmp/libc.txt" && e2e_fail "the package program runs on the disc's C library: $(cat "$E2E_WORK/tmp/libc.txt")"
    grep -E '^(GCONV_PATH|LD_LIBRARY_PATH|LD_PRELOAD)=' "$E2E_WORK/tmp/env.txt" &&
        e2e_fail "the package program got the disc's C library's variables"
    e2e_log "the package program runs on $(paste -sd' ' "$E2E_WORK/tmp/libc.txt")"
fi
e2e_exit_menu
e2e_log "PASS"
