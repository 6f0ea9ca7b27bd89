#!/bin/busybox sh
# SPDX-License-Identifier: GPL-3.0-or-later
# PID 1 of the GPIO test guest: the kernel's GPIO simulator with a chip of
# twenty lines named as on a Raspberry Pi's header (in the reverse order of
# the wiring, so only the names can find them), a chip of eight lines and
# one of twenty without names. Each case prints "QVM ok: ..." or
# "QVM FAIL: ..."; the host checks the end line. The runs go through
# vm_gpio (tests/vm/VmGpio.cpp): the chip as the I/O cycle's connection, the
# pattern loaded and stepped as --run does.
/bin/busybox mkdir -p /bin /proc /sys /dev /tmp
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
chmod 1777 /tmp
echo "QVM start"

P=/opt/quendrix/vm_gpio
D=/vmdata
failures=0
status=0
ok() { echo "QVM ok: $1"; }
bad() {
    echo "QVM FAIL: $1"
    failures=$((failures + 1))
    echo "--- standard output:"; cat /tmp/out
    echo "--- standard error:"; cat /tmp/err
}
finish() {
    echo "QVM end: $failures failed"
    sync
    poweroff -f
}
# as USER COMMAND...: runs it as that user; output in /tmp/out and /tmp/err,
# exit status in $status.
as() {
    user=$1; shift
    if [ "$user" = root ]; then
        timeout 120 "$@" >/tmp/out 2>/tmp/err
    else
        timeout 120 su -s /bin/sh "$user" -c "$*" >/tmp/out 2>/tmp/err
    fi
    status=$?
}
# expect NAME STATUS TEXT...: the last run ended with STATUS, its standard
# error holds every TEXT.
expect() {
    name=$1 want=$2; shift 2
    if [ "$status" != "$want" ]; then bad "$name: exit status $status, expected $want"; return 1; fi
    for text in "$@"; do
        grep -qF -- "$text" /tmp/err || { bad "$name: the message lacks \"$text\""; return 1; }
    done
    ok "$name"
    sed 's/^/    /' /tmp/err
}
# held: waits until the program started in the background holds its lines.
held() {
    for i in $(seq 120); do
        grep -q '^held' /tmp/err && return 0
        sleep 0.25
    done
    return 1
}

# ---- the simulator: unsigned modules, loaded before anything else ----
insmod /vmmods/configfs.ko && insmod /vmmods/irq_sim.ko && insmod /vmmods/gpio-sim.ko ||
    { bad "the simulator's modules do not load"; finish; }
mount -t configfs none /sys/kernel/config
mount -t tracefs none /sys/kernel/tracing
mount -t debugfs none /sys/kernel/debug
names="GPIO4 GPIO17 GPIO18 GPIO27 GPIO22 GPIO23 GPIO24 GPIO25 GPIO5 GPIO6 GPIO12 GPIO13 GPIO19 GPIO16 GPIO26 GPIO20 GPIO21 GPIO7 ID_SDA ID_SCL"
S=/sys/kernel/config/gpio-sim
mkdir $S/pi $S/pi/bank0
echo 20 >$S/pi/bank0/num_lines
echo quendrix-pi >$S/pi/bank0/label
role=0
for name in $names; do
    mkdir $S/pi/bank0/line$((19 - role))
    echo $name >$S/pi/bank0/line$((19 - role))/name
    role=$((role + 1))
done
mkdir $S/more $S/more/bank0 $S/more/bank1
echo 8 >$S/more/bank0/num_lines
echo klein >$S/more/bank0/label
echo 20 >$S/more/bank1/num_lines
echo ohne-namen >$S/more/bank1/label
mkdir $S/usb $S/usb/bank0
echo 20 >$S/usb/bank0/num_lines
echo usb-gpio >$S/usb/bank0/label
echo 1 >$S/pi/live
echo 1 >$S/more/live
echo 1 >$S/usb/live
chip=$(cat $S/pi/bank0/chip_name)
small=$(cat $S/more/bank0/chip_name)
plain=$(cat $S/more/bank1/chip_name)
sys=/sys/devices/platform/$(cat $S/pi/dev_name)/$chip
echo "QVM chips: $chip (named), $small (8 lines), $plain (unnamed)"
[ -d $sys/sim_gpio19 ] || { bad "no sim_gpio19 in $sys"; finish; }
base=""
for c in /sys/class/gpio/gpiochip*; do [ "$(cat $c/label)" = quendrix-pi ] && base=$(cat $c/base); done

