# SPDX-License-Identifier: GPL-3.0-or-later
# What both guests' cases share, sourced by their init scripts: the mounts,
# the case reports and running the program as a user.
/bin/busybox mkdir -p /bin /proc /sys /dev /tmp
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
chmod 1777 /tmp

P=/opt/quendrix/quendrix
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
# as USER COMMAND...: runs it as that user (no word in it has a space);
# output in /tmp/out and /tmp/err, exit status in $status.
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
# error holds every TEXT; report: its standard output does.
expect() { texts_in /tmp/err "$@"; }
report() { texts_in /tmp/out "$@"; }
texts_in() {
    file=$1 name=$2 want=$3; shift 3
    if [ "$status" != "$want" ]; then bad "$name: exit status $status, expected $want"; return 1; fi
    for text in "$@"; do
        grep -qF -- "$text" $file || { bad "$name: the output lacks \"$text\""; return 1; }
    done
    ok "$name"
    sed 's/^/    /' $file
}
