#!/bin/busybox sh
# SPDX-License-Identifier: GPL-3.0-or-later
# PID 1 of the GPIO test guest: the kernel's GPIO simulator with a chip of
# twenty lines named as on a Raspberry Pi's header (in the reverse order of
# the wiring, so only the names can find them), a chip of eight lines and
# one of twenty without names; at the end a chip shaped as a Pi 4's header
# chip under Debian's own kernel (its label and the mainline line names). Each case prints "QVM ok: ..." or
# "QVM FAIL: ..."; the host checks the end line. The cases run the program
# as a user does, quendrix --run and --check with --gpio, the wiring from a
# Connection.txt written here or the default. vm_gpio (tests/vm/VmGpio.cpp)
# does what the command line cannot: the chips as the window lists them, the
# chip left to the wiring's line names, a circuit with only its outputs open,
# and the bench.
. /lib/guest-lib.sh
echo "QVM start"

V=/opt/quendrix/vm_gpio
# The program's folder is not writable, so every user, root too, takes the
# settings (none: the defaults) and Connection.txt from $XDG_CONFIG_HOME.
chmod 555 /opt/quendrix
export XDG_CONFIG_HOME=/tmp/conf
mkdir -p /tmp/conf/quendrix
C=/tmp/conf/quendrix/Connection.txt
# holding PROGRAM: waits until PROGRAM holds lines (the kernel shows it as
# their consumer).
holding() {
    for i in $(seq 240); do
        grep -q "|$1 " /sys/kernel/debug/gpio && return 0
        sleep 0.25
    done
    return 1
}
# wiring KIND: Connection.txt for every user. "default": none, the
# Raspberry Pi's line names; "offsets": the bits on lines 0-19 in order;
# "swapped": by name, with A1.0 and A1.1 exchanged.
bit_names="A1.0 A1.1 A1.2 A1.3 A1.4 A1.5 A1.6 A1.7 A3.0 A3.1 A3.2 A3.3 E1.0 E1.1 E1.2 E1.3 E1.4 E1.5 E1.6 E1.7"
wiring() {
    rm -f $C
    case $1 in
    offsets)
        echo kind=gpio-chip >$C
        i=0
        for b in $bit_names; do echo gpio.$b=$i >>$C; i=$((i + 1)); done ;;
    swapped) printf '# A1.0 and A1.1 crossed\nkind=gpio-chip\ngpio.A1.0=GPIO17\ngpio.A1.1=GPIO4\n' >$C ;;
    esac
}
# bits VALUE WIDTH: as the program writes a register, bit 0 first.
bits() {
    t="" i=0
    while [ $i -lt $2 ]; do t="$t$(($1 >> i & 1))"; i=$((i + 1)); done
    echo "$t"
}
# protocol FILE VALUE/E1...: a protocol with one line for each pair, the
# twelve-bit VALUE on the outputs and E1 recorded.
protocol() {
    file=$1; shift
    printf 'Register A1/3\tRegister E1\r\n' >$file
    for line in "$@"; do
        v=$((${line%/*})) e=$((${line#*/}))
        printf '%s %s\t%s\r\n' $(bits $((v & 255)) 8) $(bits $((v >> 8)) 4) $(bits $e 8) >>$file
    done
}

# ---- a machine without any GPIO chip: said as such, even to root ----
if ls /dev/gpiochip* >/dev/null 2>&1; then
    bad "the guest has a GPIO chip before the simulator: $(ls /dev/gpiochip*)"
else
    as root $V test -
    expect "\"Verbindung testen\" without any chip" 2 "Dieser Rechner hat keinen GPIO-Chip (gesucht: „GPIO4“)" &&
        { ! grep -q "Benutzer" /tmp/err || bad "without any chip the text speaks of the user's rights"; }
