#pragma once
// The ports of --check and --run: what the command line names is claimed and
// set on the I/O cycle, the same way for both.
#include <iosfwd>

struct CommandLine;
class IoCycle;
class PortIo;

// Sets the simulation of cmd on the cycle; without it claims the parallel
// port and the gameport (an address of 0 is not used) and sets them on the
// cycle. A refusal is told on err and leaves nothing claimed: false.
bool ClaimCommandPorts(const CommandLine& cmd, PortIo& io, IoCycle& cycle, std::ostream& err);
