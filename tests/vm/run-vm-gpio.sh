#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The GPIO circuit against the kernel's own GPIO character device: boots
# Debian's kernel package in QEMU (software emulation, no KVM needed) with an
# initramfs of busybox, the program, its libraries, gpioset and the kernel's
# GPIO simulator.
# Debian builds its kernel without the simulator, so it is built here from
# Debian's kernel source of the same version, against the headers package:
# gpio-sim, and irq_sim as a module of its own (built in only upstream).
#
#   run-vm-gpio.sh PROGRAM HELPER OUTDIR [bench]
#
# PROGRAM is quendrix, HELPER vm_gpio (tests/vm/VmGpio.cpp) for what the
# command line cannot do. With "bench" the guest only measures the cycle
# against the bare ioctls and prints the ratio.
# Everything fetched and built lives in $QUENDRIX_VM_CACHE (default
# ~/.cache/quendrix-vm), once per kernel package. QUENDRIX_VM_TIMEOUT bounds
# the boot (seconds).
set -euo pipefail
program=$(realpath "$1")
helper=$(realpath "$2")
out=$3
mode=${4:-test}
here=$(cd "$(dirname "$0")" && pwd)
cache=${QUENDRIX_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quendrix-vm}
timeout_s=${QUENDRIX_VM_TIMEOUT:-200}

rm -rf "$out"
mkdir -p "$out" "$cache"
console="$out/console.log"
fail() {
    echo "VM GPIO test: $*" >&2
    if [ -s "$console" ]; then
        echo "---- guest console ($console) ----" >&2
        cat "$console" >&2
    fi
    exit 1
}

# ---- tools (tools/deps.sh installs them) ----
need=()
command -v qemu-system-x86_64 >/dev/null || need+=(qemu-system-x86)
[ -x /bin/busybox ] && ! ldd /bin/busybox >/dev/null 2>&1 || need+=(busybox-static)
command -v cpio >/dev/null || need+=(cpio)
command -v gpioset >/dev/null || need+=(gpiod)
command -v make >/dev/null || need+=(make)
command -v gcc-12 >/dev/null || need+=(gcc-12)
command -v xz >/dev/null || need+=(xz-utils)
[ -e /usr/lib/x86_64-linux-gnu/libelf.so.1 ] || need+=(libelf1)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo -n); fi
    echo "VM GPIO test: installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >&2 ||
        fail "cannot install ${need[*]}: run tools/deps.sh (as root or with sudo)"
fi

# ---- the kernel and the simulator's modules, built once per kernel package ----
# The archive holds several versions of each package: every one is pinned to
# the kernel image's.
exec 9>"$cache/lock"
flock 9
pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}' || true)
version=""
[ -z "$pkg" ] || version=$(apt-cache policy "$pkg" 2>/dev/null | awk '/Candidate:/ {print $2; exit}')
kernel=""
if [ -n "$version" ] && [ "$version" != "(none)" ] && [ -f "$cache/gpio-sim-$pkg-$version/ok" ]; then
    kernel="$cache/gpio-sim-$pkg-$version"
