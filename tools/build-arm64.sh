#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The arm64 package for Raspberry Pi OS (64-bit, Debian 12 arm64), built on an
# amd64 Debian machine and tested under qemu-user:
#   - a root of its own with the amd64 cross compiler and the arm64 libraries
#     (mmdebstrap, cached under ~/.cache/quendrix-arm64, keyed by its package
#     list); the host's own dpkg never gets a second architecture, which would
#     upgrade half of its installed packages;
#   - the cross build with warnings as errors, every test under emulation, the
#     package and lintian on it;
#   - the package installed with apt into a fresh arm64 root, and the installed
#     program run there (--run, --check, the window on the offscreen platform).
# The package is left in build-arm64/. Needs root (mmdebstrap, binfmt_misc,
# mount namespaces) and Debian's mirror.
# Exit status 0: all of it ran and passed; 77: this machine cannot do some of
# it (said above the end, nothing of it counted as passed); else: a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$PWD"
out="$src/build-arm64"
cache="${QUENDRIX_ARM64_CACHE:-$HOME/.cache/quendrix-arm64}"
jobs="${QUENDRIX_ARM64_JOBS:-$(nproc)}"
suite=bookworm
mirrors=("deb http://deb.debian.org/debian $suite main"
         "deb http://deb.debian.org/debian $suite-updates main"
         "deb http://deb.debian.org/debian-security $suite-security main")

say() { echo "arm64: $*"; }
fail() { echo "arm64: FEHLER: $*" >&2; exit 1; }
# What this machine cannot do is said plainly; the caller goes on without it.
cannot() { echo "arm64: NICHT GEPRÜFT: $*" >&2; exit 77; }
missed=()  # parts left out, said again at the end

[ "$(id -u)" -eq 0 ] || cannot "braucht root (mmdebstrap, binfmt_misc, eigene Mounts): sudo $0"
[ "$(dpkg --print-architecture 2>/dev/null)" = amd64 ] || cannot "baut nur auf einem amd64-Debian"

# The host's tools, only what is missing.
host_packages=(mmdebstrap arch-test qemu-user-static util-linux)
missing=()
for p in "${host_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "Installiere: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# arm64 programs started by other programs (sh, cmake, python, the tests)
# need the kernel to hand them to qemu: binfmt_misc with Debian's line for
# qemu-aarch64. Its F flag opens the interpreter now, so it works in the roots
# too. Where PID 1 is not systemd nothing registers it.
binfmt=/proc/sys/fs/binfmt_misc
binfmt_ok() {
    [ -r "$binfmt/qemu-aarch64" ] && grep -qx enabled "$binfmt/qemu-aarch64" &&
        grep -q '^flags:.*F' "$binfmt/qemu-aarch64"
}
register_binfmt() {
    [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || return 1
    binfmt_ok && return 0
    [ -e "$binfmt/qemu-aarch64" ] && return 1  # someone else's entry without F: left alone
    local line
    line="$(grep -m1 '^:qemu-aarch64:' /usr/lib/binfmt.d/qemu-aarch64.conf)" || return 1
    case "${line##*:}" in *F*) ;; *) line="${line}F" ;; esac
    # A second run registering at the same moment is no failure.
    echo "$line" >"$binfmt/register" 2>/dev/null || true
    binfmt_ok
}
if register_binfmt && arch-test arm64 >/dev/null 2>&1; then
    emulation=yes
    say "binfmt_misc: qemu-aarch64 eingetragen ($(grep '^flags:' "$binfmt/qemu-aarch64"))"
else
    emulation=no
    why="binfmt_misc lässt sich hier nicht einhängen oder qemu-aarch64 nicht eintragen (ein Container, der es verbietet?)"
    [ -e "$binfmt/qemu-aarch64" ] && ! binfmt_ok &&
        why="qemu-aarch64 ist in binfmt_misc ohne das Flag F eingetragen (von anderer Hand, bleibt so)"
    echo "arm64: NICHT GEPRÜFT: $why: die Tests unter Emulation und das installierte Paket laufen nicht;" \
         "gebaut und mit lintian geprüft wird trotzdem." >&2
    missed+=("Tests unter Emulation und das Paket in einem frischen arm64-System: $why")
fi

