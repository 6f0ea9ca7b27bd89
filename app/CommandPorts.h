// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The connection of --check and --run, the same way for both: what the
// command line names is opened and set on the I/O cycle, and a failure of
// the cycle is shown.
#include <functional>
#include <iosfwd>
#include <memory>

#include "ports/Circuit.h"
#include "ports/IoCycle.h"

struct CommandLine;
class Host;
class PcPorts;

// Sets the simulation of cmd on the cycle; without it opens the PC ports'
// outputs and inputs at the addresses named (an address of 0 is not used),
// or the kind of connection its option names (--arduino, --gpio, ...), made
// into board with the wiring of Connection.txt and set on the cycle. A refusal is told on err and
// leaves nothing claimed: false.
bool ClaimCommandPorts(const CommandLine& cmd, Host& host, PcPorts& pc, std::unique_ptr<Circuit>& board, IoCycle& cycle,
                       std::ostream& err);

// Without a window a failed measurement says so in a box of its own.
void ShowInputFailure(Host& host, const CircuitResult& result);
// Without a window the value refused by register A3 says so in a box of its own.
void ShowOutputRefusal(Host& host);

// The exit status of a run that could not go on (a refused value, a failed
// cycle): the same for --run, --check and the tools beside them.
inline constexpr int kExitRunFailed = 2;

// The end of every run without the window, however it ended (criterion,
// signal, refused value, failed cycle): the outputs as "Stop&p" leaves them,
// switched off and then a cycle of zeros (after a failed write or
// measurement only switched off: no cycle follows), then the connection
// released. Returns the exit status: 0 when last is Done, else kExitRunFailed.
// tell: what to do with the outcome of that cycle of zeros (say its failure).
int EndCommandRun(IoCycle& cycle, CycleResult last, const std::function<void(const CycleOutcome&)>& tell);

// Without a window a refused value or a failed cycle says so in a box of its
// own; nothing for a cycle that was done.
void ShowCycleFailure(Host& host, const CycleOutcome& outcome);
