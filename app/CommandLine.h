// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's options: converting and checking protocols and running a
// pattern from a script, without a window. Parsing only; main() runs what it returns.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pattern/PatternRunCounter.h"
#include "ports/Connection.h"

struct CommandLine {
    enum class Mode { Window, Help, Vcd, Check, Run };
    Mode Action = Mode::Window;
    std::string Input;     // the protocol of --vcd and --check, the pattern of --run
    std::string Output;    // the VCD file of --vcd
    bool Vectors = false;  // --vectors: the registers as vectors too
    bool Simulate = false;
    uint16_t LptAddress = 0;
    uint16_t GameportAddress = 0;
    // A kind of connection named by its option (--arduino, --gpio, ...; see
    // ports/ConnectionKinds.h) instead of the PC ports, and the option's
    // value (the board's serial device, the chip); the wiring comes from
    // Connection.txt.
    std::optional<ConnectionKind> Board;
    std::string Device;
    int PeriodMs = 100;
    // How a --run ends by itself: as the window's criteria, or never (none).
    std::optional<PatternCriterion> RunCriterion;
    int RunCount = 0;      // steps, passes or milliseconds of --run
    std::string Protocol;  // --protocol of --run: the file recording it; empty: none
    bool operator==(const CommandLine&) const = default;
};

constexpr int kExitBadOption = 2;

struct CommandLineParse {
    bool Ok = true;
    CommandLine Command;
    // For standard error: the German message and a line pointing to --help.
    std::string Error;
    int ExitStatus = 0;  // kExitBadOption when not Ok
};

// The arguments after the program's name. No arguments open the window, and
// so do Qt's own documented options (such as -platform offscreen); any other
// single-dash word is an unknown option.
CommandLineParse ParseCommandLine(const std::vector<std::string>& args);
CommandLineParse ParseCommandLine(int argc, const char* const* argv);

// What --help prints on standard output.
std::string CommandLineHelp();
