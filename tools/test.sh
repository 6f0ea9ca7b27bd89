#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the style, builds with warnings as errors
# (the development build and the optimised Release build) and runs every
# test: the core and Qt tests, the core tests again under AddressSanitizer
# and UBSan, a short fuzz run, and the arm64 package built and tested under
# emulation (tools/build-arm64.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs="$(nproc)"
tools/check-format.sh
python3 tools/house-drawing.py --selftest
# no circle of modules in app/ (the report only when there is one)
house="$(python3 tools/house-drawing.py --check app)" || { echo "$house"; exit 1; }

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

# The optimised build as bench.sh and a user's Release build make it, the
# benchmarks included, built with warnings as errors too (-O3 warns what
# -O2 does not); its tests are those above, so none run here.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUENDRIX_BUILD_BENCH=ON -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build-release -j"$jobs"

san="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUENDRIX_BUILD_QT=OFF \
      -DCMAKE_CXX_FLAGS="$san -Werror" -DCMAKE_EXE_LINKER_FLAGS="$san" >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

# Short fuzz runs of the file readers and the main dialog, each from its seed files.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQUENDRIX_BUILD_FUZZ=ON \
      -DQUENDRIX_BUILD_QT=OFF -DQUENDRIX_BUILD_TESTS=OFF >/dev/null
fuzz() {  # target, corpus folder, seconds, longest input, further libFuzzer options
    cmake --build build-fuzz --target "$1" -j"$jobs"
    local work
    work="$(mktemp -d)"
    cp -r "fuzz/corpus/$2/." "$work/"
    "build-fuzz/fuzz/$1" -max_total_time="$3" -max_len="$4" -timeout=30 -print_final_stats=1 "${@:5}" "$work"
    rm -rf "$work"
}
fuzz settings_reader_fuzz settings 60 4096
fuzz pattern_table_fuzz pattern 30 2048
fuzz protocol_reader_fuzz protocol 30 4096
fuzz design_front_ends_fuzz design 30 4096
# The main dialog under random sequences of user actions: a fixed seed and count, so the
# test command is repeatable; longer searches are run by hand (README, Fuzzing).
fuzz main_dialog_fuzz monkey 120 512 -seed=1 -runs=30000
# The arm64 package for Raspberry Pi OS, its tests under qemu-user. Where this
# machine cannot (no root, no binfmt_misc, no mirror) it says so and the rest
# stands; it is not counted as passed.
arm64=0
tools/build-arm64.sh || arm64=$?
if [ "$arm64" -eq 77 ]; then
    echo "Die Tests auf amd64 bestanden; arm64 nicht oder nur zum Teil geprüft (siehe oben)."
    exit 0
fi
[ "$arm64" -eq 0 ] || exit "$arm64"
echo "Alle Tests bestanden."
