#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file git knows differs from what clang-format makes of it
# with the house style of .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
format="$(command -v clang-format-14 || command -v clang-format)"
bad=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    if ! "$format" --style=file "$file" | cmp -s - "$file"; then
        echo "Nicht im Stil von .clang-format: $file (clang-format -i $file)" >&2
        bad=1
    fi
done < <(git ls-files -z -- '*.cpp' '*.h')
exit "$bad"
