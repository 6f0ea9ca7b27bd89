#!/bin/busybox sh
# SPDX-License-Identifier: GPL-3.0-or-later
# PID 1 of the test guest: the kernel's parport drivers, the emulated parallel
# port at 888 (QEMU writes every strobed data byte into a host file) and the
# program run by root and by two users, one in group lp (anna), one not
# (bernd). Each case prints "QVM ok: ..." or "QVM FAIL: ..."; the host checks
# the bytes that arrived and the end line.
. /lib/guest-lib.sh
mount -t securityfs security /sys/kernel/security
echo "QVM start"

H=/opt/quendrix/vm_helper

# running NAME: the pid of the one program running (started in the
# background), once it runs; empty after 60 s.
running() {
    for i in $(seq 120); do
        pid=$(pidof quendrix)
        [ -n "$pid" ] && break
        sleep 0.5
    done
    echo "$pid"
}
# data_zero NAME: the parallel port's data register reads 0 (read as root).
data_zero() {
    value=$($H inb 888)
    if [ "$value" = 0 ]; then ok "$1: data register 0"; else bad "$1: data register $value, expected 0"; fi
}

# ---- the drivers without ppdev: no device node ----
insmod /vmmods/parport.ko
insmod /vmmods/parport_pc.ko
base=$(cat /proc/sys/dev/parport/parport0/base-addr 2>/dev/null)
case "$base" in
888*) ok "parport0 at base 888" ;;
*) bad "parport0 base address \"$base\", expected 888" ;;
esac

as anna $P --run $D/root.txt --lpt 888 --steps 8
expect "ppdev not loaded, user in lp" 2 "sudo modprobe ppdev" "Kein Zugriff auf die Ports ab Adresse 888"

# Root reaches the LPT with ioperm: "ROOT" at the host.
as root $P --run $D/root.txt --lpt 888 --steps 8
expect "root, raw access" 0 && data_zero "root, raw access"

# Root reaches the LPT with ioperm; QEMU has no gameport, so the measurement
# of the first line fails.
as root $P --check $D/zeile.prt --lpt 888 --gameport 513
expect "--check without a gameport" 2 "Fehler beim Auswerten des Gameports" && data_zero "--check without a gameport"

# ---- ppdev: the device node, group lp as udev would set it ----
insmod /vmmods/ppdev.ko
for i in 1 2 3 4 5 6 7 8 9 10; do [ -c /dev/parport0 ] && break; sleep 0.2; done
chgrp lp /dev/parport0
chmod 660 /dev/parport0

as bernd $P --run $D/root.txt --lpt 888 --steps 8
expect "user without lp and without the right" 2 "sudo usermod -aG lp bernd" \
    "sudo setcap cap_sys_rawio+ep /opt/quendrix/quendrix"

su -s /bin/sh anna -c "$H hold /dev/parport0" >/tmp/hold 2>&1 &
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do grep -q held /tmp/hold && break; sleep 0.5; done
holder=$(pidof vm_helper)
as anna $P --run $D/root.txt --lpt 888 --steps 8
expect "device held by another process" 2 "belegt" "PID $holder (vm_helper)"
kill $holder
wait

# The device for a user in lp: "PPDEVPP" at the host (a pass and two rows more).
as anna $P --run $D/ppdev.txt --lpt 888 --steps 14
expect "user in lp, device" 0 && data_zero "user in lp, device"

# An endless run ends on SIGTERM with the outputs at 0 and exit status 0.
su -s /bin/sh anna -c "$P --run $D/still.txt --lpt 888" >/tmp/out 2>/tmp/err &
pid=$(running)
sleep 2
kill -TERM $pid
wait $!
status=$?
expect "SIGTERM ends an endless run" 0 && data_zero "SIGTERM ends an endless run"

# A closed terminal (SIGHUP) ends it the same way.
su -s /bin/sh anna -c "$P --run $D/still.txt --lpt 888" >/tmp/out 2>/tmp/err &
pid=$(running)
sleep 2
kill -HUP $pid
wait $!
status=$?
expect "SIGHUP ends an endless run" 0 && data_zero "SIGHUP ends an endless run"

# ---- a binary given cap_sys_rawio+ep keeps only its ports ----
mkdir -p /opt/cap
mount -t tmpfs cap /opt/cap
cp $P /opt/cap/quendrix
$H setcap /opt/cap/quendrix || bad "setcap on /opt/cap/quendrix"
as bernd /opt/cap/quendrix --run $D/cap.txt --lpt 888 --passes 2
expect "setcap: the held ports are reached" 0 && data_zero "setcap: the held ports are reached"
su -s /bin/sh bernd -c "/opt/cap/quendrix --run $D/still.txt --lpt 888" >/tmp/out 2>/tmp/err &
pid=$(running)
sleep 2
caps=$(grep -E '^Cap(Prm|Eff)' /proc/$pid/status | tr -s '\t ' ' ')
kill -TERM $pid
wait $!
status=$?
case "$caps" in
"CapPrm: 0000000000000000 CapEff: 0000000000000000" | *"CapPrm: 0000000000000000"*"CapEff: 0000000000000000"*)
    ok "setcap: no capability left while running" ;;
*) bad "setcap: capabilities while running: $caps" ;;
esac
expect "setcap: SIGTERM" 0 && data_zero "setcap: SIGTERM"
as bernd /opt/cap/quendrix --run $D/cap.txt --lpt 1000 --steps 2
expect "setcap: an address outside is refused" 2 "Kein Zugriff auf die Ports ab Adresse 1000" \
    "beim Start abgegeben" "513, 544, 632–634, 888–890, 908–910, 956–958"

# ---- a locked-down kernel refuses raw access even to root ----
rmmod ppdev
echo integrity >/sys/kernel/security/lockdown
as root $P --run $D/root.txt --lpt 888 --steps 8
expect "lockdown" 2 "lockdown: integrity"

finish
