// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol list's lines as values.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "protocol/RecordedLine.h"

// The protocol list's lines as values, with the time of each recorded line:
// what the list control shows, and what the timing diagram, the VCD export,
// the check and "Speichern" read. The control only shows them.
class ProtocolListValues {
public:
    // An empty list. Lines listed again during a recording still count from
    // its start.
    void Clear() {
        lines_.clear();
        OriginUs = RecordingStartUs;
        ++generation_;
    }
    // A recorded line, at now (none when the counter failed); the first line
    // without a recording becomes the origin of the times.
    void AddRecorded(uint8_t a1, uint8_t a3, uint8_t e1, std::optional<int64_t> nowUs);
    // The lines of a loaded protocol, without times, instead of any before.
    void AssignLoaded(std::vector<RecordedLine> lines) {
        lines_ = std::move(lines);
        ++generation_;
    }

    size_t Count() const { return lines_.size(); }
    const RecordedLine& Line(size_t k) const { return lines_[k]; }
    const std::vector<RecordedLine>& Lines() const { return lines_; }
    // Changes whenever the list starts over (cleared, loaded): a reader that
    // took lines before knows they are gone even when as many came again.
    uint64_t Generation() const { return generation_; }

    std::optional<int64_t> OriginUs;
    // the start of the running recording, if one runs
    std::optional<int64_t> RecordingStartUs;

private:
    std::vector<RecordedLine> lines_;
    uint64_t generation_ = 0;
};
