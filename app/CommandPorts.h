#pragma once
// The ports of --check and --run, the same way for both: what the command line
// names is claimed and set on the I/O cycle, and a failed measurement is shown.
#include <iosfwd>

#include "ports/Gameport.h"

struct CommandLine;
class Host;
class IoCycle;
class PortIo;

// Sets the simulation of cmd on the cycle; without it claims the parallel
// port and the gameport (an address of 0 is not used) and sets them on the
// cycle. A refusal is told on err and leaves nothing claimed: false.
bool ClaimCommandPorts(const CommandLine& cmd, PortIo& io, IoCycle& cycle, std::ostream& err);

// Without a window a failed measurement says so in a box of its own.
void ShowGameportFailure(Host& host, GameportResult result);
