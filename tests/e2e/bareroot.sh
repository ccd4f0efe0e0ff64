# Bare Debian systems for running a made disc on: what a desktop has without any of the menu's
# dependencies. Sourced by the bare-system tests after lib.sh.
#
# A root is made once by debootstrap --variant=minbase plus a desktop's usual libraries (what
# packaging/excludelist leaves to the host: the C library, the X11/xcb cores, GL, fontconfig,
# GLib, ALSA; and what a desktop has beside them, which the disc does not need: harfbuzz,
# libSM/libICE, the Wayland client) and one font, or with less where its name says so
# (below), then kept in
# $TAVIMO_E2E_ROOTS (default /var/cache/tavimo-e2e/roots) for later runs. A test never writes
# into a root: everything it runs on is bind-mounted in, and only inside a private mount
# namespace (unshare -m), so the mounts end with the test. A root is only ever removed when its
# making failed or it was made with another package list, and only while no test holds its lock,
# so nothing is mounted into it.

E2E_ROOTS=${TAVIMO_E2E_ROOTS:-/var/cache/tavimo-e2e/roots}
E2E_MIRROR=${TAVIMO_E2E_MIRROR:-http://deb.debian.org/debian}

# A root is named after its Debian suite, or the suite and a dash and what sets it apart:
#   bullseye, bookworm, trixie   a desktop's usual libraries (Debian 11, 12, 13)
#   bookworm-x11                 nothing of a desktop but libX11/libxcb and fontconfig
bareroot_suite() { echo "${1%%-*}"; }

# Packages beyond minbase, by root (names differ where trixie moved to 64-bit time).
bareroot_packages()
{
    local common=libgpg-error0,libuuid1,libx11-6,libx11-xcb1,libxcb1,libwayland-client0,libsm6,libice6,libegl1,libglx0,libopengl0,libgl1,libgbm1,libdrm2,fontconfig,libfontconfig1,libfreetype6,libharfbuzz0b,libexpat1,fonts-liberation
    case $1 in
    bullseye | bookworm) echo "$common,libglib2.0-0,libasound2" ;;
    bookworm-x11) echo "libx11-6,libxcb1,fontconfig,libfontconfig1,fonts-liberation" ;;
    *) echo "$common,libglib2.0-0t64,libasound2t64" ;;
    esac
}

# Makes sure root $1 (a name as above) exists and sets E2E_ROOT to its folder; skips the test with the
# reason when it cannot be made or entered here. Call it in the test's own shell, not in $(...):
# the test holds a shared lock on the root from then on, so that no other run (of another build
# folder, say) makes it again while this one uses it.
E2E_ROOT=
E2E_ROOT_ENV=()
bareroot_ensure()
{
    local suite
    suite=$(bareroot_suite "$1")
    local root=$E2E_ROOTS/$1
    [[ $(id -u) -eq 0 ]] || e2e_skip "a Debian root is made and entered as root (debootstrap, chroot, mounts)"
    local tool
    for tool in debootstrap unshare chroot flock; do
        command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"
    done
    unshare -m true 2>/dev/null || e2e_skip "this machine does not allow private mount namespaces"
    mkdir -p "$E2E_ROOTS"
    # The marker holds the package list the root was made with; another list makes it again.
    local packages
    packages=$(bareroot_packages "$1")
    exec 9>"$E2E_ROOTS/.$1.lock"
    flock -s -w 900 9 || e2e_fail "the $1 root stayed locked by another run"
    if [[ $(cat "$root/.tavimo-root-complete" 2>/dev/null) != "$packages" ]]; then
        command -v curl >/dev/null || e2e_skip "curl is not installed (needed to check the Debian mirror)"
        local release=${E2E_MIRROR%/}/dists/$suite/Release
        if ! curl -fsS --max-time 20 -o /dev/null "$release" 2>/dev/null; then
            e2e_skip "the Debian mirror $E2E_MIRROR cannot be reached (no $release): no $suite root can be made"
        fi
        # One maker at a time, and none while another run uses the root.
        flock -x -w 900 9 || e2e_fail "the $1 root stayed in use by another run"
    fi
    if [[ $(cat "$root/.tavimo-root-complete" 2>/dev/null) != "$packages" ]]; then
        # Left over from a making that failed, or made with other packages. Nothing is ever
        # mounted there outside a test's own namespace, and no test uses it (the lock says so);
        # should this namespace show a mount there all the same, it is left alone.
        local old
        for old in "$root" "$root.new"; do
            [[ -e $old ]] || continue
            if findmnt -rn -o TARGET | grep -qF -- "$old"; then
                e2e_skip "something is mounted in $old; not making it again now"
            fi
            rm -rf --one-file-system -- "$old"
        done
        e2e_log "making the $1 root in $root (once)"
        if ! debootstrap --variant=minbase --include="$packages" \
            "$suite" "$root.new" "$E2E_MIRROR" >"$E2E_WORK/debootstrap-$1.log" 2>&1; then
            tail -n 20 "$E2E_WORK/debootstrap-$1.log" >&2
            e2e_fail "debootstrap could not make the $1 root (log above)"
        fi
        # Package caches are not needed to run anything; the mount points are made now, so a
        # test never has to write into the root.
        rm -rf -- "$root.new/var/cache/apt/archives/"*.deb
        mkdir -p "$root.new/tmp/.X11-unix" "$root.new/run/e2e"
        mv -- "$root.new" "$root"
        echo "$packages" >"$root/.tavimo-root-complete"
        flock -s 9
    fi
    E2E_ROOT=$root
}

# Runs command line $2... inside root $1, as root of a private mount namespace: the host's X
# socket folder, /proc, the device files and the test's work folder (at /run/e2e) are mounted in
# for the time of the command. The command runs with a clean environment: only the display, the
# work folder's runtime and temporary folders, SDL's disk driver, and what E2E_ROOT_ENV adds (no
# QT_QPA_PLATFORM: the menu chooses its platform as on a user's desktop). The command replaces
# the calling shell (so that a background job's pid is the command's own), so call it in a
# subshell: in the background or in $(...).
bareroot_run()
{
    local root=$1
    shift
    local env=(
        PATH=/usr/local/bin:/usr/bin:/bin
        HOME=/run/e2e/home
        DISPLAY="${E2E_ROOT_DISPLAY:-$DISPLAY}"
        XDG_RUNTIME_DIR=/run/e2e/runtime
        TMPDIR=/run/e2e/tmp
        QT_ENABLE_HIGHDPI_SCALING=0 QT_SCALE_FACTOR=1
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/run/e2e/audio.raw
        LANG=C.UTF-8
    )
    [[ -n ${E2E_ROOT_PATH:-} ]] && env[0]=PATH=$E2E_ROOT_PATH
    env+=("${E2E_ROOT_ENV[@]}")
    mkdir -p "$E2E_WORK/home"
    # The mounts below all live and die in the namespace unshare makes; none reaches the host.
    exec unshare -m --propagation private -- /bin/sh -c '
        root=$1 work=$2
        shift 2
        # The root is a mount of its own, as on a real system, where "/" is a drive.
        mount --bind "$root" "$root" &&
        mount -t proc proc "$root/proc" &&
        mount --rbind /dev "$root/dev" &&
        mount --make-rslave "$root/dev" &&
        mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" &&
        mkdir -p "$root/run/e2e" && mount --rbind "$work" "$root/run/e2e" || exit 125
        exec chroot "$root" /usr/bin/env -i "$@"
    ' bareroot "$root" "$E2E_WORK" "${env[@]}" "$@" 9>&-
}
