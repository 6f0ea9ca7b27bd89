# SPDX-License-Identifier: GPL-3.0-or-later
# What both virtual-machine tests do on the host, sourced by run-vm-test.sh
# and run-vm-gpio.sh after they set vm_name, out and timeout_s.

console="$out/console.log"
fail() {
    echo "$vm_name: $*" >&2
    if [ -s "$console" ]; then
        echo "---- guest console ($console) ----" >&2
        cat "$console" >&2
    fi
    exit 1
}

# vm_tools COMMAND:PACKAGE...: installs the packages of the commands not found
# (tools/deps.sh installs them all); qemu, a static busybox and cpio always.
vm_tools() {
    local need=() pair
    command -v qemu-system-x86_64 >/dev/null || need+=(qemu-system-x86)
    [ -x /bin/busybox ] && ! ldd /bin/busybox >/dev/null 2>&1 || need+=(busybox-static)
    for pair in cpio:cpio "$@"; do
        case $pair in
        /*) [ -e "${pair%%:*}" ] || need+=("${pair#*:}") ;;  # a file rather than a command
        *) command -v "${pair%%:*}" >/dev/null || need+=("${pair#*:}") ;;
        esac
    done
    [ ${#need[@]} -gt 0 ] || return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
    echo "$vm_name: installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >&2 ||
        fail "cannot install ${need[*]}: run tools/deps.sh (as root or with sudo)"
}

# vm_root INIT: the initramfs's folders, busybox and the guest's init with
# the cases' shared helpers beside it.
vm_root() {
    root="$out/root"
    mkdir -p "$root"/{bin,lib,opt/quendrix,vmmods,vmdata,etc}
    cp /bin/busybox "$root/bin/busybox"
    cp "$here/$1" "$root/init"
    chmod 755 "$root/init"
    cp "$here/guest-lib.sh" "$root/lib/guest-lib.sh"
}

# vm_libs PROGRAM...: the libraries ldd names for them, at their paths.
vm_libs() {
    local lib
    for lib in $(ldd "$@" | awk '/=> \// {print $3} /^\t\/[^ ]* \(/ {print $1}' | sort -u); do
        mkdir -p "$root$(dirname "$lib")"
        cp -L "$lib" "$root$lib"
    done
}

# vm_users GROUP: root and the users anna (in GROUP) and bernd (not).
vm_users() {
    cat >"$root/etc/passwd" <<'PASSWD'
root:x:0:0:root:/root:/bin/sh
anna:x:1000:1000:anna:/tmp:/bin/sh
bernd:x:1001:1001:bernd:/tmp:/bin/sh
PASSWD
    cat >"$root/etc/group" <<GROUP
root:x:0:
$1:anna
anna:x:1000:
bernd:x:1001:
GROUP
}

# vm_run KERNEL [QEMU OPTION...]: packs the initramfs and boots it; a boot
# that never reaches the init script ("QVM start") is tried once more, a
# failing case is not. Fails unless every case passed. vm_before_boot, when
# defined, runs before each boot.
# no_timer_check: on a loaded host the emulated timer can look broken to the
# kernel's boot check, which then panics.
vm_run() {
    local kernel=$1
    shift
    (cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet) >"$out/initramfs.cpio"
    local attempt started
    for attempt in 1 2; do
        ! declare -F vm_before_boot >/dev/null || vm_before_boot
        : >"$console"
        started=$(date +%s)
        set +e
        timeout --kill-after=10 "$timeout_s" qemu-system-x86_64 -nodefaults -no-user-config -machine pc -accel tcg \
            -m 1024 -display none -no-reboot -monitor none -serial "file:$console" "$@" \
            -kernel "$kernel/vmlinuz" -initrd "$out/initramfs.cpio" \
            -append "console=ttyS0 panic=-1 quiet loglevel=3 no_timer_check" </dev/null >"$out/qemu.log" 2>&1
        qemu_status=$?
        set -e
        echo "$vm_name: guest ran $(($(date +%s) - started)) s"
        grep -q '^QVM start' "$console" && break
        [ "$attempt" -eq 2 ] || { echo "$vm_name: the guest did not reach its init script; booting once more. Its console:"; cat "$console"; }
    done
    if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
        fail "the guest did not finish within $timeout_s s"
    fi
    [ "$qemu_status" -eq 0 ] || fail "qemu exited with $qemu_status: $(cat "$out/qemu.log")"
    grep -q '^QVM end: 0 failed' "$console" ||
        fail "a case failed or the guest stopped early: $(grep '^QVM FAIL' "$console" || true)"
}
