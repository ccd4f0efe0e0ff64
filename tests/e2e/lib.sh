# Shared steps of the end-to-end tests: a private X server, the real menu program started on the
# sample disc as a user would start it, and ways to look at the screen and act on it.
#
# A test sources this file, calls e2e_begin, then uses the helpers below. Everything it starts
# (the X server, the menu and whatever the menu started) is ended by the exit trap, also when the
# test fails, and its temporary folder is removed; should the test itself be killed (a CTest
# timeout), a watchdog ends them.
# Screenshots stay in $TAVIMO_E2E_SHOTS/<test>/ for a reviewer.
#
# Needed in the environment (CTest sets them): TAVIMO_DISC (the sample disc's folder),
# TAVIMO_DISC_SOURCES (the small packages' files, unpacked), TAVIMO_E2E_SHOTS.

set -euo pipefail

E2E_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)
E2E_DISC=${TAVIMO_DISC:?TAVIMO_DISC must name the sample disc}
E2E_SOURCES=${TAVIMO_DISC_SOURCES:-}
E2E_SHOTS=${TAVIMO_E2E_SHOTS:?TAVIMO_E2E_SHOTS must name the screenshot folder}/$E2E_NAME
E2E_SKIN=$E2E_DISC/MENUDATA/GFX/MENUSKIN.INI
E2E_GFX=$E2E_DISC/MENUDATA/GFX
# The command that starts the menu in the disc's folder: the Linux program unless the Windows
# tests name theirs, under Wine (tests/windows/e2e.sh).
if [[ -n ${TAVIMO_E2E_PROGRAM:-} ]]; then
    read -r -a E2E_PROGRAM <<<"$TAVIMO_E2E_PROGRAM"
else
    E2E_PROGRAM=(./tavimo)
fi

E2E_WORK=
E2E_XVFB_PID=
E2E_WATCHDOG_PID=
E2E_MENU_PID=
E2E_MENU_RC=
E2E_STRAYS=()
# Mount points a test made in its own mount namespace, unmounted before its folder is removed.
E2E_MOUNTS=()
# Set when the menu's windows belong to a child of E2E_MENU_PID (started through autorun.sh):
# they are then found by their window class instead of the process.
E2E_WINDOW_CLASS=
# The waits below are for a condition, and their bounds only say when to give up: a busy machine
# (a sanitizer build, other jobs beside the test) may take several times as long as an idle one.
# A bound in a test is what an idle machine needs; the wait allows this many times as much.
E2E_WAIT_SCALE=${TAVIMO_E2E_WAIT_SCALE:-4}

e2e_log() { printf '[%s] %s\n' "$E2E_NAME" "$*" >&2; }

e2e_fail()
{
    e2e_log "FAIL: $*"
    e2e_shot failure >/dev/null || true
    if [[ -n $E2E_WORK && -s $E2E_WORK/menu.log ]]; then
        e2e_log "menu output:"
        sed 's/^/    /' "$E2E_WORK/menu.log" >&2
    fi
    exit 1
}

e2e_skip()
{
    e2e_log "SKIP: $*"
    exit 77
}

# Ends every process group that e2e_launch started: a polite request, then, for what is still
# there a moment later, a kill.
e2e_end_groups()
{
    local groups=$1 group i
    [[ -s $groups ]] || return 0
    while read -r group; do
        kill -TERM -- "-$group" 2>/dev/null
    done <"$groups"
    for ((i = 0; i < 20; i++)); do
        local alive=
        while read -r group; do
            kill -0 -- "-$group" 2>/dev/null && alive=1
        done <"$groups"
        [[ -z $alive ]] && break
        sleep 0.1
    done
    while read -r group; do
        kill -KILL -- "-$group" 2>/dev/null
    done <"$groups"
    return 0
}