# The wiring's role i (A1.0 ... A3.3, E1.0 ... E1.7) is line 19-i of the named chip.
outputs() {  # the twelve outputs as the chip has them now
    v=0
    for r in 0 1 2 3 4 5 6 7 8 9 10 11; do v=$((v | $(cat $sys/sim_gpio$((19 - r))/value) << r)); done
    echo $v
}
pull_outputs() {  # pull-up or pull-down on the twelve outputs
    for r in 0 1 2 3 4 5 6 7 8 9 10 11; do echo $1 >$sys/sim_gpio$((19 - r))/pull; done
}
drive_inputs() {  # the eight inputs pulled to the bits of $1
    for b in 0 1 2 3 4 5 6 7; do
        if [ $(($1 >> b & 1)) = 1 ]; then p=pull-up; else p=pull-down; fi
        echo $p >$sys/sim_gpio$((7 - b))/pull
    done
}
# written: the twelve-bit values the kernel set on the outputs, in order, from
# its trace of every line's value (one set of the twelve lines at a time).
written() {
    awk -v base=$base '{
        for (i = 1; i < NF; i++) if ($i == "gpio_value:" && $(i + 2) == "set") {
            r = 19 - ($(i + 1) - base)
            if (r < 0 || r > 11) next
            b[r] = $(i + 3)
            if (r == 11) { v = 0; p = 1; for (k = 0; k < 12; k++) { v += b[k] * p; p *= 2 }; printf "%s%d", sep, v; sep = " " }
        }
    }' /sys/kernel/tracing/trace
}
trace_on() {
    echo 0 >/sys/kernel/tracing/tracing_on
    echo >/sys/kernel/tracing/trace
    echo 1 >/sys/kernel/tracing/events/gpio/gpio_value/enable
    echo 1 >/sys/kernel/tracing/tracing_on
}

if [ "$(cat $D/mode)" = bench ]; then
    $P bench $chip 20000 || bad "bench"
    finish
fi

# ---- the chips as the window lists them ----
as root $P chips
for want in "$chip (quendrix-pi, 20 Leitungen)" "$small (klein, 8 Leitungen)" "$plain (ohne-namen, 20 Leitungen)"; do
    grep -qF "$want" /tmp/out && ok "listed: $want" || bad "the list lacks \"$want\""
done

# ---- the example pattern counts on the outputs ----
# Found by its line names alone; every value the kernel set, in order: the
# request's zeros, the sixteen rows, the stop's zeros, its cycle of zeros and
# the release's.
pull_outputs pull-up
trace_on
$P run - $D/zaehler.txt 16 >/tmp/out 2>/tmp/err &
samples=""
if held; then
    for i in 1 2 3 4 5 6 7 8 9 10 11 12; do samples="$samples $(outputs)"; sleep 0.5; done
fi
wait $!
status=$?
echo 0 >/sys/kernel/tracing/tracing_on
seen=$(written)
# the simulator's values while the run holds the lines: the count, A3 at 0
distinct=$(echo $samples | tr ' ' '\n' | sort -u | wc -l)
big=$(echo $samples | tr ' ' '\n' | awk '$1 > 15' | wc -l)
[ "$distinct" -ge 6 ] && [ "$big" = 0 ] && ok "the count in sysfs while held:$samples" ||
    bad "the count in sysfs while held:$samples"
if [ "$status" = 0 ] && [ "$seen" = "0 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 0 0" ]; then
    ok "the example pattern on the chip found by line name: $seen"
else
    bad "example pattern: status $status, outputs set \"$seen\""
fi
[ "$(outputs)" = 4095 ] && ok "released outputs fall back to their pull" || bad "released outputs read $(outputs)"

# While held, the outputs read what the run holds there (0xA5C = 2652),
# by label and by path as well.
for which in quendrix-pi /dev/$chip $chip; do
    $P run $which $D/still.txt >/tmp/out 2>/tmp/err &
    if held; then
        sleep 0.5
        v=$(outputs)
        [ "$v" = 2652 ] && ok "held by \"$which\": the outputs read $v" || bad "held by \"$which\": outputs $v, expected 2652"
    else
        bad "run on \"$which\" did not start"
    fi
    kill -TERM $(pidof vm_gpio) 2>/dev/null
    wait
done

