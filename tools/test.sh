#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test: the core and Qt
# tests, the core tests again under AddressSanitizer and UBSan, a short fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

san="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUENDRIX_BUILD_QT=OFF \
      -DCMAKE_CXX_FLAGS="$san" -DCMAKE_EXE_LINKER_FLAGS="$san" >/dev/null
cmake --build build-asan --target core_tests -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

if [ -f fuzz/SettingsReaderFuzz.cpp ]; then
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQUENDRIX_BUILD_FUZZ=ON \
          -DQUENDRIX_BUILD_QT=OFF -DQUENDRIX_BUILD_TESTS=OFF >/dev/null
    cmake --build build-fuzz --target settings_reader_fuzz -j"$jobs"
    work="$(mktemp -d)"
    cp -r fuzz/corpus/settings/. "$work/"
    build-fuzz/fuzz/settings_reader_fuzz -max_total_time=60 -max_len=4096 -print_final_stats=1 "$work"
    rm -rf "$work"
fi
if [ -f fuzz/ProtocolReaderFuzz.cpp ]; then
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQUENDRIX_BUILD_FUZZ=ON \
          -DQUENDRIX_BUILD_QT=OFF -DQUENDRIX_BUILD_TESTS=OFF >/dev/null
    cmake --build build-fuzz --target protocol_reader_fuzz -j"$jobs"
    work="$(mktemp -d)"
    cp -r fuzz/corpus/protocol/. "$work/"
    build-fuzz/fuzz/protocol_reader_fuzz -max_total_time=30 -max_len=4096 -print_final_stats=1 "$work"
    rm -rf "$work"
fi
echo "Alle Tests bestanden."
