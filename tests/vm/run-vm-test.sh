#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program against a real kernel's parport drivers: boots a small guest in
# QEMU (software emulation, no KVM needed) from Debian's own kernel package
# and an initramfs of busybox, the program and the libraries ldd names.
# QEMU's parallel port at 888 writes every strobed data byte into a host
# file, which must hold exactly the bytes the cases send.
#
#   run-vm-test.sh PROGRAM HELPER OUTDIR
#
# The kernel package is fetched once into $QUENDRIX_VM_CACHE (default
# ~/.cache/quendrix-vm). QUENDRIX_VM_TIMEOUT bounds each boot (seconds).
set -euo pipefail
program=$(realpath "$1")
helper=$(realpath "$2")
out=$3
here=$(cd "$(dirname "$0")" && pwd)
cache=${QUENDRIX_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quendrix-vm}
timeout_s=${QUENDRIX_VM_TIMEOUT:-200}

vm_name="VM test"
rm -rf "$out"
mkdir -p "$out" "$cache"
. "$here/vm-host.sh"
vm_tools

# ---- the kernel: vmlinuz and the three parport modules, cached ----
exec 9>"$cache/lock"
flock 9
pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}' || true)
kernel=""
if [ -n "$pkg" ] && [ -f "$cache/$pkg/ok" ]; then
    kernel="$cache/$pkg"
elif [ -n "$pkg" ]; then
    tmp=$(mktemp -d "$cache/fetch.XXXXXX")
    if (cd "$tmp" && apt-get download "$pkg" >/dev/null 2>&1); then
        mkdir -p "$tmp/x" "$tmp/k"
        dpkg-deb --fsys-tarfile "$tmp"/*.deb | tar -x -C "$tmp/x" --wildcards './boot/vmlinuz-*' \
            '*/drivers/parport/parport.ko*' '*/drivers/parport/parport_pc.ko*' '*/drivers/char/ppdev.ko*'
        cp "$tmp"/x/boot/vmlinuz-* "$tmp/k/vmlinuz"
        find "$tmp/x" -name '*.ko*' -exec cp {} "$tmp/k/" \;
        touch "$tmp/k/ok"
        rm -rf "$cache/$pkg"
        mv "$tmp/k" "$cache/$pkg"
        kernel="$cache/$pkg"
    fi
    rm -rf "$tmp"
fi
if [ -z "$kernel" ]; then  # offline, or no package lists: any kernel fetched before
    for k in "$cache"/linux-image-*/ok; do [ -f "$k" ] && kernel=$(dirname "$k"); done
fi
flock -u 9
[ -n "$kernel" ] || fail "no kernel: 'apt-get download' of linux-image-amd64's kernel failed (apt-get update?)"
for m in parport parport_pc ppdev; do
    [ -f "$kernel/$m.ko" ] || fail "$kernel lacks $m.ko (compressed modules are not handled)"
done

# ---- the initramfs ----
vm_root guest-init.sh
cp "$program" "$root/opt/quendrix/quendrix"
cp "$helper" "$root/opt/quendrix/vm_helper"
cp "$kernel"/{parport,parport_pc,ppdev}.ko "$root/vmmods/"
cp "$here"/*.prt "$root/vmdata/"
# word_pattern WORD FILE: two rows per character, the character on A1 with A3
# bit 0 set, then cleared: the control register goes 0x0E, then 0x0F, a
# rising strobe with init and select high, so each character reaches the host
# file once per pass. 1 ms per row.
word_pattern() {
    local word=$1 file=$2 i c next
    : >"$file"
    for ((i = 0; i < ${#word}; i++)); do
        c=$(printf '%d' "'${word:i:1}")
        next=$((2 * i + 2))
        [ $i -eq $((${#word} - 1)) ] && next=0
        printf '%d\t%d\t1\r\n%d\t%d\t1\r\n' $((2 * i + 1)) $((0x500 + c)) $next $((0x400 + c)) >>"$file"
    done
}
word_pattern ROOT "$root/vmdata/root.txt"
word_pattern PPDEV "$root/vmdata/ppdev.txt"
word_pattern CAP "$root/vmdata/cap.txt"
# An endless run's pattern strobes nothing: A3 stays 5 (control register 0x0E).
printf '1\t%d\t20\r\n0\t%d\t20\r\n' $((0x511)) $((0x522)) >"$root/vmdata/still.txt"
vm_libs "$program" "$helper"
vm_users lp:x:7

# ---- boot ----
vm_before_boot() { : >"$out/lpt.bin"; }
vm_run "$kernel" -parallel "file:$out/lpt.bin"

# ---- the bytes at the parallel port, in the order of the cases ----
# root raw: ROOT (--steps 8); user in lp: PPDEV and two rows more (--steps 14);
# setcap: CAP twice (--passes 2). Every refused or endless run adds nothing.
expected="ROOTPPDEVPPCAPCAP"
if [ "$(cat "$out/lpt.bin")" != "$expected" ] || [ "$(stat -c %s "$out/lpt.bin")" -ne ${#expected} ]; then
    fail "the parallel port received \"$(od -An -c "$out/lpt.bin" | tr -s ' ')\", expected \"$expected\""
fi
cat "$console"
echo "VM test: all cases passed"
