// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern byte check and table parser on arbitrary bytes. Beyond not
// crashing: the invalid-data result leaves one zero entry per table; a
// successful parse gives three tables of one size ending in the zero entry,
// which written back in the export format parse to the same tables; a
// pattern that passes the load checks steps for ever inside its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/PatternFormat.h"
#include "ports/ValueConverter.h"

namespace {
void Require(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loader refuses a file at its first bad byte; keep the bytes it would
    // read so the parser sees texts that get past the check.
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i)
        if (IsPatternByte(data[i])) text += char(data[i]);
    for (char c : text) Require(IsPatternByte(static_cast<unsigned char>(c)));

    const ValueConverter converter;
    std::vector<uint32_t> next = {7, 7, 7};  // an earlier pattern must not show through
    std::vector<uint16_t> values = {7, 7, 7};
    std::vector<uint32_t> times = {7, 7, 7};
    const PatternParse result = ParsePatternText(converter, text, next, values, times);
    if (result == PatternParse::InvalidData) {
        Require(next == std::vector<uint32_t>{0} && values == std::vector<uint16_t>{0} &&
                times == std::vector<uint32_t>{0});
        return 0;
    }
    if (result == PatternParse::MissingValue) return 0;

    Require(next.size() == values.size() && values.size() == times.size());
    const size_t s = next.size();
    if (s > 0) Require(next[s - 1] == 0 && values[s - 1] == 0 && times[s - 1] == 0);

    std::string written;
    for (size_t r = 0; r + 1 < s; ++r)
        written +=
            std::to_string(next[r]) + "\t" + std::to_string(values[r]) + "\t" + std::to_string(times[r]) + "\r\n";
    std::vector<uint32_t> next2;
    std::vector<uint16_t> values2;
    std::vector<uint32_t> times2;
    Require(ParsePatternText(converter, written, next2, values2, times2) == PatternParse::Ok);
    Require(next2 == next && values2 == values && times2 == times);

    if (CheckPatternTables(next).kind != PatternCheck::Kind::Ok) return 0;
    size_t cursor = 0;
    for (int step = 0; step < 1000; ++step) {
        Require(cursor < s);
        cursor = next[cursor];
    }
    return 0;
}