# Runs a command in a root with mounts of its own: proc of its own PID
# namespace, sysfs read-only, a new devpts and /dev/shm. The host's /dev is
# never bound: on arm64 raw port access goes through /dev/port, and a test run
# as root would reach the host's real I/O ports. With a lower folder, ROOT is
# made an overlay on it (ROOT.upper keeps what the command writes), so the
# cached root stays as it was; all of it ends with the namespace.
#   in_root ROOT LOWER BINDS COMMAND...   (BINDS: one a line, a host path
#                                          bound at the same path, or
#                                          HOST<tab>PATH IN THE ROOT)
in_root() {
    local root="$1" lower="$2" binds="$3"
    shift 3
    unshare --mount --pid --fork --propagation private -- bash -euo pipefail -c '
        root="$1"; lower="$2"; binds="$3"; shift 3
        if [ -n "$lower" ]; then
            mkdir -p "$root" "$root.upper" "$root.work"
            mount -t overlay overlay -o "lowerdir=$lower,upperdir=$root.upper,workdir=$root.work" "$root"
        fi
        mount -t proc proc "$root/proc"
        mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
        mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
        mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
        mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
        while IFS=$'\''\t'\'' read -r from to; do
            [ -n "$from" ] || continue
            to="$root${to:-$from}"
            if [ -d "$from" ]; then mkdir -p "$to"; else [ -e "$to" ] || touch "$to"; fi
            mount --bind "$from" "$to"
        done <<<"$binds"
        exec chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb "$@"
    ' in_root "$root" "$lower" "$binds" "$@"
}

# The build root: amd64 with the cross compiler and Qt's build tools, arm64
# with the libraries the program and its tests link, qemu inside for the
# build's own programs, and what the tests call. The simulators are arm64
# where they fit beside the cross compiler: Icarus Verilog is; GHDL's arm64
# builds (gcc or llvm code generator) need the arm64 gcc and binutils, which
# would replace the amd64 ones, so the build machine's GHDL (mcode) runs.
build_packages=(
    crossbuild-essential-arm64 g++ cmake make pkg-config ccache file qemu-user-static
    qt6-base-dev qt6-base-dev:arm64 qt6-svg-dev:arm64 libgl-dev:arm64 libgtest-dev:arm64
    libsimavr-dev libsimavr-dev:arm64 libsimavrparts1:arm64 iverilog:arm64 ghdl ghdl-mcode
    python3 python3-xlrd dpkg-dev lintian desktop-file-utils man-db groff-base mandoc appstream
    gtkwave sigrok-cli fonts-dejavu-core locales qt6-translations-l10n git
)
mkdir -p "$cache"
# A root made once and kept, keyed by what it is made of; a root of an older
# key goes (each is up to 1.8 GB). One run makes it, others wait and reuse it.
#   cached_root NAME MMDEBSTRAP-OPTIONS...   (prints the root's folder)
cached_root() {
    local name="$1"
    shift
    local key root log started
    key="$(printf '%s\n' "$suite" "${mirrors[@]}" "$@" | sha256sum | cut -c1-16)"
    root="$cache/$name-$key"
    log="$cache/$name.log"
    exec 9>"$cache/lock"
    flock 9
    if [ ! -e "$root/.complete" ]; then
        say "Erzeuge $name (einmal): $root" >&2
        rm -rf "$root.new"
        started=$SECONDS
        if ! mmdebstrap --mode=root --aptopt='APT::Sandbox::User "root"' "$@" \
                "$suite" "$root.new" "${mirrors[@]}" >"$log" 2>&1; then
            tail -20 "$log" >&2
            rm -rf "$root.new"
            cannot "$name ließ sich nicht erzeugen (kein Debian-Spiegel erreichbar, oder der Container verbietet es): $log"
        fi
        touch "$root.new/.complete"
        mv "$root.new" "$root"
        for old in "$cache/$name"-*; do
            [ "$old" = "$root" ] || [ "$old" = "$log" ] || rm -rf "$old"
        done
        say "$name erzeugt in $((SECONDS - started)) s" >&2
    fi
    flock -u 9
    echo "$root"
}
build_root="$(cached_root build-root --variant=apt --architectures=amd64,arm64 \
    --include="$(IFS=,; echo "${build_packages[*]}")" \
    --customize-hook='chroot "$1" localedef -i de_DE -f UTF-8 de_DE.UTF-8')"

