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

rm -rf "$out"
mkdir -p "$out" "$cache"
console="$out/console.log"
fail() {
    echo "VM test: $*" >&2
    if [ -s "$console" ]; then
        echo "---- guest console ($console) ----" >&2
        cat "$console" >&2
    fi
    exit 1
}

# ---- tools: qemu-system-x86, busybox-static, cpio (tools/deps.sh installs them) ----
need=()
command -v qemu-system-x86_64 >/dev/null || need+=(qemu-system-x86)
[ -x /bin/busybox ] && ! ldd /bin/busybox >/dev/null 2>&1 || need+=(busybox-static)
command -v cpio >/dev/null || need+=(cpio)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo -n); fi
    echo "VM test: installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >&2 ||
        fail "cannot install ${need[*]}: run tools/deps.sh (as root or with sudo)"
fi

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
root="$out/root"
mkdir -p "$root"/{bin,opt/quendrix,vmmods,vmdata,etc}
cp /bin/busybox "$root/bin/busybox"
cp "$here/guest-init.sh" "$root/init"
chmod 755 "$root/init"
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
for lib in $(ldd "$program" "$helper" | awk '/=> \// {print $3} /^\t\/[^ ]* \(/ {print $1}' | sort -u); do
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
lp:x:7:anna
anna:x:1000:
bernd:x:1001:
GROUP
(cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet) >"$out/initramfs.cpio"

# ---- boot ----
# no_timer_check: on a loaded host the emulated timer can look broken to the
# kernel's boot check, which then panics. A boot that never reaches the init
# script (no "QVM start") is tried once more; a failing case is not.
boot() {
    : >"$out/lpt.bin"
    : >"$console"
    local started=$(date +%s)
    set +e
    timeout --kill-after=10 "$timeout_s" qemu-system-x86_64 -nodefaults -no-user-config -machine pc -accel tcg \
        -m 1024 -display none -no-reboot -monitor none \
        -serial "file:$console" -parallel "file:$out/lpt.bin" \
        -kernel "$kernel/vmlinuz" -initrd "$out/initramfs.cpio" \
        -append "console=ttyS0 panic=-1 quiet loglevel=3 no_timer_check" </dev/null >"$out/qemu.log" 2>&1
    qemu_status=$?
    set -e
    echo "VM test: guest ran $(($(date +%s) - started)) s"
}
boot
if ! grep -q '^QVM start' "$console"; then
    echo "VM test: the guest did not reach its init script; booting once more. Its console:"
    cat "$console"
    boot
fi
if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
    fail "the guest did not finish within $timeout_s s"
fi
[ "$qemu_status" -eq 0 ] || fail "qemu exited with $qemu_status: $(cat "$out/qemu.log")"
grep -q '^QVM end: 0 failed' "$console" || fail "a case failed or the guest stopped early: $(grep '^QVM FAIL' "$console" || true)"

# ---- the bytes at the parallel port, in the order of the cases ----
# root raw: ROOT (--steps 8); user in lp: PPDEV and two rows more (--steps 14);
# setcap: CAP twice (--passes 2). Every refused or endless run adds nothing.
expected="ROOTPPDEVPPCAPCAP"
if [ "$(cat "$out/lpt.bin")" != "$expected" ] || [ "$(stat -c %s "$out/lpt.bin")" -ne ${#expected} ]; then
    fail "the parallel port received \"$(od -An -c "$out/lpt.bin" | tr -s ' ')\", expected \"$expected\""
fi
cat "$console"
echo "VM test: all cases passed"
