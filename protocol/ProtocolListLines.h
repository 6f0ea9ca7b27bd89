// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Beside the protocol list's text: the time of each line, and each line as
// values for the timing diagram and the VCD export.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "protocol/RecordedLine.h"

class ProtocolListTimes {
public:
    // An empty list. Lines listed again during a recording still count from
    // its start.
    void Reset() {
        TimesUs.clear();
        OriginUs = RecordingStartUs;
    }
    // Line index was added at now (none when the counter failed); the first
    // line without a recording becomes the origin.
    void Add(size_t index, std::optional<int64_t> now);
    std::optional<int64_t> TimeOf(int index) const;

    // microseconds per line since the origin, kNoLineTime for a line without one
    static constexpr int64_t kNoLineTime = INT64_MIN;
    std::vector<int64_t> TimesUs;
    std::optional<int64_t> OriginUs;
    // the start of the running recording, if one runs
    std::optional<int64_t> RecordingStartUs;
};

// A list line, recorded or loaded (both in the writer's form), as values; a
// line that does not scan gives zeros.
RecordedLine ProtocolListLineValues(std::string_view text, std::optional<int64_t> timeUs);