fi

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
# written [BASE LINE...]: the twelve-bit values the kernel set on the outputs,
# in order, from its trace of every line's value (one set of the twelve lines
# at a time). The outputs A1.0 ... A3.3 are the chip's LINEs (offsets) from
# its global number BASE; without them the lines of the chip named above.
written() {
    if [ $# = 0 ]; then set -- $base 19 18 17 16 15 14 13 12 11 10 9 8; fi
    awk -v base=$1 -v lines="$(shift; echo $*)" 'BEGIN { n = split(lines, l, " "); for (k = 1; k <= n; k++) role[l[k]] = k - 1 } {
        for (i = 1; i < NF; i++) if ($i == "gpio_value:" && $(i + 2) == "set") {
            o = $(i + 1) - base
            if (!(o in role)) next
            r = role[o]
            b[r] = $(i + 3)
            if (r == 11) { v = 0; p = 1; for (k = 0; k < 12; k++) { v += b[k] * p; p *= 2 }; printf "%s%d", sep, v; sep = " " }
        }
    }' /sys/kernel/tracing/trace
}
# touched BASE COUNT: the lines from BASE to BASE+COUNT-1 whose direction or
# value the kernel set since the trace began, by their global numbers.
touched() {
    awk -v base=$1 -v count=$2 '{
        for (i = 1; i < NF; i++) if ($i == "gpio_value:" || $i == "gpio_direction:") {
            g = $(i + 1)
            if (g >= base && g < base + count && !(g in seen)) { seen[g] = 1; printf "%s%d", sep, g; sep = " " }
        }
    }' /sys/kernel/tracing/trace
}
trace_on() {
    echo 0 >/sys/kernel/tracing/tracing_on
    echo >/sys/kernel/tracing/trace
    echo 1 >/sys/kernel/tracing/events/gpio/gpio_value/enable
    echo 1 >/sys/kernel/tracing/events/gpio/gpio_direction/enable
    echo 1 >/sys/kernel/tracing/tracing_on
}

if [ "$(cat $D/mode)" = bench ]; then
    $V bench $chip 20000 || bad "bench"
    finish
fi

# ---- the chips as the window lists them ----
as root $V chips
for want in "$chip (quendrix-pi, 20 Leitungen)" "$small (klein, 8 Leitungen)" "$plain (ohne-namen, 20 Leitungen)"; do
    grep -qF "$want" /tmp/out && ok "listed: $want" || bad "the list lacks \"$want\""
done

# ---- the example pattern counts on the outputs ----
# The default wiring finds the lines by their names alone; every value the
# kernel set, in order: the request's zeros, the sixteen rows, the stop's
# zeros, its cycle of zeros and the release's.
wiring default
pull_outputs pull-up
trace_on
$P --run $D/zaehler.txt --gpio $chip --steps 16 >/tmp/out 2>/tmp/err &
samples=""
if holding quendrix; then
    for i in 1 2 3 4 5 6 7 8 9 10 11 12; do samples="$samples $(outputs)"; sleep 0.5; done
fi
wait $!
status=$?
echo 0 >/sys/kernel/tracing/tracing_on
seen=$(written)
# the simulator's values while the run holds the lines: the count, A3 at 0
distinct=$(echo $samples | tr ' ' '\n' | sort -u | wc -l)
big=$(echo $samples | tr ' ' '\n' | awk '$1 > 15' | wc -l)
[ "$distinct" -ge 6 ] && [ "$big" = 0 ] && ok "--run: the count in sysfs while held:$samples" ||
    bad "--run: the count in sysfs while held:$samples"
if [ "$status" = 0 ] && [ "$seen" = "0 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 0 0" ]; then
    ok "--run --steps 16: the example pattern on the chip by its line names: $seen"
else
    bad "--run --steps 16: status $status, outputs set \"$seen\""
fi
[ "$(outputs)" = 4095 ] && ok "released outputs fall back to their pull" || bad "released outputs read $(outputs)"

# A Connection.txt that crosses A1.0 and A1.1 crosses them on the chip.
wiring swapped
trace_on
as root $P --run $D/zaehler.txt --gpio $chip --steps 4
echo 0 >/sys/kernel/tracing/tracing_on
seen=$(written)
[ "$status" = 0 ] && [ "$seen" = "0 0 2 1 3 0 0 0" ] && ok "--run with A1.0 and A1.1 crossed in Connection.txt: $seen" ||
    bad "--run with A1.0 and A1.1 crossed: status $status, outputs set \"$seen\""
wiring default