# ---- inputs: E1 as the simulator's pulls drive it ----
for value in 165 90 0 255; do
    drive_inputs $value
    as root $P measure - 0x123
    e1=$(cat /tmp/out)
    [ "$status" = 0 ] && [ "$e1" = "E1 $value" ] && ok "inputs pulled to $value measured" ||
        bad "inputs pulled to $value: status $status, \"$e1\""
done

# ---- rights: devtmpfs gives the chip to root alone ----
as anna $P run $chip $D/zaehler.txt 1
expect "group gpio, the chip root's" 2 "Kein Zugriff auf den GPIO-Chip /dev/$chip" "der Chip gehört ihr aber nicht" \
    'SUBSYSTEM=="gpio", KERNEL=="gpiochip*", GROUP="gpio", MODE="0660"'
chgrp gpio /dev/gpiochip*
chmod 660 /dev/gpiochip*
as bernd $P run $chip $D/zaehler.txt 1
expect "not in group gpio" 2 "Kein Zugriff auf den GPIO-Chip /dev/$chip" "sudo usermod -aG gpio bernd"
as bernd $P run - $D/zaehler.txt 1
expect "not in group gpio, chip looked up by line name" 2 "„GPIO4“" "sudo usermod -aG gpio bernd"
cp /etc/group /tmp/group
grep -v '^gpio:' /tmp/group >/etc/group
as bernd $P run $chip $D/zaehler.txt 1
expect "no group gpio on the system" 2 "nur root" "sudo groupadd -f gpio" 'GROUP="gpio", MODE="0660"'
cp /tmp/group /etc/group
as anna $P run - $D/zaehler.txt 2
expect "user in group gpio" 0

# ---- a line held by another program ----
gpioset --mode=signal $chip 16=1 >/tmp/gpioset 2>&1 &
for i in $(seq 40); do grep -q 'consumer="gpioset"' /sys/kernel/debug/gpio 2>/dev/null && break; sleep 0.25; done
sleep 1
as anna $P run - $D/zaehler.txt 1
expect "line busy" 2 "belegen: belegt (EBUSY)" "Leitung 16 (GPIO27) hält „gpioset“"
kill $(pidof gpioset)
wait

# ---- chips that do not fit the wiring ----
as root $P run klein $D/zaehler.txt 1
expect "too few lines" 2 "$small (klein, 8 Leitungen) hat zu wenige Leitungen"
as root $P run ohne-namen $D/zaehler.txt 1
expect "a line name the chip lacks" 2 "hat keine Leitung „GPIO4“ (für A1.0)"
export QUENDRIX_GPIO_OFFSETS=1
as root $P run $plain $D/zaehler.txt 2
expect "an unnamed chip wired by offset" 0
unset QUENDRIX_GPIO_OFFSETS

# ---- SIGTERM: the zeros set while the lines are still held ----
pull_outputs pull-up
trace_on
su -s /bin/sh anna -c "$P run - $D/still.txt" >/tmp/out 2>/tmp/err &
if held; then
    sleep 1
    kill -TERM $(pidof vm_gpio)
    wait $!
    status=$?
    echo 0 >/sys/kernel/tracing/tracing_on
    seen=$(written)
    # a value can only be set on held lines: zeros last, then the pull
    case "$seen" in
    *" 2652 0 0 0") [ "$status" = 0 ] && [ "$(outputs)" = 4095 ] && ok "SIGTERM: outputs set \"$seen\", then released" ||
        bad "SIGTERM: status $status, outputs after the end $(outputs)" ;;
    *) bad "SIGTERM: outputs set \"$seen\"" ;;
    esac
else
    bad "SIGTERM: the run did not start"
fi

# ---- the chip vanishes during a run: a failed measurement ----
QUENDRIX_GPIO_OFFSETS=1 $P watch $plain >/tmp/out 2>/tmp/err &
if held; then
    sleep 0.5
    echo 0 >$S/more/live
    wait $!
    status=$?
    expect "the chip vanishes" 3 "GPIO-Chip $plain" "nicht mehr vorhanden"
else
    bad "watch did not start"
fi

# With only the outputs in use, the failed write fails the next cycle.
QUENDRIX_GPIO_OFFSETS=1 $P watch usb-gpio outputs >/tmp/out 2>/tmp/err &
if held; then
    sleep 0.5
    echo 0 >$S/usb/live
    wait $!
    status=$?
    expect "the chip vanishes, only the outputs in use" 3 "usb-gpio" "Ausgänge setzen fehlgeschlagen" "nicht mehr vorhanden"
else
    bad "watch of the outputs did not start"
fi

finish