elif [ -n "$version" ] && [ "$version" != "(none)" ]; then
    release=${pkg#linux-image-}            # 6.1.0-60-amd64
    series=$(echo "$version" | cut -d. -f1,2)  # 6.1
    tmp=$(mktemp -d "$cache/build.XXXXXX")
    echo "VM GPIO test: building gpio-sim for $pkg $version"
    if (cd "$tmp" && apt-get download "$pkg=$version" "linux-headers-$release=$version" \
        "linux-headers-${release%-*}-common=$version" "linux-kbuild-$series=$version" \
        "linux-source-$series=$version" >/dev/null 2>"$tmp/download.log"); then
        mkdir -p "$tmp/x" "$tmp/k" "$tmp/mod"
        dpkg-deb --fsys-tarfile "$tmp/$pkg"_*.deb | tar -x -C "$tmp/x" --wildcards './boot/vmlinuz-*' '*/fs/configfs/configfs.ko*'
        for d in "$tmp"/linux-headers-*.deb "$tmp"/linux-kbuild-*.deb; do dpkg-deb -x "$d" "$tmp/x"; done
        headers="$tmp/x/usr/src/linux-headers-$release"
        # The headers' Makefile includes the common part by its installed path.
        sed -i "s|^include /usr/src/|include $tmp/x/usr/src/|" "$headers/Makefile"
        dpkg-deb --fsys-tarfile "$tmp"/linux-source-*.deb | tar -xO --wildcards './usr/src/linux-source-*.tar.xz' |
            tar -xJ -C "$tmp/mod" --strip-components=3 --wildcards '*/drivers/gpio/gpio-sim.c' \
                '*/drivers/gpio/gpiolib.h' '*/kernel/irq/irq_sim.c'
        # irq_sim as a module: on x86 irq_to_desc is not exported, and the
        # domain's own handler call does the same lookup.
        sed -i -e '/^\t\tirqnum = irq_find_mapping(work_ctx->domain, offset);$/d' \
            -e 's/^\t\thandle_simple_irq(irq_to_desc(irqnum));$/\t\tgeneric_handle_domain_irq(work_ctx->domain, offset);/' \
            -e '/^\tint irqnum;$/d' "$tmp/mod/irq_sim.c"
        grep -q 'generic_handle_domain_irq(work_ctx->domain, offset)' "$tmp/mod/irq_sim.c" ||
            fail "irq_sim.c of $version does not look as expected"
        printf '\n#include <linux/module.h>\nMODULE_LICENSE("GPL");\n' >>"$tmp/mod/irq_sim.c"
        printf 'obj-m += irq_sim.o gpio-sim.o\n' >"$tmp/mod/Kbuild"
        make -s -C "$headers" M="$tmp/mod" modules >"$tmp/make.log" 2>&1 || fail "building gpio-sim: $(cat "$tmp/make.log")"
        cp "$tmp"/x/boot/vmlinuz-* "$tmp/k/vmlinuz"
        find "$tmp/x" -name 'configfs.ko' -exec cp {} "$tmp/k/" \;
        cp "$tmp/mod/irq_sim.ko" "$tmp/mod/gpio-sim.ko" "$tmp/k/"
        [ -f "$tmp/k/configfs.ko" ] || fail "$pkg lacks an uncompressed configfs.ko"
        touch "$tmp/k/ok"
        rm -rf "$cache/gpio-sim-$pkg-$version"
        mv "$tmp/k" "$cache/gpio-sim-$pkg-$version"
        kernel="$cache/gpio-sim-$pkg-$version"
    else
        cat "$tmp/download.log" >&2
    fi
    rm -rf "$tmp"
fi
if [ -z "$kernel" ]; then  # offline, or no package lists: any kernel built before
    for k in "$cache"/gpio-sim-*/ok; do [ -f "$k" ] && kernel=$(dirname "$k"); done
fi
flock -u 9
[ -n "$kernel" ] || fail "no kernel: 'apt-get download' of linux-image-amd64's kernel and its source failed (apt-get update?)"

# ---- the initramfs ----
root="$out/root"
mkdir -p "$root"/{bin,opt/quendrix,vmmods,vmdata,etc}
cp /bin/busybox "$root/bin/busybox"
cp "$here/guest-gpio.sh" "$root/init"
chmod 755 "$root/init"
cp "$program" "$root/opt/quendrix/quendrix"
cp "$helper" "$root/opt/quendrix/vm_gpio"
cp "$(command -v gpioset)" "$root/bin/gpioset"
cp "$kernel"/{configfs,irq_sim,gpio-sim}.ko "$root/vmmods/"
cp "$here/../../res/examples/4BitZähler.txt" "$root/vmdata/zaehler.txt"
# An endless run's pattern: 0xA5C stays on the outputs.
printf '1\t%d\t100\r\n0\t%d\t100\r\n' $((0xA5C)) $((0xA5C)) >"$root/vmdata/still.txt"
for lib in $(ldd "$program" "$helper" "$(command -v gpioset)" | awk '/=> \// {print $3} /^\t\/[^ ]* \(/ {print $1}' | sort -u); do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
done
cat >"$root/etc/passwd" <<'PASSWD'
root:x:0:0:root:/root:/bin/sh
anna:x:1000:1000:anna:/tmp:/bin/sh
bernd:x:1001:1001:bernd:/tmp:/bin/sh
PASSWD
cat >"$root/etc/group" <<'GROUP'
root:x:0:
gpio:x:997:anna
anna:x:1000:
bernd:x:1001:
GROUP
echo "$mode" >"$root/vmdata/mode"
(cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet) >"$out/initramfs.cpio"

# ---- boot ----
# no_timer_check: on a loaded host the emulated timer can look broken to the
# kernel's boot check, which then panics. A boot that never reaches the init
# script is tried once more; a failing case is not.
boot() {
    : >"$console"
    local started=$(date +%s)
    set +e
    timeout --kill-after=10 "$timeout_s" qemu-system-x86_64 -nodefaults -no-user-config -machine pc -accel tcg \
        -m 1024 -display none -no-reboot -monitor none -serial "file:$console" \
        -kernel "$kernel/vmlinuz" -initrd "$out/initramfs.cpio" \
        -append "console=ttyS0 panic=-1 quiet loglevel=3 no_timer_check" </dev/null >"$out/qemu.log" 2>&1
    qemu_status=$?
    set -e
    echo "VM GPIO test: guest ran $(($(date +%s) - started)) s"
}
boot
if ! grep -q '^QVM start' "$console"; then
    echo "VM GPIO test: the guest did not reach its init script; booting once more. Its console:"
    cat "$console"
    boot
fi
if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
    fail "the guest did not finish within $timeout_s s"
fi
[ "$qemu_status" -eq 0 ] || fail "qemu exited with $qemu_status: $(cat "$out/qemu.log")"
grep -q '^QVM end: 0 failed' "$console" || fail "a case failed or the guest stopped early: $(grep '^QVM FAIL' "$console" || true)"
cat "$console"
if [ "$mode" = bench ]; then grep '^GPIO cycle' "$console"; else echo "VM GPIO test: all cases passed"; fi
