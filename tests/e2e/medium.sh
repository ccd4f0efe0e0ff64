#!/usr/bin/env bash
# A made disc on a medium that does not let programs run: a tmpfs mounted noexec, a FAT image
# mounted with showexec (only .EXE, .COM and .BAT files get an execute bit), or a folder whose
# files carry no execute bit. "sh autorun.sh" runs a private copy of the program with its
# libraries, from the medium's root, so the menu shows its window from the medium's files; a
# "#!" package program starts from the medium, a file that is no program says why; when the
# menu ends the copy is gone. It runs in a bare root (bookworm unless named), so that a copy
# without its libraries could not borrow the host's; in the bullseye root the copy runs on the
# disc's C library, through the copy's loader.
#
#   medium.sh KIND [ROOT]     KIND: tmpfs, vfat or nobits
#
# The mounts are made in a mount namespace of the test's own and end with it.
if [[ -z ${TAVIMO_E2E_PRIVATE_MOUNTS:-} ]]; then
    command -v unshare >/dev/null && unshare -m true 2>/dev/null || {
        echo "[medium] SKIP: no private mount namespaces here (unshare -m)" >&2
        exit 77
    }
    exec unshare -m --propagation private env TAVIMO_E2E_PRIVATE_MOUNTS=1 bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/bareroot.sh"
kind=${1:?usage: medium.sh tmpfs|vfat|nobits [ROOT]}
root_name=${2:-bookworm}
E2E_NAME=medium_$kind${2:+_$2}
E2E_SHOTS=${TAVIMO_E2E_SHOTS}/$E2E_NAME
e2e_begin
bareroot_ensure "$root_name"
root=$E2E_ROOT

medium=$E2E_WORK/medium
mkdir -p "$medium"
case $kind in
tmpfs)
    mount -t tmpfs -o noexec,size=256m tavimo-medium "$medium" || e2e_skip "cannot mount a tmpfs here"
    E2E_MOUNTS+=("$medium")
    cp -a "$E2E_DISC"/. "$medium"/
    ;;
vfat)
    command -v mkfs.vfat >/dev/null || e2e_skip "mkfs.vfat is not installed (dosfstools)"
    truncate -s 256M "$E2E_WORK/medium.img"
    mkfs.vfat -n TAVIMO "$E2E_WORK/medium.img" >/dev/null
    mount -o loop,showexec,uid=0,gid=0 "$E2E_WORK/medium.img" "$medium" 2>"$E2E_WORK/mount.log" ||
        e2e_skip "a FAT image cannot be mounted here (loop devices or the vfat file system are missing): $(head -n 1 "$E2E_WORK/mount.log")"
    E2E_MOUNTS+=("$medium")
    # A FAT medium keeps no permissions at all.
    cp -r --no-preserve=mode,ownership "$E2E_DISC"/. "$medium"/
    ;;
nobits)
    # A folder whose files lost their execute bits, as files copied from a FAT medium do: it
    # shows the same where this kernel cannot mount FAT.
    cp -a "$E2E_DISC"/. "$medium"/
    chmod -R a-x+X "$medium"
    ;;
*) e2e_fail "unknown medium kind $kind" ;;
esac
# One more package: a file that is no program and names no interpreter.
printf 'SETUP\\NOTES.TXT,MENUDATA\\INFO\\SETUP.NFO,MENUDATA\\PICS\\SETUP.PNG,Notes\r\n' >>"$medium/MENUDATA/MENUDATA.INI"
printf 'Just notes.\n' >"$medium/SETUP/NOTES.TXT"
[[ -x $medium/tavimo ]] && e2e_fail "the program on the $kind medium can be executed; the test shows nothing"

