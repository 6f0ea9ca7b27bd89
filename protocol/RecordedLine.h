// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One recorded cycle as values, for the timing diagram, the VCD export and the
// circuit check. The list and the files keep the text; these work on numbers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct RecordedLine {
    uint8_t A1 = 0;
    uint8_t A3 = 0;  // bits 0 to 3
    uint8_t E1 = 0;
    // Time since the recording started; lines loaded from a file have none.
    std::optional<int64_t> TimeUs;

    bool operator==(const RecordedLine&) const = default;
};

// The line the protocol writer produces: A1 bits, a blank, A3 bits, a tab,
// E1 bits, bit 0 first.
struct ProtocolLineLayout {
    static constexpr size_t A1At = 0, BlankAt = 8, A3At = 9, TabAt = 13, E1At = 14, Length = 22;
};
inline bool HasProtocolLineLayout(std::string_view text) {
    return text.size() == ProtocolLineLayout::Length && text[ProtocolLineLayout::BlankAt] == ' ' &&
           text[ProtocolLineLayout::TabAt] == '\t';
}

// Exactly such a line with each bit '0' or '1'; anything else gives nothing.
std::optional<RecordedLine> ParseRecordedLine(std::string_view text);

// The lines are placed at their times when every line has one, none is
// negative and the times never go back; otherwise at their line index.
bool UsesTimeAxis(std::span<const RecordedLine> lines);

// Where line k starts on that axis (its time in microseconds, or k), and where
// it ends: where the next line starts; the last line lasts as long as the one
// before it, at least one unit.
int64_t LineStart(std::span<const RecordedLine> lines, size_t k, bool timeAxis);
int64_t LineEnd(std::span<const RecordedLine> lines, size_t k, bool timeAxis);

// Counter ticks since a start as microseconds, without the overflow of
// ticks × 1000000 on a nanosecond counter; 0 for a missing frequency.
int64_t CounterMicroseconds(int64_t ticks, int64_t frequency);
