#!/usr/bin/env bash
# Makes the Wine prefix the run's tests share (about 13 s), once per build folder.
set -euo pipefail
prefix=${1:?prefix}
export PATH=/usr/lib/wine:$PATH WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
if [[ ! -f $prefix/system.reg ]]; then
    wine64 wineboot -i >/dev/null 2>&1
    wineserver -w
fi
[[ -f $prefix/system.reg ]]
# The end-to-end runs have no window manager: Wine is to place and focus the windows itself, as it
# does for windows it leaves unmanaged, instead of waiting up to 2 s at every hidden window for a
# window manager to confirm it.
if ! grep -q '^"Managed"="N"' "$prefix/user.reg"; then
    wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    grep -q '^"Managed"="N"' "$prefix/user.reg"
fi
