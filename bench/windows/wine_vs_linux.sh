#!/usr/bin/env bash
# Start-up and extraction of the Windows program under Wine against the Linux program, on the same
# machine and the same sample disc:
#
#   bench/windows/wine_vs_linux.sh LINUX_BUILD WINDOWS_BUILD [RUNS]
#
# Start-up: from the start of the program to its main window on a private X server (xdotool),
# the median of RUNS (default 5), Wine's server kept running between runs as on a desktop.
# Extraction: the sample disc's largest package (BIGDATA.ZIP, 40 MB) through the extraction layer
# (extract_timer.cpp), the median of RUNS, into a fresh folder each time.
set -euo pipefail
linux=$(cd "${1:?linux build}" && pwd)
windows=$(cd "${2:?windows build}" && pwd)
runs=${3:-5}
disc=$linux/sample-disc
work=$(mktemp -d /tmp/tavimo-bench-XXXXXX)
xvfb=
cleanup() { [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; WINEPREFIX=$work/prefix /usr/lib/wine/wineserver -k 2>/dev/null; rm -rf -- "$work"; }
trap cleanup EXIT
export PATH=/usr/lib/wine:$PATH WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
while [[ ! -s $work/display ]]; do sleep 0.05; done
export DISPLAY=:$(tr -dc 0-9 <"$work/display")
wine64 wineboot -i >/dev/null 2>&1
mkdir -p "$work/disc"
cp -a "$disc/MENUDATA" "$disc/PACKAGES" "$work/disc/"
cp "$windows/app/tavimo.exe" "$work/disc/"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Milliseconds from the start of "$@" (in the disc folder) to a visible window named Tavimo.
startup_ms()
{
    local start pid id
    start=$(date +%s%N)
    (cd "$1" && shift && SDL_AUDIODRIVER=dummy exec "$@") >/dev/null 2>&1 &
    pid=$!
    until id=$(xdotool search --onlyvisible --name '^Tavimo' 2>/dev/null | head -n 1) && [[ -n $id ]]; do
        sleep 0.01
    done
    echo $((($(date +%s%N) - start) / 1000000))
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    while xdotool search --onlyvisible --name '^Tavimo' >/dev/null 2>&1; do sleep 0.05; done
}

extract_ms()
{
    local i
    for ((i = 0; i < runs; i++)); do
        rm -rf "$work/out"
        mkdir "$work/out"
        "$@" "$work/out"
    done | median
}

linux_start=$(for ((i = 0; i < runs; i++)); do startup_ms "$disc" ./tavimo; done | median)
wine_start=$(for ((i = 0; i < runs; i++)); do startup_ms "$work/disc" env QT_QPA_PLATFORM=windows wine64 ./tavimo.exe; done | median)
linux_unpack=$(extract_ms "$linux/bench/windows/bench_extract_timer" "$disc/PACKAGES/BIGDATA.ZIP")
wine_unpack=$(extract_ms wine64 "$windows/tests/windows/wine_extract_timer.exe" "$disc/PACKAGES/BIGDATA.ZIP")
printf '%-34s %8s %8s\n' "" Linux Wine
printf '%-34s %6s ms %6s ms\n' "start-up to the main window" "$linux_start" "$wine_start"
printf '%-34s %6s ms %6s ms\n' "BIGDATA.ZIP (40 MB) unpacked" "$linux_unpack" "$wine_unpack"
