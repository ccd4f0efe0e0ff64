#!/usr/bin/env bash
# Makes the Wine prefix the run's tests share (about 13 s), once per build folder.
set -euo pipefail
prefix=${1:?prefix}
export PATH=/usr/lib/wine:$PATH WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
[[ -f $prefix/system.reg ]] && exit 0
wine64 wineboot -i >/dev/null 2>&1
wineserver -w
[[ -f $prefix/system.reg ]]
