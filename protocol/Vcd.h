// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Value Change Dump of recorded lines, for waveform viewers: the 20 bits as
// one-bit wires in the modules A1, A3 and E1, and on request each register as
// a vector.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/RecordedLine.h"

struct VcdOptions {
    // Text of the $date section; empty leaves the section out, so the same
    // lines always give the same bytes.
    std::string Date;
    // The registers as 8-, 4- and 8-bit vectors beside their bits. PulseView
    // on libsigrok 0.5 refuses a file with any multi-bit value, so only a
    // file asked for with vectors has them.
    bool RegisterVectors = false;
};

// Timescale 1 us: each line at its time when the whole list has times
// (UsesTimeAxis), else line k at k with a $comment saying so. Only changes
// follow the initial $dumpvars; a last time stamp closes the last line.
std::string MakeVcd(std::span<const RecordedLine> lines, const VcdOptions& options = {});
// Only the lines at `indices` (the list's selection), placed where they sit in
// the whole list; indices out of range are skipped.
std::string MakeVcd(std::span<const RecordedLine> lines, std::span<const size_t> indices,
                    const VcdOptions& options = {});

// Takes the next piece of a VCD; false stops the writing (a failed write).
using VcdSink = std::function<bool(std::string_view)>;
// MakeVcd's text for count lines, line k from lineAt(k), handed to sink in
// pieces as it is made, so no whole file is held. False when sink refused.
bool WriteVcd(size_t count, const std::function<RecordedLine(size_t)>& lineAt, const VcdOptions& options,
              const VcdSink& sink);
