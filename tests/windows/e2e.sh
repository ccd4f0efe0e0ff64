#!/usr/bin/env bash
# The Windows program end to end under Wine: the Linux end-to-end cases that need no Linux path
# typed into the browser, and the Windows cases beside this file (the browser on Wine's drives, the
# progress bars of a large package, the question about existing files, package programs), run on a folder holding only a copy of the
# disc and tavimo.exe, in the run's shared Wine prefix on a private X server.
#
#   e2e.sh TAVIMO_EXE MARKER_EXE TEXTREF_EXE   (TAVIMO_SAMPLE_DISC, WINEPREFIX, TAVIMO_E2E_SHOTS from CTest)
#
# TAVIMO_WINE_CASES, when set, names the cases to run (all of them by default).
set -euo pipefail
exe=${1:?tavimo.exe}
# The Linux build's sample disc (scripts/test names it); without one there is nothing to run.
disc=${TAVIMO_SAMPLE_DISC:-}
export TAVIMO_DISC_SOURCES=${TAVIMO_DISC_SOURCES:-$disc-sources}
[[ -d $disc/MENUDATA ]] || { echo "no sample disc at $disc" >&2; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/tavimo-wine-XXXXXX)
trap 'rm -rf -- "$work"' EXIT
# The disc make-disc made (the Linux tests make one) with its own tavimo.exe, copied whole;
# without one, what a Windows user's copy of the sample disc holds: MENUDATA, the packages, the
# program just built.
made=${TAVIMO_MADE_DISC:-}
if [[ -f $made/tavimo.exe && -f $made/autorun.inf ]]; then
    cp -a "$made" "$work/disc"
    echo "== the made disc's tavimo.exe ($made)"
else
    mkdir -p "$work/disc"
    cp -a "$disc/MENUDATA" "$disc/PACKAGES" "$disc/SETUP" "$work/disc/"
    cp "$exe" "$work/disc/tavimo.exe"
fi
export TAVIMO_MARKER_PROGRAM=${2:?the test program that leaves a note}
# Texts are compared with what stock Windows controls draw under Wine, since Windows puts each
# glyph on a whole pixel where the Linux reference does not.
export TAVIMO_WINE_TEXTREF=${3:?the reference renderer built for Windows}
export TAVIMO_TEXTREF=$here/textref.sh
export TAVIMO_DISC=$work/disc
export PATH=/usr/lib/wine:$PATH WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# The music goes the way it goes on Windows, through SDL's WASAPI back end into Wine's audio stack,
# whose ALSA driver writes the default device into a file here (no sound card needed).
sed "s|\"alsa-capture.raw\"|\"$work/audio.raw\"|" "$here/asound-to-file.conf" >"$work/asound.conf"
export TAVIMO_E2E_AUDIO=$work/audio.raw
# The X11 platform the Linux cases name means nothing to the Windows program.
export TAVIMO_E2E_PROGRAM="env QT_QPA_PLATFORM=windows SDL_AUDIODRIVER=wasapi ALSA_CONFIG_PATH=$work/asound.conf /usr/lib/wine/wine64 ./tavimo.exe"
failed=()
read -r -a cases <<<"${TAVIMO_WINE_CASES:-startup hover selection viewer exit extract bars replace setup}"
for case in "${cases[@]}"; do
    echo "== $case under Wine"
    script=$here/../e2e/$case.sh
    [[ -f $here/$case.sh ]] && script=$here/$case.sh
    started=$SECONDS
    if ! bash "$script"; then
        failed+=("$case")
    fi
    echo "== $case took $((SECONDS - started)) s"
done
((${#failed[@]} == 0)) || { echo "failed under Wine: ${failed[*]}" >&2; exit 1; }
