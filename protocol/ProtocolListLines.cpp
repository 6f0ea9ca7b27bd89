// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ProtocolListLines.h"

#include <string>

#include "protocol/ProtocolFormat.h"

void ProtocolListValues::AddRecorded(uint8_t a1, uint8_t a3, uint8_t e1, std::optional<int64_t> nowUs) {
    if (!OriginUs) OriginUs = nowUs;
    RecordedLine line{a1, a3, e1, std::nullopt};
    if (nowUs && OriginUs) line.TimeUs = *nowUs - *OriginUs;
    lines_.push_back(line);
}
