// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quendrix --run: a pattern output without a window, for scripts and board
// bring-up. The same pattern loader, I/O cycle, counting rule and stop as the
// window's "Aus&führen" and "Stop&p".
#include <csignal>
#include <iosfwd>

struct CommandLine;
class Host;

// Loads cmd's pattern (its messages on err through the host's boxes), claims
// the ports and outputs the rows until the criterion, a refused value, a
// gameport failure or a set *stopRequested (a signal) ends the run; the
// outputs then end at 0 as "Stop&p" leaves them. Pause, loop limit and
// calibration come from Settings.dat in the host's settings folder. Returns
// the exit status: 0 the run ended; 2 refused file, missing port right,
// refused value or gameport failure. With cmd.Protocol every pattern cycle
// whose outputs changed goes to that file as a line at once, so an end of
// any kind leaves every line recorded so far.
int RunPatternCommand(const CommandLine& cmd, Host& host, std::ostream& err,
                      const volatile std::sig_atomic_t* stopRequested = nullptr);
