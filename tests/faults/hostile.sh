#!/usr/bin/env bash
# Media made to hurt, through the real program under a private X server: each case is a copy of
# the sample disc with one file made hostile (generated here, sparse where it can be), and says
# what the menu must do with it: show a box that names the file and the limit, or run normally.
# Each case also bounds the program's peak memory (VmHWM of the running program) and, where the
# case hurts through a box, checks that the box fits the screen.
#
# How long a case takes is no pass condition here; the speed figures are the benchmarks'.
source "$(dirname "$0")/../e2e/lib.sh"
e2e_begin
command -v python3 >/dev/null || e2e_skip "python3 is not installed"
command -v prlimit >/dev/null || e2e_skip "prlimit is not installed"

SCREEN_W=1280
SCREEN_H=1024
MAX_PEAK_KB=$((1024 * 1024))
GFX_NAMES=(MESSAGES BROWSER CANCEL1 CANCEL2 OK1 OK2 MAKEDIR1 MAKEDIR2 VIEWER MAIN EXIT1 EXIT2 INFO1 INFO2
    UNPACK1 UNPACK2 MAKEDIR UNZIP PROGRESS1 PROGRESS2)

# A copy of the sample disc in $E2E_WORK/$1 that shares the files it does not change: links,
# except the program itself (it finds its data beside its own file) and what a case replaces.
disc_copy()
{
    local dir=$E2E_WORK/disc-$1
    rm -rf -- "$dir"
    mkdir -p "$dir"
    cp -rs "$E2E_DISC"/. "$dir"/
    rm "$dir/tavimo"
    cp "$E2E_DISC/tavimo" "$dir/tavimo"
    echo "$dir"
}

# Replaces the link at $1 with a file of its own, for the case to write.
own_file() { rm -f -- "$1"; : >"$1"; }

# A catalogue of one entry whose package is $2, in disc $1.
one_entry_catalogue()
{
    own_file "$1/MENUDATA/MENUDATA.INI"
    printf '%s,MENUDATA\\INFO\\STARTER.NFO,MENUDATA\\PICS\\STARTER.BMP,Hostile\r\n' "$2" >"$1/MENUDATA/MENUDATA.INI"
}

# ---- The cases: each prepares disc $1 --------------------------------------------------------

# Twenty bitmaps of 5792 x 5792 pixels, each a PNG of about 100 KB under its .BMP name.
make_huge_bitmaps()
{
    python3 - "$1/huge.png" <<'EOF'
import struct, sys, zlib
side = 5792
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
packer = zlib.compressobj(9)
row = b"\0" + b"\x40\x80\xc0" * side
body = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
              + chunk(b"IDAT", body) + chunk(b"IEND", b""))
EOF
    local name
    for name in "${GFX_NAMES[@]}"; do
        rm -f "$1/MENUDATA/GFX/$name.BMP"
        cp "$1/huge.png" "$1/MENUDATA/GFX/$name.BMP"
    done
    rm "$1/huge.png"
}

# The main window asked to be 1e30 twips a side.
make_huge_window()
{
    local skin=$1/MENUDATA/GFX/MENUSKIN.INI
    cp --remove-destination "$(readlink -f "$skin")" "$skin"
    printf 'mainfrmwidth=1e30\r\nmainfrmheight=1e30\r\n' >>"$skin"
}

# The viewer asked to be 1e30 twips a side: it is drawn only once it opens.
make_huge_viewer()
{
    local skin=$1/MENUDATA/GFX/MENUSKIN.INI
    cp --remove-destination "$(readlink -f "$skin")" "$skin"
    printf 'viewnfofrmwidth=1e30\r\nviewnfofrmheight=1e30\r\n' >>"$skin"
}

# A skin file of 2 GB (sparse): no reader may take it whole.
make_huge_skin()
{
    own_file "$1/MENUDATA/GFX/MENUSKIN.INI"
    truncate -s 2G "$1/MENUDATA/GFX/MENUSKIN.INI"
}

# A catalogue of 2 GB (sparse).
make_huge_catalogue()
{
    own_file "$1/MENUDATA/MENUDATA.INI"
    truncate -s 2G "$1/MENUDATA/MENUDATA.INI"
}

