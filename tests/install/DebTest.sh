#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb with CPack and checks its name, contents and the Qt runtime
# packages it depends on:  DebTest.sh <build> [examples]
# The package is left in <build>/test-deb/ for the lintian test.
set -euo pipefail
build="$1"
examples="${2:-}"
work="$build/test-deb"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FEHLER: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1) ||
    { cat "$work/log" >&2; fail "cpack"; }
debs=("$work"/quendrix_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "kein quendrix_*.deb"
deb="${debs[0]}"

[ "$(dpkg-deb -f "$deb" Package)" = quendrix ] || fail "Paketname"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')"
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libc6 libstdc++6; do
    grep -Fqx "$p" <<<"$names" || fail "Depends nennt $p nicht"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-translations-l10n, iverilog, ghdl" ] ||
    fail "Recommends nennt qt6-translations-l10n, iverilog und ghdl nicht"
contents="$(dpkg-deb -c "$deb")"
for f in ./usr/bin/quendrix ./usr/share/applications/quendrix.desktop \
         ./usr/share/icons/hicolor/scalable/apps/quendrix.svg ./usr/share/icons/hicolor/48x48/apps/quendrix.png \
         ./usr/share/man/man1/quendrix.1.gz ./usr/share/doc/quendrix/copyright ./usr/share/doc/quendrix/changelog.gz; do
    grep -q " $f\$" <<<"$contents" || fail "$f fehlt im Paket"
done
grep -Eq " ./usr/share/metainfo/[a-z0-9.]+\.metainfo\.xml\$" <<<"$contents" || fail "metainfo fehlt im Paket"
IFS=';' read -r -a listed <<<"$examples"
for f in "${listed[@]}"; do
    [ -z "$f" ] && continue
    grep -Fq " ./usr/share/quendrix/$(basename "$f")" <<<"$contents" || fail "Beispiel $(basename "$f") fehlt im Paket"
done
