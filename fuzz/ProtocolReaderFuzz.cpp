// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol reader on arbitrary bytes. Beyond not crashing: every accepted
// line is shown in the writer's form with the values its digits say, and a
// file written from the shown lines reads back to the same lines; reading in
// pieces changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/ProtocolFormat.h"

namespace {
uint8_t Bits(std::string_view digits) {
    unsigned v = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        if (digits[i] == '1') v |= 1u << i;
    return uint8_t(v);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ProtocolReadResult first = ReadProtocol(bytes);
    const size_t n = first.lines.size();

    // Read in pieces, the file gives the same result.
    ProtocolReader pieces;
    const size_t step = size % 13 + 1;
    for (size_t at = 0; at < size && pieces.Feed(bytes.substr(at, step)); at += step) {
    }
    const ProtocolReadResult chunked = pieces.Finish();
    if (chunked.status != first.status || chunked.lines.size() != n || chunked.a1 != first.a1 ||
        chunked.a3 != first.a3 || chunked.e1 != first.e1)
        std::abort();
    for (size_t i = 0; i < n; ++i)
        if (chunked.lines[i] != first.lines[i]) std::abort();

    if (first.a1.size() != n || first.a3.size() != n || first.e1.size() != n) std::abort();
    if (first.status != ProtocolReadStatus::Loaded) return 0;
    if (n == 0) std::abort();

    std::string written = std::string(ProtocolHeader) + "\r\n";
    for (size_t i = 0; i < n; ++i) {
        const std::string_view line = first.lines[i];
        if (line.size() != 22 || line[8] != ' ' || line[13] != '\t') std::abort();
        if (Bits(line.substr(0, 8)) != first.a1[i] || Bits(line.substr(9, 4)) != first.a3[i] ||
            Bits(line.substr(14, 8)) != first.e1[i])
            std::abort();
        written.append(line);
        written += "\r\n";
    }
    const ProtocolReadResult second = ReadProtocol(written);
    if (second.status != ProtocolReadStatus::Loaded || second.lines.size() != n) std::abort();
    for (size_t i = 0; i < n; ++i)
        if (second.lines[i] != first.lines[i] || second.a1[i] != first.a1[i] || second.a3[i] != first.a3[i] ||
            second.e1[i] != first.e1[i])
            std::abort();
    return 0;
}