# A catalogue of a million entries (9 MB, within the size limit).
make_many_entries()
{
    own_file "$1/MENUDATA/MENUDATA.INI"
    python3 -c 'import sys; sys.stdout.buffer.write(b"A,B,C,D\r\n" * 1000000)' >"$1/MENUDATA/MENUDATA.INI"
}

# 3 MB of valid font lines after the sample skin: the menu must still come up.
make_font_lines()
{
    local skin=$1/MENUDATA/GFX/MENUSKIN.INI
    cp --remove-destination "$(readlink -f "$skin")" "$skin"
    python3 -c 'import sys; sys.stdout.buffer.write(b"font=DejaVu Sans\r\nfontsize=9\r\n" * 100000)' >>"$skin"
}

# One bad skin line of nearly 4 MB: its box must still show the reason and the button.
make_long_skin_line()
{
    local skin=$1/MENUDATA/GFX/MENUSKIN.INI
    cp --remove-destination "$(readlink -f "$skin")" "$skin"
    python3 -c 'import sys; sys.stdout.buffer.write(b"mainfrmwidth=" + b"x" * 4000000 + b"\r\n")' >>"$skin"
}

# A title whose package and picture names are 10 MB each (the picture's made of many folders).
make_long_names()
{
    own_file "$1/MENUDATA/MENUDATA.INI"
    python3 -c '
import sys
package = b"P" * 10000000 + b".ZIP"
picture = b"PICS\\" * 2000000 + b"X.BMP"
sys.stdout.buffer.write(package + b",MENUDATA\\INFO\\STARTER.NFO," + picture + b",Long names\r\n")' \
        >"$1/MENUDATA/MENUDATA.INI"
}

# A program package whose name is 10 MB: the message window names it as it starts.
make_long_program_name()
{
    own_file "$1/MENUDATA/MENUDATA.INI"
    python3 -c '
import sys
sys.stdout.buffer.write(b"SETUP\\" + b"S" * 10000000 + b".SH,MENUDATA\\INFO\\STARTER.NFO,MENUDATA\\PICS\\STARTER.BMP,Long program\r\n")' \
        >"$1/MENUDATA/MENUDATA.INI"
}

# The first title's info file: 1 MB (the most the viewer shows) on one line without a space.
make_long_info_line()
{
    local info=$1/MENUDATA/INFO/STARTER.NFO
    own_file "$info"
    python3 -c 'import sys; sys.stdout.buffer.write(b"\xcd" * (1 << 20))' >"$info"
}

# An archive with an entry whose name is 64 KB long.
make_long_entry_name()
{
    mkdir -p "$1/HOSTILE"
    python3 - "$1/HOSTILE/LONGNAME.ZIP" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("first.txt", "first")
    z.writestr("n" * 65000 + ".txt", "long")
EOF
    one_entry_catalogue "$1" 'HOSTILE\LONGNAME.ZIP'
}

# An archive whose second entry is larger than the file-size limit the program runs under.
# The disc as it is: the fault is the system's, a library of the extraction that cannot be loaded.
make_archive_library_unloadable() { :; }

make_file_size_limit()
{
    mkdir -p "$1/HOSTILE"
    python3 - "$1/HOSTILE/BIGENTRY.ZIP" <<'EOF'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("small.txt", "small")
    z.writestr("big.bin", os.urandom(300000))
    z.writestr("after.txt", "after")
EOF
    one_entry_catalogue "$1" 'HOSTILE\BIGENTRY.ZIP'
}

# ---- What a case does and expects ------------------------------------------------------------

# The program's peak resident memory so far, in kB.
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$E2E_MENU_PID/status"; }

start_menu_in()
{
    local dir=$1
    shift
    : >"$E2E_WORK/menu.log"
    E2E_MENU_RC=
    (cd "$dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$@" ./tavimo) \
        >"$E2E_WORK/menu.log" 2>&1 &
    E2E_MENU_PID=$!
}

stop_menu()
{
    if e2e_menu_running; then
        kill "$E2E_MENU_PID" 2>/dev/null
        wait "$E2E_MENU_PID" 2>/dev/null || true
    fi
    E2E_MENU_PID=
}

