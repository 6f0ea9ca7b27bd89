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

vm_name="VM GPIO test"
rm -rf "$out"
mkdir -p "$out" "$cache"
. "$here/vm-host.sh"
vm_tools gpioset:gpiod make:make gcc-12:gcc-12 xz:xz-utils /usr/lib/x86_64-linux-gnu/libelf.so.1:libelf1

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
vm_root guest-gpio.sh
cp "$program" "$root/opt/quendrix/quendrix"
cp "$helper" "$root/opt/quendrix/vm_gpio"
cp "$(command -v gpioset)" "$root/bin/gpioset"
cp "$kernel"/{configfs,irq_sim,gpio-sim}.ko "$root/vmmods/"
cp "$here/../../res/examples/4BitZähler.txt" "$root/vmdata/zaehler.txt"
# An endless run's pattern: 0xA5C stays on the outputs.
printf '1\t%d\t100\r\n0\t%d\t100\r\n' $((0xA5C)) $((0xA5C)) >"$root/vmdata/still.txt"
vm_libs "$program" "$helper" "$(command -v gpioset)"
vm_users gpio:x:997
echo "$mode" >"$root/vmdata/mode"

# ---- boot ----
vm_run "$kernel"
cat "$console"
if [ "$mode" = bench ]; then grep '^GPIO cycle' "$console"; else echo "VM GPIO test: all cases passed"; fi
