// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection of --check and --run, the same way for both: what the
// command line names is opened and set on the I/O cycle, and a failure of
// the cycle is shown.
#include <iosfwd>
#include <memory>

#include "ports/Circuit.h"

struct CommandLine;
class Host;
class IoCycle;
class PcPorts;

// Sets the simulation of cmd on the cycle; without it opens the PC ports'
// outputs and inputs at the addresses named (an address of 0 is not used),
// or the board (--arduino) or chip (--gpio) named, made into board with the
// wiring of Connection.txt and set on the cycle. A refusal is told on err and
// leaves nothing claimed: false.
bool ClaimCommandPorts(const CommandLine& cmd, Host& host, PcPorts& pc, std::unique_ptr<Circuit>& board, IoCycle& cycle,
                       std::ostream& err);

// Without a window a failed measurement says so in a box of its own.
void ShowInputFailure(Host& host, const MeasureResult& result);
// Without a window the value refused by register A3 says so in a box of its own.
void ShowOutputRefusal(Host& host);
