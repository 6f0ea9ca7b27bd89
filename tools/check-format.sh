#!/usr/bin/env bash
# Fails when a file of tools/formatted-files.txt differs from what clang-format
# (the style of .clang-format) makes of it. A new source joins the list once
# clang-format -i has been run on it; older files join as they are reformatted.
set -euo pipefail
cd "$(dirname "$0")/.."
format="$(command -v clang-format-14 || command -v clang-format)"
bad=0
while IFS= read -r file; do
    [ -n "$file" ] || continue
    if [ ! -f "$file" ] || ! "$format" --style=file "$file" | cmp -s - "$file"; then
        echo "Nicht im Stil von .clang-format: $file (clang-format -i $file)" >&2
        bad=1
    fi
done < tools/formatted-files.txt
exit "$bad"
