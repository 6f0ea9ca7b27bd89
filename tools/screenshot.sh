#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the main window's picture for the README and the software centre
# again: the program on a virtual X display (Xvfb), the example pattern
# running on simulated ports. Also the other windows, at any scale, e.g.
#   screenshot.sh /tmp/pruefung.png 1.75 pruefung
# usage: screenshot.sh [OUT.png [SCALE [hauptfenster|zeitdiagramm|pruefung|muster]]]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-doc/screenshot.png}"
scale="${2:-1}"
window="${3:-hauptfenster}"
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quendrix_screenshot -j"$(nproc)"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" LANG=de_DE.UTF-8 \
    xvfb-run -a -s "-screen 0 1600x1200x24" build/quendrix_screenshot "res/examples/4BitZähler.txt" "$out" "$window"
echo "Bild geschrieben: $out"