# Waits for the box the program reports on its error stream and for its window; checks that the
# window fits the screen. Prints the box's title and text as the program said them.
wait_box()
{
    local deadline=$((SECONDS + 20)) said=
    while ((SECONDS <= deadline)); do
        said=$(grep -m1 -a '^tavimo: box "' "$E2E_WORK/menu.log" || true)
        [[ -n $said ]] && break
        e2e_menu_running || e2e_fail "the program ended (exit code $E2E_MENU_RC) without a box"
        sleep 0.1
    done
    [[ -n $said ]] || e2e_fail "no box within 20 s"
    local title=${said#tavimo: box \"}
    title=${title%%\": *}
    local id line found=
    for ((i = 0; i < 100; i++)); do
        for id in $(xdotool search --onlyvisible --pid "$E2E_MENU_PID" 2>/dev/null); do
            [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$title" ]] || continue
            line=$(e2e_windows | awk -v id="$id" '$1 == id')
            [[ -n $line ]] && found=$line && break
        done
        [[ -n $found ]] && break
        sleep 0.05
    done
    [[ -n $found ]] || e2e_fail "the box \"$title\" reported on the error stream is not on the screen"
    local x y w h
    read -r _ x y w h <<<"$found"
    e2e_log "box \"$title\" at $x,$y, ${w}x$h"
    ((x >= 0 && y >= 0 && x + w <= SCREEN_W && y + h <= SCREEN_H)) ||
        e2e_fail "the box ($w x $h at $x,$y) does not fit the ${SCREEN_W}x$SCREEN_H screen"
    sed -n '/^tavimo: box "/,$p' "$E2E_WORK/menu.log"
}

# Steps that bring a case's fault to light after start-up.
act_none() { :; }
act_select() { e2e_select_title 0; }
act_run()
{
    e2e_select_title 0
    e2e_click_main_caption unpack
}
act_info()
{
    e2e_select_title 0
    e2e_click_main_caption info
}
act_unpack()
{
    rm -rf -- "$E2E_WORK/target"
    mkdir -p "$E2E_WORK/target"
    e2e_select_title 0
    e2e_open_browser
    e2e_browse_to "$E2E_BROWSER_X" "$E2E_BROWSER_Y" "$E2E_WORK/target"
    e2e_browser_ok
}

# run_case NAME LIMITS ACTION EXPECT [TEXT...]
#   LIMITS  "-", prlimit options the program runs under, or "hide:LIBRARY": the program runs in a
#           private mount namespace where that library file reads as empty
#   ACTION  none, select, info, run or unpack (after the main window came up)
#   EXPECT  "box": a box whose title and text hold every TEXT; "window WxH": a normal run whose
#           main window (or, after "info", viewer) has that size; "viewer": the viewer opens and
#           closes at its OK button
run_case()
{
    local name=$1 limits=$2 action=$3 expect=$4
    shift 4
    e2e_log "case $name"
    local dir
    dir=$(disc_copy "$name")
    "make_$name" "$dir"
    local -a prefix=()
    # Under a limit, the music plays nowhere: the disk audio driver's file must not be what
    # meets it.
    if [[ $limits == hide:* ]]; then
        prefix=(unshare -m sh -c 'mount --bind /dev/null "$0" && exec "$@"' "${limits#hide:}")
    elif [[ $limits != - ]]; then
        prefix=(env SDL_AUDIODRIVER=dummy prlimit $limits --)
    fi
    start_menu_in "$dir" "${prefix[@]}"
    if [[ $action != none ]]; then
        local found
        found=$(e2e_wait_window "$(skin_px mainfrmwidth)" "$(skin_px mainfrmheight)" 20) ||
            e2e_fail "$name: the main window did not appear"
        read -r E2E_MAIN_ID E2E_MAIN_X E2E_MAIN_Y <<<"$found"
        sleep 0.5
        "act_$action"
    fi
    case $expect in
    box)
        local said text
        said=$(wait_box)
        for text in "$@"; do
            [[ $said == *"$text"* ]] || e2e_fail "$name: the box does not say \"$text\": ${said:0:2000}"
        done
        # A box holds 30 lines of 600 characters at most, whatever the medium held.
        ((${#said} < 30 * 620)) || e2e_fail "$name: the box holds ${#said} characters"
        ;;
    window*)
        local size=${expect#window }
        e2e_wait_window "${size%x*}" "${size#*x}" 20 >/dev/null ||
            e2e_fail "$name: no main window of $size; windows: $(e2e_windows | tr '\n' ';') $(cat "$E2E_WORK/menu.log")"
        ;;
    viewer)
        # The viewer opens, and answers its OK button: its text is laid out by then.
        local vw vh found vx vy
        vw=$(skin_px viewnfofrmwidth)
        vh=$(skin_px viewnfofrmheight)
        found=$(e2e_wait_window "$vw" "$vh" 20) || e2e_fail "$name: the viewer did not open"
        read -r _ vx vy <<<"$found"
        sleep 0.5
        e2e_click $(($(skin_px viewnfooktextleft) + 10)) $(($(skin_px viewnfooktexttop) + 8)) "$vx" "$vy"
        e2e_wait_window_gone "$vw" "$vh" 20 || e2e_fail "$name: the viewer does not answer its OK button"
        ;;
    esac
    e2e_menu_running || e2e_fail "$name: the program ended (exit code $E2E_MENU_RC)"
    local peak
    peak=$(peak_kb)
    e2e_log "$name: peak memory $((peak / 1024)) MB"
    ((peak < MAX_PEAK_KB)) || e2e_fail "$name: the program used $((peak / 1024)) MB"
    e2e_shot "$name" >/dev/null || true
    stop_menu
    rm -rf -- "$dir"
}

# Twice the largest screen: the screen is 1280 x 1024.
huge=$((2 * SCREEN_W))
main_size="$(skin_px mainfrmwidth)x$(skin_px mainfrmheight)"

run_case huge_bitmaps - none box 'Cannot load the bitmap MENUDATA\GFX\BROWSER.BMP' '5792 x 5792 pixels' \
    '64 million pixels'
run_case huge_window - none "window ${huge}x$huge"
run_case huge_viewer - info "window ${huge}x$huge"
run_case huge_skin - none box 'Cannot read the skin file' 'MENUSKIN.INI is larger than 4 MB'
run_case huge_catalogue - none box 'MENUDATA.INI is larger than 64 MB' 'The MENUDATA.INI file in not setup correctly.'
run_case many_entries - none box 'more than 100000 entries' 'The MENUDATA.INI file in not setup correctly.'
run_case font_lines - none "window $main_size"
run_case long_skin_line - none box 'Skin file' 'needs a number' 'is not a number' '…'
run_case long_names - select box "Can't load the picture file" '…'
run_case long_info_line - info viewer
run_case long_program_name - run box 'File not found' '.SH' '…'
run_case long_entry_name - unpack box 'Extraction failed' 'LONGNAME.ZIP' '…'
# Under a file-size limit the write of big.bin fails and is reported; the signal that would end
# the program is not its fate.
run_case file_size_limit "--fsize=65536" unpack box 'Extraction failed' 'BIGENTRY.ZIP' 'big.bin' 'File too large'
[[ -f $E2E_WORK/target/small.txt && ! -e $E2E_WORK/target/big.bin && ! -e $E2E_WORK/target/after.txt ]] ||
    e2e_fail "file_size_limit: the target holds $(ls -A "$E2E_WORK/target" | tr '\n' ' ')"
# The menu loads the archive libraries at the first extraction, so it starts without them; that
# extraction then fails, says why, and writes nothing.
archive_library=$(ldconfig -p | awk '$1 == "libarchive.so.13" && /x86-64/ { print $NF; exit }')
if [[ -n $archive_library ]] && unshare -m true 2>/dev/null; then
    run_case archive_library_unloadable "hide:$(realpath "$archive_library")" unpack box 'Extraction failed' \
        'cannot load libarchive.so.13'
    [[ -z $(ls -A "$E2E_WORK/target") ]] ||
        e2e_fail "archive_library_unloadable: the target holds $(ls -A "$E2E_WORK/target" | tr '\n' ' ')"
else
    e2e_log "archive_library_unloadable: left out (no libarchive.so.13 in the cache, or no mount namespace)"
fi

e2e_log "PASS"
