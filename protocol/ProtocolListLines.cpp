// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ProtocolListLines.h"

#include <string>

#include "protocol/ProtocolFormat.h"

void ProtocolListTimes::Add(size_t index, std::optional<int64_t> now) {
    if (!OriginUs) OriginUs = now;
    TimesUs.resize(index, kNoLineTime);
    TimesUs.push_back(now && OriginUs ? *now - *OriginUs : kNoLineTime);
}

std::optional<int64_t> ProtocolListTimes::TimeOf(int index) const {
    if (index < 0 || size_t(index) >= TimesUs.size() || TimesUs[size_t(index)] == kNoLineTime) return std::nullopt;
    return TimesUs[size_t(index)];
}

RecordedLine ProtocolListLineValues(std::string_view text, std::optional<int64_t> timeUs) {
    RecordedLine line;
    ProtocolValues values;
    std::string display;
    if (ScanProtocolLine(text, values, display) == ProtocolScan::Ok) {
        line.A1 = values.a1;
        line.A3 = values.a3;
        line.E1 = values.e1;
    }
    line.TimeUs = timeUs;
    return line;
}
