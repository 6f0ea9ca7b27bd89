#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gives every source file git knows the licence's SPDX line as its first line
# (after a #! line): C++ files with //, CMake, shell and Python files with #.
# With --check it only names the files without it and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
spdx='SPDX-License-Identifier: GPL-3.0-or-later'
check=0
[ "${1:-}" = --check ] && check=1
missing=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    case "$file" in
    *.cpp | *.h) header="// $spdx" ;;
    *) header="# $spdx" ;;
    esac
    if head -c 2 "$file" | grep -q '^#!'; then at=2; else at=1; fi
    [ "$(sed -n "${at}p" "$file")" = "$header" ] && continue
    if [ "$check" = 1 ]; then
        echo "Ohne SPDX-Zeile: $file (tools/spdx-headers.sh)" >&2
        missing=1
    elif [ "$at" = 2 ]; then
        sed -i "1a\\$header" "$file"
    else
        sed -i "1i\\$header" "$file"
    fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.cmake' '*CMakeLists.txt' '*.sh' '*.py' '.ci/run')
exit "$missing"
