#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package the .deb test built passes lintian without an error or a
# warning:  LintianTest.sh <build>   (exit 77: lintian is not installed)
set -euo pipefail
build="$1"
command -v lintian >/dev/null || { echo "lintian fehlt (tools/deps.sh installiert es)"; exit 77; }
debs=("$build"/test-deb/quendrix_*.deb)
[ -f "${debs[0]}" ] || { echo "FEHLER: kein Paket in $build/test-deb" >&2; exit 1; }
# --fail-on makes lintian's exit status say whether an error or a warning was found.
lintian --fail-on error,warning --info --no-tag-display-limit "${debs[0]}"
echo "lintian: keine Fehler, keine Warnungen."
