#!/usr/bin/env bash
# Making a disc: scripts/make-disc turns the sample disc into a finished medium, which the
# bare-system and medium tests then run. Checks what the medium carries: a stripped program that
# finds its libraries through an $ORIGIN-relative RUNPATH, Qt's X11 platform and its neighbours,
# none of what the disc's own library builds leave out, none of
# the libraries the exclusion list leaves to the host, the C library apart for older systems, and
# autorun.sh's message window, which asks the C library for nothing newer than its first x86-64
# symbols.
set -euo pipefail
E2E_NAME=disc_make
repo=$(cd "$(dirname "$0")/../.." && pwd)
source_disc=${TAVIMO_SAMPLE_DISC:?TAVIMO_SAMPLE_DISC must name the sample disc}
dest=${TAVIMO_DISC:?TAVIMO_DISC must name the disc to make}
fail() { printf '[%s] FAIL: %s\n' "$E2E_NAME" "$*" >&2; exit 1; }
for tool in patchelf strip objdump; do
    command -v "$tool" >/dev/null || { printf '[%s] SKIP: %s is not installed\n' "$E2E_NAME" "$tool" >&2; exit 77; }
done

rm -rf -- "$dest"
"$repo/scripts/make-disc" "$source_disc" "$dest" || fail "make-disc failed"

lib=$dest/MENUDATA/LIB
[[ -x $dest/tavimo && -f $dest/autorun.sh ]] || fail "no program or autorun.sh on the disc"
[[ $(patchelf --print-rpath "$dest/tavimo") == '$ORIGIN/MENUDATA/LIB' ]] ||
    fail "the program's RUNPATH is '$(patchelf --print-rpath "$dest/tavimo")'"
objdump -h "$dest/tavimo" | grep -q '\.symtab' && fail "the program is not stripped"
# Qt is part of the program, with its X11 platform and picture plugins; what they need is on the disc.
objdump -p "$dest/tavimo" | grep 'NEEDED *libxcb.so.1' >/dev/null || fail "the program does not carry the X11 platform"
grep -qa QXcbIntegrationPlugin "$dest/tavimo" || fail "the program has no X11 platform plugin"
for soname in libxkbcommon-x11.so.0 libxcb-icccm.so.4 libjpeg.so.62 libstdc++.so.6 libgcc_s.so.1 \
    libarchive.so.13 libzip.so.4 libopenmpt.so.0 libSDL2-2.0.so.0 \
    glibc/ld-linux-x86-64.so.2 glibc/libc.so.6 glibc/libpthread.so.0 glibc/gconv/IBM437.so glibc/gconv/CP932.so; do
    [[ -f $lib/$soname ]] || fail "$soname is missing from MENUDATA/LIB"
done
# What the lean builds leave out: a shared Qt and ICU, HarfBuzz (Qt's own is built in) and session
# management, the archive libraries' crypto and XML, the sound server's client and codecs (SDL
# opens the host's sound libraries itself).
for pattern in 'libQt6*' 'libicu*' 'libharfbuzz*' 'libgraphite2*' 'libSM.*' 'libICE.*' 'libbsd.*' \
    'libcrypto*' 'libnettle*' 'libxml2*' 'libpulse*' 'libsndfile*' 'libsamplerate*' 'libsystemd*' 'libgcrypt*'; do
    found=$(find "$lib" -name "$pattern" -printf '%f ')
    [[ -z $found ]] || fail "the disc carries $found"
done
# autorun.sh tells what to install for each library the host must have (the C library's own
# come with it), and takes any other missing one for one of the disc's own.
while read -r name; do
    [[ -z $name || $name == \#* ]] && continue
    [[ -e $lib/$name ]] && fail "$name is on the disc, though the exclusion list leaves it to the host"
    [[ -e $lib/glibc/$name || $name == ld-linux.so.2 || $name == libcidn.so.1 || $name == libnss_nis* ||
        $name == libmvec.so.1 ]] && continue
    grep -qE "^ +([^)]* \| )?${name//./\\.}( \|[^)]*)?\)" "$dest/autorun.sh" ||
        fail "autorun.sh says nothing of what to install for $name"
done <"$repo/packaging/excludelist"
# The carried C library leaves out its vector maths, which nothing on the disc may then ask for.
[[ -e $lib/glibc/libmvec.so.1 ]] && fail "the disc carries libmvec.so.1"
if mvec=$(find "$dest/tavimo" "$lib" -type f -exec sh -c 'objdump -p "$1" 2>/dev/null | grep -q "NEEDED *libmvec" && echo "$1"' _ {} \; | grep .); then
    fail "these need libmvec.so.1, which the disc does not carry: $mvec"
fi
newest=$(find "$dest/tavimo" "$lib" -path "$lib/glibc" -prune -o -type f -exec objdump -T {} + 2>/dev/null |
    grep -o 'GLIBC_[0-9][0-9.]*' | sort -u -V | tail -n 1)
[[ $(cat "$lib/glibc/needed") == "${newest#GLIBC_}" ]] ||
    fail "the disc says it needs glibc $(cat "$lib/glibc/needed"), its files ask for $newest"
[[ -x $lib/tell ]] || fail "no message window (MENUDATA/LIB/tell)"
if [[ $(uname -m) == x86_64 ]]; then
    asks=$(objdump -T "$lib/tell" | grep -o 'GLIBC_[0-9][0-9.]*' | sort -u | paste -sd' ')
    [[ $asks == GLIBC_2.2.5 ]] || fail "the message window asks for $asks"
fi
# The Windows program beside it: 64-bit, a window program, stripped, needing only Windows' own
# DLLs, and opened by autorun.inf with its icon.
exe=$dest/tavimo.exe
[[ -f $exe ]] || fail "no tavimo.exe on the disc"
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q 'Magic.*020b' <<<"$headers" || fail "tavimo.exe is not a 64-bit program"
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "tavimo.exe is a console program"
x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.rsrc' || fail "tavimo.exe has no icon"
if dlls=$(grep -i 'DLL Name' <<<"$headers" | grep -iE 'lib(stdc|gcc|winpthread)|Qt6|SDL2|archive|zip|openmpt'); then
    fail "tavimo.exe needs DLLs that Windows does not have: $dlls"
fi
[[ $(tr -d '\r' <"$dest/autorun.inf") == $'[autorun]\nopen=tavimo.exe\nicon=tavimo.exe,0\naction=Open the menu' ]] ||
    fail "autorun.inf does not open tavimo.exe: $(cat "$dest/autorun.inf")"
# Every file of the disc that the program reads stayed as the sample has it.
diff -r -x tavimo -x tavimo.exe -x autorun.inf -x LIB "$source_disc" "$dest" >/dev/null ||
    fail "the disc's own files differ from the sample's"
printf '[%s] PASS: %s\n' "$E2E_NAME" "$(du -sh "$dest/tavimo" "$lib" "$exe" | awk '{print $2 " " $1}' | paste -sd' ')" >&2
