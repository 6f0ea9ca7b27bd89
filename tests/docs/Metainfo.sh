#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The software centre's entry passes appstreamcli without an error or a
# warning and lists the desktop entry's categories:
# Metainfo.sh <id.metainfo.xml> <quendrix.desktop>
set -euo pipefail
metainfo="$1"
desktop="$2"
fail() { echo "FEHLER: $*" >&2; exit 1; }
command -v appstreamcli >/dev/null || fail "appstreamcli fehlt (tools/deps.sh installiert appstream)"

report="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)" || fail "appstreamcli: $report"
if grep -E '^[EW]: ' <<<"$report"; then fail "appstreamcli meldet Fehler oder Warnungen"; fi
echo "$report"
listed="$(grep -o '<category>[^<]*</category>' "$metainfo" | sed 's/<[^>]*>//g' | sort | tr '\n' ';')"
entry="$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' | grep . | sort | tr '\n' ';')"
[ "$listed" = "$entry" ] || fail "Kategorien: Eintrag '$listed', Desktop-Datei '$entry'"
