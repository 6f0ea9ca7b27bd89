#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the README's shell blocks as a new user would paste them into a
# terminal in the clone:  ReadmeBlocks.sh <source> <build>
# A ```sh block is run, in a copy of the clone whose build/ is this build,
# unless the line before it is a "<!-- checked by hand: why -->" note; such
# a block is only parsed, and the scripts it calls must exist.
set -euo pipefail
source_dir="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0

clone="$work/clone"
mkdir -p "$clone" "$work/home"
shopt -s dotglob
for entry in "$source_dir"/*; do
    name="$(basename "$entry")"
    case "$name" in build | .git) continue ;; esac
    ln -s "$entry" "$clone/$name"
done
ln -s "$build" "$clone/build"

# Splits the README into numbered blocks: block-N.sh, and block-N.hand when marked.
awk -v out="$work" '
    /^```sh$/ { n++; inblock = 1; file = out "/block-" n ".sh"; printf "" > file
                if (prev ~ /^<!-- checked by hand: .*-->$/) print prev > (out "/block-" n ".hand")
                next }
    inblock && /^```$/ { inblock = 0; close(file); next }
    inblock { print > file; next }
    NF { prev = $0 }
' "$source_dir/README.md"

count=0
for block in $(ls -v "$work"/block-*.sh 2>/dev/null); do
    [ -e "$block" ] || continue
    count=$((count + 1))
    name="$(basename "$block" .sh)"
    if ! bash -n "$block" 2>"$work/err"; then
        echo "FEHLER: $name ist kein gültiges Shell-Skript:" >&2; cat "$block" "$work/err" >&2; fail=1; continue
    fi
    for script in $(grep -o 'tools/[A-Za-z0-9_.-]*' "$block" | sort -u); do
        [ -x "$source_dir/$script" ] || { echo "FEHLER: $name ruft $script auf, das fehlt oder nicht ausführbar ist" >&2; fail=1; }
    done
    if [ -e "$work/$name.hand" ]; then
        echo "von Hand geprüft ($name): $(sed 's/^<!-- checked by hand: //; s/ *-->$//' "$work/$name.hand")"
        sed 's/^/    /' "$block"
        continue
    fi
    echo "ausgeführt ($name):"
    sed 's/^/    /' "$block"
    if ! (cd "$clone" && env HOME="$work/home" QT_QPA_PLATFORM=offscreen MANPAGER=cat PAGER=cat \
              bash -euo pipefail "$block") >"$work/out" 2>&1 </dev/null; then
        echo "FEHLER: $name schlug fehl:" >&2; cat "$work/out" >&2; fail=1
    fi
done
[ "$count" -gt 0 ] || { echo "FEHLER: keine sh-Blöcke im README gefunden" >&2; exit 1; }
exit "$fail"