# While held, the outputs read what the run holds there (0xA5C = 2652),
# the chip given by label, by path and by name.
for which in quendrix-pi /dev/$chip $chip; do
    $P --run $D/still.txt --gpio $which >/tmp/out 2>/tmp/err &
    v=""
    for i in $(seq 240); do
        v=$(outputs)
        [ "$v" = 2652 ] && break
        sleep 0.25
    done
    kill -TERM $(pidof quendrix) 2>/dev/null
    wait $!
    status=$?
    [ "$v" = 2652 ] && [ "$status" = 0 ] && ok "--gpio $which: the outputs read $v while held" ||
        bad "--gpio $which: status $status, outputs $v, expected 2652"
done

# ---- --check: E1 as the simulator's pulls drive it ----
# Each value on the inputs against a protocol that recorded it, while the
# protocol's outputs go to the chip in order.
for value in 165 90 0 255; do
    drive_inputs $value
    protocol /tmp/agree.prt 0x001/$value 0x5A3/$value 0xFFF/$value 0x800/$value
    trace_on
    as root $P --check /tmp/agree.prt --gpio $chip --period 20
    echo 0 >/sys/kernel/tracing/tracing_on
    seen=$(written)
    if report "--check, inputs pulled to $value: all agree" 0 "4 von 4 Zeilen stimmen überein"; then
        [ "$seen" = "0 1 1443 4095 2048 0 0 0" ] && ok "--check set the protocol's outputs in order, then zeros: $seen" ||
            bad "--check set the outputs \"$seen\""
    fi
done
# Two lines recorded otherwise: only they are reported, with their bits.
drive_inputs 165
protocol /tmp/differ.prt 0x001/165 0x5A3/164 0xFFF/255 0x800/165
as root $P --check /tmp/differ.prt --gpio quendrix-pi --period 20
report "--check names the differing lines and bits" 1 "2 von 4 Zeilen stimmen überein" \
    "$(printf '2\t11000101\t1010\t00100101\t10100101\tE1.0')" \
    "$(printf '3\t11111111\t1111\t11111111\t10100101\tE1.1 E1.3 E1.4 E1.6')" &&
    { [ "$(wc -l </tmp/out)" = 3 ] && ok "--check reports no agreeing line" || bad "--check reports more lines"; }

# ---- rights: devtmpfs gives the chip to root alone ----
as anna $P --run $D/zaehler.txt --gpio $chip --steps 1
expect "group gpio, the chip root's" 2 "Kein Zugriff auf den GPIO-Chip /dev/$chip" "der Chip gehört ihr aber nicht" \
    'SUBSYSTEM=="gpio", KERNEL=="gpiochip*", GROUP="gpio", MODE="0660"'
chgrp gpio /dev/gpiochip*
chmod 660 /dev/gpiochip*
as bernd $P --run $D/zaehler.txt --gpio $chip --steps 1
expect "not in group gpio" 2 "Kein Zugriff auf den GPIO-Chip /dev/$chip" "sudo usermod -aG gpio bernd"
as bernd $P --check /tmp/agree.prt --gpio $chip
expect "--check, not in group gpio" 2 "Kein Zugriff auf den GPIO-Chip /dev/$chip" "sudo usermod -aG gpio bernd"
# the window's automatic choice, which the command line does not offer
as bernd $V run - $D/zaehler.txt 1
expect "not in group gpio, chip looked up by line name" 2 "„GPIO4“" "sudo usermod -aG gpio bernd"
cp /etc/group /tmp/group
grep -v '^gpio:' /tmp/group >/etc/group
as bernd $P --run $D/zaehler.txt --gpio $chip --steps 1
expect "no group gpio on the system" 2 "nur root" "sudo groupadd -f gpio" 'GROUP="gpio", MODE="0660"'
cp /tmp/group /etc/group
as anna $P --run $D/zaehler.txt --gpio $chip --steps 2
expect "user in group gpio" 0
as anna $P --check /tmp/differ.prt --gpio $chip --period 20
report "--check, user in group gpio" 1 "2 von 4 Zeilen stimmen überein"