e2e_cleanup()
{
    local rc=$?
    set +e
    if [[ -n $E2E_WATCHDOG_PID ]]; then
        kill "$E2E_WATCHDOG_PID" 2>/dev/null
        wait "$E2E_WATCHDOG_PID" 2>/dev/null
    fi
    if [[ -n $E2E_WORK ]]; then
        e2e_end_groups "$E2E_WORK/groups"
        local group
        while read -r group; do
            wait "$group" 2>/dev/null
        done < <(cat "$E2E_WORK/groups" 2>/dev/null)
    fi
    if [[ -n $E2E_XVFB_PID ]] && kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    # Folders a wrong turn in the browser may have made outside our own folder: each name is
    # unique to this run, so removing it cannot touch anything else.
    local stray
    for stray in "${E2E_STRAYS[@]}"; do
        [[ -d $stray ]] && rm -rf -- "$stray"
    done
    local mount
    for mount in "${E2E_MOUNTS[@]}"; do
        mountpoint -q "$mount" && umount -l "$mount"
    done
    # Never into a file system still mounted below the work folder.
    [[ -n $E2E_WORK ]] && rm -rf --one-file-system -- "$E2E_WORK"
    exit "$rc"
}

# Starts the X server and prepares the private folders. The work folder has a short path under
# /tmp, so the browser can be steered there from "/".
e2e_begin()
{
    local tool
    for tool in Xvfb xdotool import convert; do
        command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"
    done
    [[ -x $E2E_DISC/${E2E_PROGRAM[-1]#./} ]] ||
        e2e_fail "no menu program at $E2E_DISC/${E2E_PROGRAM[-1]#./} (build the sample_disc target)"

    E2E_WORK=$(mktemp -d /tmp/tavimo-e2e-XXXXXX)
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
    mkdir -p "$E2E_WORK/tmp" "$E2E_WORK/runtime" "$E2E_WORK/target" "$E2E_WORK/home"
    chmod 700 "$E2E_WORK/runtime"
    rm -rf "$E2E_SHOTS"
    mkdir -p "$E2E_SHOTS"

    # Xvfb picks a free display itself and tells us its number.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
        3>"$E2E_WORK/display" >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local i
    for ((i = 0; i < 100; i++)); do
        [[ -s $E2E_WORK/display ]] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
        sleep 0.1
    done
    [[ -s $E2E_WORK/display ]] || e2e_fail "Xvfb gave no display number"
    export DISPLAY=":$(tr -dc '0-9' <"$E2E_WORK/display")"
    e2e_start_watchdog
    export XDG_RUNTIME_DIR=$E2E_WORK/runtime
    export TMPDIR=$E2E_WORK/tmp
    # The browser opens in the home folder: a private one, so that no run sees another's folders.
    export HOME=$E2E_WORK/home
    # Pixels as the skin gives them: no scaling, no desktop settings.
    export QT_QPA_PLATFORM=xcb QT_ENABLE_HIGHDPI_SCALING=0 QT_SCALE_FACTOR=1
    unset QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$E2E_WORK/audio.raw
    # Where the music is written; the Windows tests route Wine's sound to a file of their own.
    E2E_AUDIO=${TAVIMO_E2E_AUDIO:-$SDL_DISKAUDIOFILE}
    # Park the pointer away from where the windows will be.
    xdotool mousemove 2 2
}

# Should the test be killed before its exit trap can run, ends what it started once it is gone:
# the groups e2e_launch started and the X server, then removes its folder. Its output goes nowhere, so that CTest does not
# wait for it.
e2e_start_watchdog()
{
    local test=$$ work=$E2E_WORK groups=$E2E_WORK/groups xvfb=$E2E_XVFB_PID
    (
        trap - EXIT
        trap '' INT HUP
        trap 'exit 0' TERM
        while kill -0 "$test" 2>/dev/null; do
            sleep 1 &
            wait $!
        done
        e2e_end_groups "$groups"
        kill "$xvfb" 2>/dev/null
        # The folder only when nothing is mounted below it any more.
        findmnt -rn -o TARGET | grep -q "^$work/" || rm -rf --one-file-system -- "$work"
    ) </dev/null >/dev/null 2>&1 &
    E2E_WATCHDOG_PID=$!
}

# Runs "$@" in the background in a process group of its own, its output in menu.log, as the menu
# under test (E2E_MENU_PID): ending the group ends whatever it started too (the copy of the
# program that autorun.sh runs, a package program).
e2e_launch()
{
    set -m
    "$@" >"$E2E_WORK/menu.log" 2>&1 &
    E2E_MENU_PID=$!
    set +m
    E2E_MENU_RC=
    echo "$E2E_MENU_PID" >>"$E2E_WORK/groups"
}

# Waits until "$@" succeeds, checking every 0.1 s, for up to $1 seconds (times E2E_WAIT_SCALE);
# fails when it never does. $1 is what an idle machine needs.
e2e_wait_for()
{
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout * E2E_WAIT_SCALE))
    until "$@"; do
        ((SECONDS <= deadline)) || return 1
        sleep 0.1
    done
}

# Waits up to $1 seconds (scaled) for the menu to end; E2E_MENU_RC then holds its exit code.
e2e_wait_menu_end()
{
    e2e_wait_for "$1" e2e_menu_ended
}
e2e_menu_ended() { ! e2e_menu_running; }

# Starts the menu from the disc's root folder, the way autorun.sh does, and waits for its main
# window. Sets E2E_MAIN_X/Y (its top-left corner on the screen).
e2e_start_menu()
{
    # In a sanitizer build the exit code must still tell how the menu ended; leaks are the unit
    # tests' business.
    e2e_launch e2e_run_in "$E2E_DISC" env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "${E2E_PROGRAM[@]}"
    local w h
    w=$(skin_px mainfrmwidth)
    h=$(skin_px mainfrmheight)
    local found
    found=$(e2e_wait_window "$w" "$h" 15) || e2e_fail "the main window (${w}x${h}) did not appear"
    read -r E2E_MAIN_ID E2E_MAIN_X E2E_MAIN_Y <<<"$found"
    e2e_log "main window $E2E_MAIN_ID at $E2E_MAIN_X,$E2E_MAIN_Y"
    # A window is mapped before its first paint has reached the screen, and a loaded machine may
    # take well over half a second for it: wait until the background's far corner shows (the
    # picture goes up from the top row down). A test that looks at the screen still checks what
    # it needs itself.
    if [[ -f $E2E_GFX/MAIN.BMP ]]; then
        e2e_wait_picture start "$E2E_GFX/MAIN.BMP" "$E2E_MAIN_X" "$E2E_MAIN_Y" 5 1 1 $((w - 2)) $((h - 2)) >/dev/null ||
            e2e_log "the main window's background did not show in time; carrying on"
    fi
    sleep 0.2
}

e2e_run_in() { cd "$1" && shift && exec "$@"; }

# Whether the menu process still runs; when it has ended, E2E_MENU_RC holds its exit code.
e2e_menu_running()
{
    if kill -0 "$E2E_MENU_PID" 2>/dev/null; then
        return 0
    fi
    if [[ -z $E2E_MENU_RC ]]; then
        E2E_MENU_RC=0
        wait "$E2E_MENU_PID" || E2E_MENU_RC=$?
    fi
    return 1
}

# Presses the main window's exit button and requires the menu to end within 5 s (scaled) with exit
# code 0; $1 names what was started, for the failure texts ("the menu" unless given).
e2e_exit_menu()
{
    local what=${1:-the menu}
    e2e_click_main_caption exit
    e2e_wait_menu_end 5 || e2e_fail "$what is still running after the exit button"
    ((E2E_MENU_RC == 0)) || e2e_fail "$what ended with exit code $E2E_MENU_RC"
}

# Lists the menu's visible windows: "id x y width height" a line.
e2e_windows()
{
    local id geometry
    local -a search=(--pid "$E2E_MENU_PID")
    [[ -n $E2E_WINDOW_CLASS ]] && search=(--class "$E2E_WINDOW_CLASS")
    for id in $(xdotool search --onlyvisible "${search[@]}" 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
        local X Y WIDTH HEIGHT
        eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=' <<<"$geometry")"
        printf '%s %s %s %s %s\n' "$id" "$X" "$Y" "$WIDTH" "$HEIGHT"
    done
}

# Waits up to $3 seconds (default 10; times E2E_WAIT_SCALE) for a visible window of the menu of size $1 x $2 and prints
# "id x y". Every window of the sample skin has a size of its own, which is how they are told apart.
e2e_wait_window()
{
    local w=$1 h=$2 timeout=${3:-10}
    local deadline=$((SECONDS + timeout * E2E_WAIT_SCALE)) line
    while ((SECONDS <= deadline)); do
        e2e_menu_running || return 1
        line=$(e2e_windows | awk -v w="$w" -v h="$h" '$4 == w && $5 == h && !found { print $1, $2, $3; found = 1 }')
        if [[ -n $line ]]; then
            echo "$line"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# Whether the menu shows a window of size $1 x $2 now.
e2e_has_window()
{
    local list
    list=$(e2e_windows)
    awk -v w="$1" -v h="$2" '$4 == w && $5 == h { found = 1 } END { exit !found }' <<<"$list"
}

# Waits up to $3 seconds for the menu's window of size $1 x $2 to go away.
e2e_wait_window_gone()
{
    local w=$1 h=$2 timeout=${3:-10}
    local deadline=$((SECONDS + timeout * E2E_WAIT_SCALE))
    while ((SECONDS <= deadline)); do
        if ! e2e_has_window "$w" "$h"; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# The value of a skin key, in pixels (twips / 15); the key's first line wins, as in the reader.
skin_value()
{
    local key=$1
    local line
    line=$(grep -i -m1 "^${key}=" "$E2E_SKIN") || e2e_fail "the skin has no key $key"
    line=${line%$'\r'}
    echo "${line#*=}"
}
skin_px()
{
    local v
    v=$(skin_value "$1")
    echo $((v / 15))
}

# Moves the pointer to ($1, $2) relative to the window whose top-left corner is ($3, $4).
e2e_point() { xdotool mousemove $(($3 + $1)) $(($4 + $2)); }
e2e_click()
{
    e2e_point "$@"
    sleep 0.1
    xdotool click 1
}

e2e_shot()
{
    local file=$E2E_SHOTS/$1.png
    import -window root "$file" 2>/dev/null || return 1
    echo "$file"
}

# Prints "R G B" for each x y pair after the file name, one line each.
e2e_pixels()
{
    local file=$1
    shift
    local format=
    while (($# >= 2)); do
        format+="%[fx:int(255*p{$1,$2}.r+0.5)] %[fx:int(255*p{$1,$2}.g+0.5)] %[fx:int(255*p{$1,$2}.b+0.5)]\n"
        shift 2
    done
    convert "$file" -format "$format" info:
}

# Whether two "R G B" colours differ by at most $3 (default 3) in every channel.
e2e_near()
{
    local -a a b
    read -r -a a <<<"$1"
    read -r -a b <<<"$2"
    local tolerance=${3:-3} i d
    for i in 0 1 2; do
        d=$((a[i] - b[i]))
        ((d < 0)) && d=$((-d))
        ((d <= tolerance)) || return 1
    done
}

# Checks that the screenshot $1 shows the picture file $2 with its top-left corner at ($3, $4)
# on the screen, at the picture's offsets given after. Fails with the first mismatch.
e2e_expect_picture()
{
    local shot=$1 picture=$2 left=$3 top=$4
    shift 4
    local -a at=() offsets=("$@")
    local i
    for ((i = 0; i < ${#offsets[@]}; i += 2)); do
        at+=($((left + offsets[i])) $((top + offsets[i + 1])))
    done
    local -a want got
    mapfile -t want < <(e2e_pixels "$picture" "${offsets[@]}")
    mapfile -t got < <(e2e_pixels "$shot" "${at[@]}")
    for ((i = 0; i < ${#want[@]}; i++)); do
        if ! e2e_near "${want[i]}" "${got[i]}" 4; then
            [[ -n ${E2E_QUIET:-} ]] ||
                e2e_log "$(basename "$picture") offset ${offsets[2 * i]},${offsets[2 * i + 1]}: want ${want[i]}, screen shows ${got[i]} at ${at[2 * i]},${at[2 * i + 1]}"
            return 1
        fi
    done
}

# e2e_expect_picture on screenshots taken until it holds, for up to $5 seconds (scaled): a window
# just mapped, or just changed, reaches the screen a little later on a busy machine. Screenshot $1
# is the last one taken; prints its file. On giving up, says where the last one differed.
e2e_wait_picture()
{
    local name=$1 picture=$2 left=$3 top=$4 timeout=$5
    shift 5
    local deadline=$((SECONDS + timeout * E2E_WAIT_SCALE)) shot
    while ((SECONDS <= deadline)); do
        shot=$(e2e_shot "$name") || return 1
        if E2E_QUIET=1 e2e_expect_picture "$shot" "$picture" "$left" "$top" "$@"; then
            echo "$shot"
            return 0
        fi
        sleep 0.1
    done
    shot=$(e2e_shot "$name") || return 1
    echo "$shot"
    e2e_expect_picture "$shot" "$picture" "$left" "$top" "$@"
}

# Prints "R G B" for each pixel of the row $4 pixels wide from ($2, $3) in picture $1, one a line.
e2e_row_pixels()
{
    convert "$1" -crop "${4}x1+$2+$3" +repage -depth 8 rgb:- | od -An -v -tu1 -w3
}

# How far the progress bar whose top-left corner is at ($2, $3) in screenshot $1 is filled: prints
# the width in pixels that shows the skin's fill (PROGRESS2.BMP) along the bar's middle row, the
# track (PROGRESS1.BMP) showing beyond it. Fails, saying where, when the row is neither: a bar
# drawn in other colours, or fill beyond track.
e2e_bar_fill()
{
    local shot=$1 x=$2 y=$3 width height row
    read -r width height < <(identify -format '%w %h\n' "$E2E_GFX/PROGRESS1.BMP")
    row=$((height / 2))
    paste -d' ' <(e2e_row_pixels "$shot" "$x" $((y + row)) "$width") \
        <(e2e_row_pixels "$E2E_GFX/PROGRESS2.BMP" 0 "$row" "$width") \
        <(e2e_row_pixels "$E2E_GFX/PROGRESS1.BMP" 0 "$row" "$width") |
        awk -v x0="$x" -v y0=$((y + row)) '
            function near(a, b) { return a - b <= 4 && b - a <= 4 }
            {
                at = NR - 1
                fill = near($1, $4) && near($2, $5) && near($3, $6)
                track = near($1, $7) && near($2, $8) && near($3, $9)
                if (!ended && fill) { filled++; next }
                ended = 1
                if (!track) {
                    printf "the bar at %d,%d shows %s %s %s at %d, neither its fill (%s %s %s) nor its track (%s %s %s)\n",
                        x0, y0, $1, $2, $3, at, $4, $5, $6, $7, $8, $9 > "/dev/stderr"
                    bad = 1
                    exit 1
                }
            }
            END { if (bad || !NR) exit 1; print filled + 0 }'
}

# Checks one screen pixel against a colour.
e2e_expect_colour()
{
    local shot=$1 x=$2 y=$3 want=$4 what=$5
    local got
    got=$(e2e_pixels "$shot" "$x" "$y")
    e2e_near "$want" "$got" 4 || e2e_fail "$what: want $want at $x,$y, screen shows $got"
}

# A skin colour (BBGGRR) as "R G B".
skin_colour()
{
    local v
    v=$(skin_value "$1")
    printf '%d %d %d\n' "0x${v:4:2}" "0x${v:2:2}" "0x${v:0:2}"
}

# Offsets inside a button image that no caption or glyph covers: its edges and the gloss above
# the text.
E2E_BUTTON_PROBES=(4 18 90 3 30 31 150 32)

# Selects the title at row $1 of the main window's list with the keyboard: a click on the first
# title, then the arrow keys, as a user might.
e2e_select_title()
{
    local row=$1
    local left top
    left=$(skin_px mainfrmlistleft)
    top=$(skin_px mainfrmlisttop)
    e2e_click $((left + 60)) $((top + 10)) "$E2E_MAIN_X" "$E2E_MAIN_Y"
    local i
    for ((i = 0; i < row; i++)); do
        xdotool key Down
        sleep 0.05
    done
    sleep 0.4
}

# Clicks the caption of a main-window button: $1 is info, unpack or exit.
e2e_click_main_caption()
{
    local left top
    left=$(skin_px "mainfrm${1}textleft")
    top=$(skin_px "mainfrm${1}texttop")
    e2e_click $((left + 12)) $((top + 8)) "$E2E_MAIN_X" "$E2E_MAIN_Y"
}

# A fingerprint of what the browser's folder list shows now.
e2e_dir_list_print()
{
    local bx=$1 by=$2 shot
    shot=$(e2e_shot dir-list) || return 1
    convert "$shot" -crop "$(skin_px browserdirwidth)x$(skin_px browserdirheight)+$((bx + $(skin_px browserdirleft)))+$((by + $(skin_px browserdirtop)))" \
        rgb:- | md5sum
    rm -f "$shot"
}

# In the open browser at ($1, $2), steers the folder list to "/" and from there to folder $3 by
# typing the start of each entry, as one can in any list, and opening it with Enter.
e2e_browse_to()
{
    local bx=$1 by=$2 folder=$3
    local left top
    left=$(skin_px browserdirleft)
    top=$(skin_px browserdirtop)
    # The first entry is the root; a click selects it without opening anything, Enter opens it.
    e2e_click $((left + 40)) $((top + 10)) "$bx" "$by"
    sleep 0.2
    xdotool key Return
    sleep 0.4
    local part before tries
    local -a parts
    IFS=/ read -r -a parts <<<"${folder#/}"
    for part in "${parts[@]}"; do
        before=$(e2e_dir_list_print "$bx" "$by")
        # Type-ahead finds the entry by its name; on a busy machine a keystroke can be late, so
        # a step that did not open the folder is tried again past the list's type-ahead interval.
        for tries in 1 2 3; do
            xdotool type --delay 20 "$part"
            xdotool key Return
            sleep 0.4
            [[ $(e2e_dir_list_print "$bx" "$by") != "$before" ]] && break
            sleep 1
        done
    done
}

# Clicks the action button's caption and waits for the browser; sets E2E_BROWSER_X/Y.
e2e_open_browser()
{
    e2e_click_main_caption unpack
    local w h found
    w=$(skin_px browserfrmwidth)
    h=$(skin_px browserfrmheight)
    found=$(e2e_wait_window "$w" "$h" 5) || e2e_fail "the folder browser (${w}x${h}) did not open"
    read -r _ E2E_BROWSER_X E2E_BROWSER_Y <<<"$found"
    sleep 0.3
}

# In the open browser, makes the folder $1 inside the chosen one through the new-folder window.
e2e_make_folder()
{
    local name=$1
    e2e_click $(($(skin_px browserdirtextleft) + 10)) $(($(skin_px browserdirtexttop) + 8)) \
        "$E2E_BROWSER_X" "$E2E_BROWSER_Y"
    local w h found mx my
    w=$(skin_px makedirfrmwidth)
    h=$(skin_px makedirfrmheight)
    found=$(e2e_wait_window "$w" "$h" 5) || e2e_fail "the new-folder window (${w}x${h}) did not open"
    read -r _ mx my <<<"$found"
    sleep 0.3
    # The name box has the focus; type the name, then press the OK button.
    e2e_click $(($(skin_px makedirtextleft) + 20)) $(($(skin_px makedirtexttop) + 10)) "$mx" "$my"
    xdotool type --delay 20 "$name"
    sleep 0.2
    e2e_shot new-folder >/dev/null
    e2e_expect_picture "$E2E_SHOTS/new-folder.png" "$E2E_GFX/MAKEDIR.BMP" "$mx" "$my" 1 1 4 80 410 20 10 170 220 110 ||
        e2e_fail "MAKEDIR.BMP is not the new-folder window's background"
    e2e_click $(($(skin_px makediroktextleft) + 10)) $(($(skin_px makediroktexttop) + 8)) "$mx" "$my"
    e2e_wait_window_gone "$w" "$h" 5 || e2e_fail "the new-folder window did not close"
    sleep 0.3
}

# Presses the browser's OK button, which starts the unpacking.
e2e_browser_ok()
{
    e2e_click $(($(skin_px browseroktextleft) + 10)) $(($(skin_px browseroktexttop) + 8)) \
        "$E2E_BROWSER_X" "$E2E_BROWSER_Y"
}

# Waits up to $3 seconds until folder $2 holds exactly what folder $1 holds, byte for byte.
e2e_wait_same_tree()
{
    local want=$1 got=$2 timeout=${3:-15}
    local deadline=$((SECONDS + timeout * E2E_WAIT_SCALE))
    while ((SECONDS <= deadline)); do
        if [[ -d $got ]] && diff -r "$want" "$got" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
    done
    diff -r "$want" "$got" >&2 || true
    return 1
}

# Checks that the message window at $3,$4 in screenshot $2 reads text $1: drawn by stock labels
# with the skin's font and colours, shortened in the middle to what the window shows. The full
# text drawn the same way, cut at both ends by the window, must look clearly different, or the
# comparison could not tell the two apart; a text that fits whole is drawn the same either way,
# and is held to that only with $6 = must-shorten. $5 names the pictures left in the shots folder.
e2e_expect_message()
{
    local text=$1 shot=$2 mx=$3 my=$4 tag=${5:-message} need=${6:-}
    local mw mh bold=0 top shadow_top extra band right wrong mode
    mw=$(skin_px messagefrmwidth)
    mh=$(skin_px messagefrmheight)
    printf '%s\n' "$text" >"$E2E_WORK/$tag.txt"
    [[ $(grep -i '^fontbold=' "$E2E_SKIN" | head -n 1 | tr -d '\r') == fontbold=true ]] && bold=1
    top=$(skin_px messagetexttop)
    shadow_top=$(( ($(skin_value messagetexttop) + 15) / 15 ))
    # The design-time lefts and widths of the pair, -120/5655 and 15/5415 twips, widened by what
    # the skin adds to the window's design width of 6780 twips.
    extra=$(( mw > 452 ? mw - 452 : 0 ))
    band="${mw}x20+0+$((top - 1))"
    for mode in expected uncut; do
        "${TAVIMO_TEXTREF:?TAVIMO_TEXTREF must name the reference renderer}" \
            "$([[ $mode == expected ]] && echo --label || echo --label-uncut)" "$E2E_SHOTS/$tag-$mode.png" \
            "$E2E_GFX/MESSAGES.BMP" "$mw" "$mh" "$(skin_value font)" "$(skin_value fontsize)" "$bold" \
            "$(skin_value forecolor)" "$(skin_value backcolor)" "$E2E_WORK/$tag.txt" \
            -8 "$top" $((377 + extra)) 17 1 "$shadow_top" $((361 + extra)) 17 ||
            e2e_fail "the reference renderer failed"
        convert "$E2E_SHOTS/$tag-$mode.png" -crop "$band" +repage "$E2E_SHOTS/$tag-$mode-band.png"
    done
    convert "$shot" -crop "${mw}x${mh}+${mx}+${my}" +repage -crop "$band" +repage "$E2E_SHOTS/$tag-text.png"
    differing() { compare -metric AE -fuzz 25% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
    right=$(differing "$E2E_SHOTS/$tag-text.png" "$E2E_SHOTS/$tag-expected-band.png")
    wrong=$(differing "$E2E_SHOTS/$tag-uncut-band.png" "$E2E_SHOTS/$tag-expected-band.png")
    e2e_log "$tag against its reference: $right pixels differ; the uncut text against it: $wrong"
    awk -v r="$right" -v n=$((mw * 20)) 'BEGIN { exit !(r + 0 <= n / 200) }' ||
        e2e_fail "the $tag differs from its reference in $right pixels (see $tag-text.png, $tag-expected.png)"
    if [[ $need == must-shorten ]] || ((wrong > 0)); then
        awk -v r="$right" -v w="$wrong" 'BEGIN { exit !(w + 0 > 5 * (r + 20)) }' ||
            e2e_fail "the reference cannot tell a shortened text from a cut one ($wrong pixels against $right)"
    fi
}

# Waits for the message window ($3 says what it shows, for the failure text), then for its
# background to be on screen, and checks its text with e2e_expect_message: $1 the text, $2 the
# shots' name, $4 passed on (must-shorten).
e2e_expect_message_shown()
{
    local text=$1 tag=$2 what=$3 need=${4:-} w h found x y shot
    w=$(skin_px messagefrmwidth)
    h=$(skin_px messagefrmheight)
    found=$(e2e_wait_window "$w" "$h" 5) || e2e_fail "$what (${w}x${h}) did not show"
    read -r _ x y <<<"$found"
    shot=$(e2e_wait_picture "$tag" "$E2E_GFX/MESSAGES.BMP" "$x" "$y" 5 1 1 3 10 180 5 3 55 356 60) ||
        e2e_fail "MESSAGES.BMP is not the message window's background"
    e2e_expect_message "$text" "$shot" "$x" "$y" "$tag" "$need"
}
