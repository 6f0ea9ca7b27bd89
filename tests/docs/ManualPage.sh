#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page renders without a warning and names every option the
# program's --help names:  ManualPage.sh <quendrix.1> <quendrix>
set -euo pipefail
page="$1"
program="$2"
fail() { echo "FEHLER: $*" >&2; exit 1; }

warnings="$(LC_ALL=C.UTF-8 preconv "$page" | groff -ww -man -Tutf8 -z 2>&1)"
[ -z "$warnings" ] || fail "groff -ww meldet: $warnings"
if command -v mandoc >/dev/null; then
    lint="$(mandoc -T lint -W warning "$page" 2>&1)" || fail "mandoc -T lint meldet: $lint"
else
    echo "mandoc fehlt (tools/deps.sh installiert es): nur groff geprüft"
fi
options="$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)"
[ -n "$options" ] || fail "--help nennt keine Optionen"
for option in $options; do
    grep -Fq -- "$(sed 's/-/\\-/g' <<<"$option")" "$page" || fail "die Handbuchseite nennt $option nicht"
done
echo "Handbuchseite sauber, nennt: $(tr '\n' ' ' <<<"$options")"