# ---- lines held by another program ----
# A1.3 (line 16) and E1.5 (line 2) held: both named, and refused before any
# line is asked for, so no output of the wiring is driven even for a moment
# (the kernel would set A1.0-A1.2 before it met the first busy line).
gpioset --mode=signal $chip 16=1 2=1 >/tmp/gpioset 2>&1 &
holding gpioset || bad "gpioset does not hold its lines"
trace_on
as anna $P --run $D/zaehler.txt --gpio $chip --steps 1
expect "lines busy" 2 "belegen: belegt (EBUSY)" "Leitung 2 (GPIO7) hält „gpioset“" "Leitung 16 (GPIO27) hält „gpioset“"
as anna $P --check /tmp/agree.prt --gpio $chip
expect "--check, lines busy" 2 "belegt (EBUSY)" "Leitung 2 (GPIO7) hält „gpioset“" "Leitung 16 (GPIO27) hält „gpioset“"
echo 0 >/sys/kernel/tracing/tracing_on
set=$(touched $base 20)
[ -z "$set" ] && ok "a refused request drives no line" || bad "a refused request set the lines $set (from $base)"
kill $(pidof gpioset)
wait

# ---- chips that do not fit the wiring ----
as root $P --run $D/zaehler.txt --gpio klein --steps 1
expect "too few lines" 2 "$small (klein, 8 Leitungen) hat zu wenige Leitungen"
as root $P --run $D/zaehler.txt --gpio ohne-namen --steps 1
expect "line names the chip lacks, all at once" 2 "hat 20 Leitungen der Belegung nicht:" "„GPIO4“ (für A1.0)" \
    "„GPIO7“ (für E1.5)" "„ID_SCL“ (für E1.7)"
wiring offsets
as root $P --run $D/zaehler.txt --gpio $plain --steps 2
expect "an unnamed chip wired by number in Connection.txt" 0
wiring default

# ---- a stop by signal: the zeros set while the lines are still held ----
# A value can only be set on held lines: the zeros last, then the pull.
pull_outputs pull-up
drive_inputs 0
protocol /tmp/one.prt 0xA5C/0
{ cat /tmp/one.prt; for i in $(seq 300); do tail -n 1 /tmp/one.prt; done; } >/tmp/long.prt
for stop in "TERM --run still.txt 0" "HUP --run still.txt 0" "TERM --check /tmp/long.prt 2" "HUP --check /tmp/long.prt 2"; do
    set -- $stop
    file=$3
    [ "$2" = --run ] && file=$D/$3
    trace_on
    su -s /bin/sh anna -c "$P $2 $file --gpio $chip" >/tmp/out 2>/tmp/err &
    if holding quendrix; then
        sleep 1
        kill -$1 $(pidof quendrix)
        wait $!
        status=$?
        echo 0 >/sys/kernel/tracing/tracing_on
        seen=$(written)
        case "$seen" in
        *" 2652 0 0 0") [ "$status" = $4 ] && [ "$(outputs)" = 4095 ] &&
            ok "SIG$1 ends $2: exit status $status, outputs set \"$seen\", then released" ||
            bad "SIG$1 ends $2: exit status $status, expected $4; outputs after the end $(outputs)" ;;
        *) bad "SIG$1 ends $2: outputs set \"$seen\"" ;;
        esac
    else
        bad "SIG$1: $2 did not start"
    fi
done
grep -qF "Abgebrochen nach" /tmp/out && ok "a stopped --check says so" || bad "a stopped --check does not say so"

# ---- the chip vanishes during a run: a failed measurement ----
wiring offsets
$P --run $D/still.txt --gpio $plain >/tmp/out 2>/tmp/err &
if holding quendrix; then
    sleep 0.5
    echo 0 >$S/more/live
    wait $!
    status=$?
    expect "the chip vanishes during --run" 2 "GPIO-Chip $plain" "nicht mehr vorhanden"
else
    bad "--run on $plain did not start"
fi

# With only the outputs in use, the failed write fails the next cycle (the
# command line always opens both sides).
QUENDRIX_GPIO_OFFSETS=1 $V watch usb-gpio >/tmp/out 2>/tmp/err &
if holding quendrix; then
    sleep 0.5
    echo 0 >$S/usb/live
    wait $!
    status=$?
    expect "the chip vanishes, only the outputs in use" 3 "usb-gpio" "Ausgänge setzen fehlgeschlagen" "nicht mehr vorhanden"
