// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quendrix --check: a protocol replayed against the circuit without a window,
// for testing a batch of boards from a script.
#include <csignal>
#include <iosfwd>

struct CommandLine;
class Host;

// Runs the check of cmd on the host's ports (or the loop-back with
// --simulate), with the pause, loop limit and calibration of Settings.dat in
// the host's settings folder. Prints each differing line and the summary on
// out, each differing line as soon as it is measured, German messages on err;
// returns the exit status (0 all lines agree, 1 some differ, 2 refused file,
// missing port right, unfinished run or a report that could not be written).
// A set *stopRequested (a signal) ends the run between lines with the outputs
// at 0. With showProgress (err is a terminal) a progress line on err is
// rewritten in place.
int RunCheckCommand(const CommandLine& cmd, Host& host, std::ostream& out, std::ostream& err,
                    const volatile std::sig_atomic_t* stopRequested = nullptr, bool showProgress = false);
