#include "protocol/RecordedLine.h"

namespace {

bool ReadBits(std::string_view field, uint8_t& value) {
    value = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '1')
            value = uint8_t(value | (1u << i));
        else if (field[i] != '0')
            return false;
    }
    return true;
}

}  // namespace

std::optional<RecordedLine> ParseRecordedLine(std::string_view text) {
    using L = ProtocolLineLayout;
    if (!HasProtocolLineLayout(text)) return std::nullopt;
    RecordedLine line;
    if (!ReadBits(text.substr(L::A1At, 8), line.A1) || !ReadBits(text.substr(L::A3At, 4), line.A3) ||
        !ReadBits(text.substr(L::E1At, 8), line.E1))
        return std::nullopt;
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