else
    bad "watch of the outputs did not start"
fi


# ---- a Pi 4 under Debian's own kernel ----
# Its header chip names GPIO4 GPIO_GCLK, GPIO7 SPI_CE1_N, and so on (the
# mainline device tree); on a Pi's header chip line n is GPIOn all the same.
# The chip named above goes, so only this one can serve the default wiring.
echo 0 >$S/pi/live
pi4_names="ID_SDA ID_SCL SDA1 SCL1 GPIO_GCLK GPIO5 GPIO6 SPI_CE1_N SPI_CE0_N SPI_MISO SPI_MOSI SPI_SCLK GPIO12 GPIO13
TXD1 RXD1 GPIO16 GPIO17 GPIO18 GPIO19 GPIO20 GPIO21 GPIO22 GPIO23 GPIO24 GPIO25 GPIO26 GPIO27 RGMII_MDIO RGMIO_MDC
CTS0 RTS0 TXD0 RXD0 SD1_CLK SD1_CMD SD1_DATA0 SD1_DATA1 SD1_DATA2 SD1_DATA3 PWM0_MISO PWM1_MOSI STATUS_LED_G_CLK
SPIFLASH_CE_N SDA0 SCL0 RGMII_RXCLK RGMII_RXCTL RGMII_RXD0 RGMII_RXD1 RGMII_RXD2 RGMII_RXD3 RGMII_TXCLK RGMII_TXCTL
RGMII_TXD0 RGMII_TXD1 RGMII_TXD2 RGMII_TXD3"
mkdir $S/pi4 $S/pi4/bank0
echo 58 >$S/pi4/bank0/num_lines
echo pinctrl-bcm2711 >$S/pi4/bank0/label
n=0
for name in $pi4_names; do
    mkdir $S/pi4/bank0/line$n
    echo $name >$S/pi4/bank0/line$n/name
    n=$((n + 1))
done
echo 1 >$S/pi4/live
pi4=$(cat $S/pi4/bank0/chip_name)
pi4sys=/sys/devices/platform/$(cat $S/pi4/dev_name)/$pi4
pi4base=""
for c in /sys/class/gpio/gpiochip*; do [ "$(cat $c/label)" = pinctrl-bcm2711 ] && pi4base=$(cat $c/base); done
rm -f $C
# "Verbindung testen" with the default wiring and no chip named: found by GPIO4
as root $V test -
report "Pi 4: \"Verbindung testen\" finds the header chip by GPIO4" 0 \
    "Verbunden mit dem GPIO-Chip $pi4 (pinctrl-bcm2711, 58 Leitungen)"
# the count on the BCM numbers of the default wiring
trace_on
as root $P --run $D/zaehler.txt --gpio pinctrl-bcm2711 --steps 16
echo 0 >/sys/kernel/tracing/tracing_on
seen=$(written $pi4base 4 17 18 27 22 23 24 25 5 6 12 13)
[ "$status" = 0 ] && [ "$seen" = "0 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 0 0" ] &&
    ok "Pi 4: --run --steps 16 without Connection.txt on GPIO4 (GPIO_GCLK) ... GPIO13: $seen" ||
    bad "Pi 4: --run --steps 16: status $status, outputs set \"$seen\""
# the inputs on GPIO19, 16, 26, 20, 21, 7 (SPI_CE1_N), ID_SDA, ID_SCL
b=0
for line in 19 16 26 20 21 7 0 1; do
    if [ $((165 >> b & 1)) = 1 ]; then p=pull-up; else p=pull-down; fi
    echo $p >$pi4sys/sim_gpio$line/pull
    b=$((b + 1))
done
protocol /tmp/pi4.prt 0x001/165 0xFFF/165
as root $P --check /tmp/pi4.prt --gpio $pi4 --period 20
report "Pi 4: --check reads E1 on the BCM numbers" 0 "2 von 2 Zeilen stimmen überein"

finish
