#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the benchmarks need, builds them optimised (no tests) and
# runs them. Results are ratios against a baseline of the same run; the last
# line says whether the pattern's step timing met its targets.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
if ! dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q "install ok installed"; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends libbenchmark-dev
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUENDRIX_BUILD_BENCH=ON -DQUENDRIX_BUILD_TESTS=OFF \
    "${launcher[@]}" >/dev/null
cmake --build build-bench --target core_bench gameport_bench timing_bench list_bench pattern_timing_bench \
    firmata_board_sim firmata_bench simulation_bench \
    quendrix startup_bench startup_baseline -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
build-bench/bench/core_bench
build-bench/bench/gameport_bench
build-bench/bench/timing_bench
build-bench/bench/list_bench
# The Arduino connection on the wire: StandardFirmata in simavr held to real time.
tools/firmata-firmware.sh && build-bench/bench/firmata_bench
# The simulated circuit's cycle under Icarus Verilog.
build-bench/bench/simulation_bench
# Start-up to the first window on a display of its own, against a minimal Qt
# Widgets program showing one box, nine starts each in turns.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb \
    build-bench/bench/startup_bench 9 build-bench/bench/startup_baseline -- build-bench/qt/quendrix
build-bench/bench/pattern_timing_bench
