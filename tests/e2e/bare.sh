#!/usr/bin/env bash
# A made disc on a bare system: inside a Debian root that has none of the menu's dependencies
# (only what packaging/excludelist leaves to the host: the C library, X11/xcb core, GL,
# fontconfig and a font), the menu starts from the disc with its bitmaps and the disc's fonts,
# loads no library from outside the disc but the listed ones, unpacks a ZIP package and plays
# its music.
#
#   bare.sh SUITE      SUITE: bookworm or trixie
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bareroot.sh"
suite=${1:?usage: bare.sh SUITE}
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

# First the loader's view, which names a missing library plainly.
missing=$(bareroot_run "$root" /usr/bin/env LD_TRACE_LOADED_OBJECTS=1 /run/e2e/disc/tavimo 2>&1 | grep 'not found' || true)
[[ -z $missing ]] || e2e_fail "in the $suite root the program lacks: $missing"

bareroot_run "$root" /bin/sh -c 'cd /run/e2e/disc && exec ./tavimo' >"$E2E_WORK/menu.log" 2>&1 &
E2E_MENU_PID=$!
w=$(skin_px mainfrmwidth)
h=$(skin_px mainfrmheight)
found=$(e2e_wait_window "$w" "$h" 20) || e2e_fail "the main window (${w}x${h}) did not appear in the $suite root"
read -r E2E_MAIN_ID E2E_MAIN_X E2E_MAIN_Y <<<"$found"
sleep 0.5

shot=$(e2e_shot main)
e2e_expect_picture "$shot" "$E2E_GFX/MAIN.BMP" "$E2E_MAIN_X" "$E2E_MAIN_Y" 1 1 4 100 630 20 332 200 380 300 ||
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
maps=$(grep -o '/[^ ]*' "/proc/$E2E_MENU_PID/maps" | sed "s|^$root/|/|" | sort -u)
# A library that a loaded library of the host's own needs may be the host's copy: the loader
# loads it for that library before the menu first opens what would need the disc's (libbz2 for
# trixie's freetype, before the archive libraries come at the first extraction), and a process
# holds one copy of a name.
declare -A host_needs=()
while read -r file; do
    case $file in
    */MENUDATA/LIB/*) ;;
    *.so | *.so.*)
        soname=$(objdump -p "$root$file" 2>/dev/null | awk '$1 == "SONAME" { print $2 }' || true)
        [[ -n $soname && -n ${host_libs[$soname]:-} ]] || continue
        while read -r needed; do
            host_needs[$needed]=1
        done < <(objdump -p "$root$file" 2>/dev/null | awk '$1 == "NEEDED" { print $2 }')
        ;;
    esac
done <<<"$maps"
strays=
while read -r file; do
    case $file in
    */MENUDATA/LIB/*) ;;
    *.so | *.so.*)
        soname=$(objdump -p "$root$file" 2>/dev/null | awk '$1 == "SONAME" { print $2 }' || true)
        soname=${soname:-$(basename "$file")}
        [[ -n ${host_libs[$soname]:-} || -n ${host_needs[$soname]:-} || -z ${disc_needs[$soname]:-} ]] ||
            strays+=" $file"
        ;;
    esac
done <<<"$maps"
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
e2e_exit_menu
e2e_log "PASS"
