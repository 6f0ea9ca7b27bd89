// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/RecordedLine.h"

#include "platform/BitText.h"

std::optional<RecordedLine> ParseRecordedLine(std::string_view text) {
    using L = ProtocolLineLayout;
    if (!HasProtocolLineLayout(text)) return std::nullopt;
    const std::string_view a1 = text.substr(L::A1At, 8), a3 = text.substr(L::A3At, 4), e1 = text.substr(L::E1At, 8);
    if (!IsStrictBitText(a1) || !IsStrictBitText(a3) || !IsStrictBitText(e1)) return std::nullopt;
    RecordedLine line;
    line.A1 = BitTextValue(a1);
    line.A3 = BitTextValue(a3);
    line.E1 = BitTextValue(e1);
    return line;
}

bool UsesTimeAxis(std::span<const RecordedLine> lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].TimeUs || *lines[i].TimeUs < 0) return false;
        if (i > 0 && *lines[i].TimeUs < *lines[i - 1].TimeUs) return false;
    }
    return !lines.empty();
}

int64_t LineStart(std::span<const RecordedLine> lines, size_t k, bool timeAxis) {
    return timeAxis ? *lines[k].TimeUs : int64_t(k);
}

int64_t LineEnd(std::span<const RecordedLine> lines, size_t k, bool timeAxis) {
    if (k + 1 < lines.size()) return LineStart(lines, k + 1, timeAxis);
    const int64_t start = LineStart(lines, k, timeAxis);
    const int64_t last = k > 0 ? start - LineStart(lines, k - 1, timeAxis) : 1;
    return start + (last > 0 ? last : 1);
}

int64_t CounterMicroseconds(int64_t ticks, int64_t frequency) {
    if (frequency <= 0) return 0;
    return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}
