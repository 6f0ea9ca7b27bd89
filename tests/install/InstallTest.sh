#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs into a temporary prefix, makes it read-only as a package would be,
# starts the installed program offscreen and lets the Qt host save its
# settings through that layout:  InstallTest.sh <build> <qt_tests> [examples]
set -euo pipefail
build="$1"
qt_tests="$2"
examples="${3:-}"
work="$(mktemp -d)"
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/quendrix share/applications/quendrix.desktop share/icons/hicolor/scalable/apps/quendrix.svg \
         share/man/man1/quendrix.1.gz share/doc/quendrix/copyright share/doc/quendrix/changelog.gz \
         lib/udev/rules.d/60-quendrix-arduino.rules; do
    [ -f "$prefix/$f" ] || fail "$f fehlt in der Installation"
done
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "share/metainfo/*.metainfo.xml fehlt in der Installation"
# The page is where man looks in that prefix.
MANPATH="$prefix/share/man" man -w quendrix >/dev/null 2>&1 || fail "man findet quendrix(1) nicht"
[ -x "$prefix/bin/quendrix" ] || fail "bin/quendrix ist nicht ausführbar"
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/quendrix.png"
    [ -f "$png" ] || fail "$png fehlt"
    # width and height from the PNG header
    be=" 0 0 $((size / 256)) $((size % 256))"
    [ "$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ')" = "$be$be" ] || fail "$png ist nicht ${size}x${size}"
done
IFS=';' read -r -a listed <<<"$examples"
for f in "${listed[@]}"; do
    [ -z "$f" ] && continue
    cmp -s "$f" "$prefix/share/quendrix/$(basename "$f")" || fail "Beispiel $(basename "$f") fehlt in share/quendrix"
done

# A stand-in example of our own, so that copying is seen whatever the build installs.
mkdir -p "$prefix/share/quendrix"
printf '0\t1\t10\r\n1\t0\t10\r\n' >"$prefix/share/quendrix/Stellvertreter.txt"
# Read-only by mode: the program judges its folder by the mode bits, so this holds for root too.
chmod -R a-w "$prefix"

# The installed program starts and is still waiting at its start-up box when
# the time is up (124); a missing library or a crash ends it earlier.
home="$work/home"
mkdir -p "$home"
set +e
env -i PATH="$PATH" HOME="$home" QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/quendrix" >"$work/out" 2>&1
rc=$?
set -e
[ "$rc" -eq 124 ] || { cat "$work/out" >&2; fail "das installierte Programm endete beim Start mit $rc"; }
[ ! -e "$prefix/bin/Settings.dat" ] || fail "Settings.dat neben dem installierten Programm"

# Saving through the installed layout, driven through the Qt host.
QUENDRIX_INSTALLED_PREFIX="$prefix" QT_QPA_PLATFORM=offscreen "$qt_tests" --gtest_filter='InstalledLayoutTest.*' \
    >"$work/qt" 2>&1 || { cat "$work/qt" >&2; fail "Qt-Test auf der Installation"; }
echo "Installation in $prefix: gestartet, Einstellungen und Beispiele an ihrem Platz."