e2e_launch bareroot_run "$root" /bin/sh -c 'cd /run/e2e/medium && exec sh autorun.sh'
E2E_WINDOW_CLASS=tavimo
w=$(skin_px mainfrmwidth)
h=$(skin_px mainfrmheight)
found=$(e2e_wait_window "$w" "$h" 30) || e2e_fail "the main window (${w}x${h}) did not appear from the $kind medium"
read -r E2E_MAIN_ID E2E_MAIN_X E2E_MAIN_Y <<<"$found"
shot=$(e2e_wait_picture main "$E2E_GFX/MAIN.BMP" "$E2E_MAIN_X" "$E2E_MAIN_Y" 10 1 1 4 100 630 20 332 200 380 300 638 438) ||
    e2e_fail "MAIN.BMP is not the main window's background"

# The menu is the copy, in a private folder under the runtime folder, and runs in the medium's root.
menu_pid=$(xdotool getwindowpid "$E2E_MAIN_ID")
exe=$(readlink "/proc/$menu_pid/exe")
copies=("$E2E_WORK"/runtime/tavimo.*)
[[ -d ${copies[0]} ]] || e2e_fail "no private copy under the runtime folder (the menu runs $exe)"
[[ $(stat -c %a "${copies[0]}") == 700 ]] || e2e_fail "the copy's folder is not private: $(stat -c %a "${copies[0]}")"
started=${copies[0]}/copy/tavimo
[[ $root_name == bullseye ]] && started=${copies[0]}/copy/MENUDATA/LIB/glibc/ld-linux-x86-64.so.2
[[ /proc/$menu_pid/exe -ef $started ]] || e2e_fail "the menu runs $exe, not the copy's ${started#"${copies[0]}"/}"
[[ /proc/$menu_pid/cwd -ef $medium ]] || e2e_fail "the menu's current folder is not the medium's root"
grep -q "${copies[0]##*/}/copy/MENUDATA/LIB/libstdc++.so.6" "/proc/$menu_pid/maps" ||
    e2e_fail "the copy does not use its own libraries"
# The music's SDL, opened by name once the music starts, comes from the copy too.
for ((i = 0; i < 50; i++)); do
    grep -q "${copies[0]##*/}/copy/MENUDATA/LIB/libSDL2-2.0.so.0" "/proc/$menu_pid/maps" && break
    sleep 0.1
done
((i < 50)) || e2e_fail "the copy plays no music through its own SDL"

# A "#!" program on the medium starts through its interpreter.
note=$E2E_WORK/tmp/tavimo-setup-ran.txt
e2e_select_title 3
e2e_click_main_caption unpack
for ((i = 0; i < 100; i++)); do
    [[ -s $note ]] && break
    sleep 0.1
done
e2e_shot setup >/dev/null
[[ -s $note ]] || e2e_fail "the setup program on the $kind medium left no note"
# Found on the medium (the menu's base folder is the medium's root, not the copy's folder), and
# run from the menu's current folder.
grep -qx 'program: /run/e2e/medium/SETUP/SETUP.SH' "$note" ||
    e2e_fail "the setup program did not run from the medium: $(cat "$note")"
grep -qx 'folder: /run/e2e/medium' "$note" || e2e_fail "the setup program ran in another folder: $(cat "$note")"

# The file that is no program: the box says why it cannot run (on a noexec mount, that the medium
# forbids it; on FAT, that the file is no program).
case $kind in
tmpfs) title="Programs cannot run from this medium" ;;
*) title="Not an executable program" ;;
esac
e2e_select_title 5
e2e_click_main_caption unpack
box=
for ((i = 0; i < 100; i++)); do
    box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) && [[ -n $box ]] && break
    sleep 0.1
done
e2e_shot not-a-program >/dev/null
[[ -n $box ]] || e2e_fail "no box titled '$title' for a file that is no program"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
for ((i = 0; i < 50; i++)); do
    xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || break
    sleep 0.1
done

# The end: the copy goes with the menu.
e2e_exit_menu autorun.sh
[[ -e ${copies[0]} ]] && e2e_fail "the copy ${copies[0]} was left behind"
e2e_log "PASS"