# Each run works on an overlay of the cached root, so nothing a build or a
# test writes there stays for the next run.
work="$(mktemp -d "$cache/run.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The Arduino tests run StandardFirmata in the arm64 simavr; the builds are
# fetched on the host (npm), the root reads them.
firmata_cache="${QUENDRIX_FIRMATA_CACHE:-$HOME/.cache/quendrix-firmata}"
if [ "$emulation" = yes ]; then
    tools/firmata-firmware.sh || say "StandardFirmata-Builds fehlen: die Arduino-Tests überspringen sich selbst"
fi
mkdir -p "$firmata_cache" "$HOME/.cache/ccache" "$out"

# The build inside the root: configure, build, test under emulation, package.
inner='
    set -euo pipefail
    src="$1"; out="$2"; jobs="$3"; emulation="$4"; firmata="$5"
    export CCACHE_DIR="$6" QUENDRIX_FIRMATA_CACHE="$firmata"
    # The simulated board for the Arduino tests, built for amd64 from the
    # same definition: in the emulated arm64 simavr the ATmega runs at less
    # than half its real speed on a loaded machine, and StandardFirmata
    # answers after the 4 s the program waits for a board.
    sim="$out/board-sim"
    mkdir -p "$sim/src"
    printf "%s\n" "cmake_minimum_required(VERSION 3.22)" "project(BoardSim CXX)" \
        "set(CMAKE_CXX_STANDARD 20)" "add_compile_options(-Wall -Wextra -Werror)" \
        "include(\"$src/tests/firmata/BoardSim.cmake\")" >"$sim/src/CMakeLists.txt"
    cmake -S "$sim/src" -B "$sim" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$sim" -j"$jobs"
    cmake -S "$src" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/Arm64Toolchain.cmake" \
          -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror \
          -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DQUENDRIX_BOARD_SIM_PROGRAM="$sim/firmata_board_sim" >/dev/null
    cmake --build "$out" -j"$jobs"
    rm -f "$out/ctest.log"
    if [ "$emulation" = yes ]; then
        # The tests that measure time in real time (timers, painting per
        # frame) can miss under emulation on a loaded machine: what failed is
        # run once more, alone, and named at the end when it passed then.
        first=0
        (cd "$out" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs") |
            tee "$out/ctest.log" || first=1
        cp "$out/Testing/Temporary/LastTest.log" "$out/ctest-output.log"
        if [ "$first" -ne 0 ]; then
            failed="$(sed -n "/^The following tests FAILED:/,\$ s/^[[:space:]]*[0-9]* - \(.*\) (.*)\$/\1/p" \
                          "$out/ctest.log" | tr "\n" " ")"
            echo "Noch einmal, allein: $failed"
            (cd "$out" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --rerun-failed) | tee -a "$out/ctest.log"
            echo "Erst im zweiten Lauf bestanden: $failed" >>"$out/ctest.log"
        fi
    fi
    rm -f "$out"/quendrix_*.deb
    (cd "$out" && cpack -G DEB --config "$out/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1) ||
        { cat "$out/cpack.log" >&2; exit 1; }
    deb=("$out"/quendrix_*_arm64.deb)
    [ -f "${deb[0]}" ] || { echo "kein quendrix_*_arm64.deb in $out" >&2; exit 1; }
    dpkg-deb -f "${deb[0]}" Package Version Architecture Depends
    lintian --fail-on error,warning --info --no-tag-display-limit "${deb[0]}"
    echo "lintian: keine Fehler, keine Warnungen."
'
started=$SECONDS
set +e
in_root "$work/build" "$build_root" "$(printf '%s\n' "$src" "$firmata_cache" "$HOME/.cache/ccache")" \
    bash -c "$inner" inner "$src" "$out" "$jobs" "$emulation" "$firmata_cache" "$HOME/.cache/ccache"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "Bau, Tests oder Paket unter arm64 (Exit $rc)"
say "Bau, Tests und Paket in $((SECONDS - started)) s"
# What did not run under emulation, each with its reason.
if [ -f "$out/ctest.log" ]; then
    say "unter Emulation nicht gelaufen:"
    last="$out/ctest-output.log"
    grep -E '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$out/ctest.log" | sed -E 's/^[[:space:]]+[0-9]+ - //; s/ \(Skipped\)$//' |
        while IFS= read -r name; do
            reason="$(awk -v t="[ RUN      ] $name" '$0 == t { on = 1; next }
                          on && /: Skipped$/ { getline; print; exit }' "$last" 2>/dev/null)"
            echo "    $name: ${reason:-übersprungen}"
        done
    sed -n 's/^Erst im zweiten Lauf bestanden: /    im ersten Lauf fehlgeschlagen, allein bestanden: /p' "$out/ctest.log"
    echo "    VirtualMachinePorts, VirtualMachineGpio: nicht für arm64 gebaut (der Testgast ist ein x86-System)"
fi
debs=("$out"/quendrix_*_arm64.deb)
deb="${debs[0]}"

# The package as a Pi user installs it: apt into a fresh arm64 root, which
# brings the Qt runtime it depends on (without the recommended packages, so
# the dependencies alone must carry it). The root of Debian's essential
# packages is made once; each run installs on a new overlay of it. The
# downloaded packages are kept for the next run.
if [ "$emulation" = yes ]; then
    started=$SECONDS
    rc=0
    archives="$cache/archives-arm64"
    mkdir -p "$archives"
    mkdir -p "$out/installed"
    cp "$src/tests/data/check.prt" "$out/installed/check.prt"
    base_root="$(cached_root arm64-root --variant=apt --architectures=arm64 \
        --customize-hook='chroot "$1" useradd --create-home --user-group pi')"
    in_root "$work/target" "$base_root" "$(printf '%s\n' "$out" /etc/resolv.conf "$archives"$'\t'/var/cache/apt/archives)" \
        bash -euo pipefail -c '
        deb="$1"; data="$2"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq || exit 77
        apt-get install -y -q --no-install-recommends "$deb" >/tmp/apt.log 2>&1 ||
            { cat /tmp/apt.log >&2; echo "apt-get install $deb schlug fehl" >&2; exit 1; }
        grep -E "^(Setting up|Richte) quendrix" /tmp/apt.log
        [ "$(dpkg --print-architecture)" = arm64 ]
        [ "$(dpkg-query -W -f="\${Status} \${Architecture}" quendrix)" = "install ok installed arm64" ]
        cp "$data/check.prt" /tmp/check.prt
        as_pi() { runuser -u pi -- env HOME=/home/pi "$@"; }
        cd /home/pi
        said="$(as_pi quendrix --run /usr/share/quendrix/4BitZähler.txt --simulate --steps 16 2>&1)"
        echo "--run --simulate: $said"
        grep -qx "Hinweis: Das Muster wurde erfolgreich geladen" <<<"$said"
        check="$(as_pi quendrix --check /tmp/check.prt --simulate --period 1)"
        echo "--check --simulate: $check"
        [ "$check" = "3 von 3 Zeilen stimmen überein" ]
        # The window starts and still waits at its start-up box when the time
        # is up (124); a missing library or a crash ends it earlier.
        set +e
        as_pi env QT_QPA_PLATFORM=offscreen timeout 10 quendrix >/tmp/window.log 2>&1
        rc=$?
        set -e
        [ "$rc" -eq 124 ] || { cat /tmp/window.log >&2; echo "das Fenster endete mit $rc" >&2; exit 1; }
        echo "Fenster (offscreen): gestartet"
    ' installed "$deb" "$out/installed" || rc=$?
    case "${rc:-0}" in
    0) say "Paket im frischen arm64-System installiert und gestartet in $((SECONDS - started)) s" ;;
    77)
        echo "arm64: NICHT GEPRÜFT: der Debian-Spiegel ist nicht erreichbar: das Paket wurde nicht installiert" >&2
        missed+=("das Paket in einem frischen arm64-System: kein Debian-Spiegel")
        ;;
    *) fail "das installierte Paket im frischen arm64-System" ;;
    esac
fi

say "Paket: $deb"
if [ ${#missed[@]} -gt 0 ]; then
    for m in "${missed[@]}"; do echo "arm64: NICHT GEPRÜFT: $m" >&2; done
    exit 77
fi
say "alles gebaut und bestanden."
