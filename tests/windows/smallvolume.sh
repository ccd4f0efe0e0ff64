#!/usr/bin/env bash
# Runs the Windows tests that want a small drive of their own (WindowsSmallDrive): a 1 MiB tmpfs,
# drive T: of a copy-on-write view of the run's Wine prefix, all in a private mount namespace, so
# that neither the prefix nor the Wine server the other tests share sees any of it.
#
#   smallvolume.sh TESTS_EXE PREFIX
# Exits 77 (skipped) where it may not mount.
set -euo pipefail
tests=${1:?tests} prefix=${2:?prefix}
if [[ ${TAVIMO_SMALL_DRIVE_NAMESPACE:-} != 1 ]]; then
    exec env TAVIMO_SMALL_DRIVE_NAMESPACE=1 unshare -m --propagation private bash "$0" "$@" ||
        { echo "no private mount namespace here: skipped"; exit 77; }
fi

scratch=$(mktemp -d)
# Every mount goes with this namespace; the folder, empty outside it, goes here.
trap 'umount -R "$scratch" 2>/dev/null || true; rmdir "$scratch"' EXIT
mounted() {
    mount "$@" || { echo "cannot mount ($*) here: skipped"; exit 77; }
}
mounted -t tmpfs -o size=64m tmpfs "$scratch"
mkdir "$scratch"/{upper,work,prefix,drive}
mounted -t tmpfs -o size=1m tmpfs "$scratch/drive"
# Another folder is another Wine server: this prefix's own, started and ended here.
mounted -t overlay overlay -o "lowerdir=$prefix,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/prefix"
ln -s "$scratch/drive" "$scratch/prefix/dosdevices/t:"

export PATH=/usr/lib/wine:$PATH WINEPREFIX=$scratch/prefix WINEDEBUG=-all
status=0
TAVIMO_SMALL_DRIVE='T:\' wine64 "$tests" --gtest_filter='WindowsSmallDrive.*' || status=$?
wineserver -k || true
wineserver -w || true
exit $status
