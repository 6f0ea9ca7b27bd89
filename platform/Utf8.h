// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text limits count characters, not bytes: control texts are UTF-8, and a
// limit must never cut a character in half.
#include <cstddef>
#include <string_view>

namespace utf8 {

inline bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Number of characters (code points); a stray continuation byte counts with
// the character before it.
inline size_t Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

// Byte length of the first maxChars characters of s.
inline size_t PrefixBytes(std::string_view s, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (!IsContinuation(s[i]) && chars++ == maxChars) return i;
    return s.size();
}

}  // namespace utf8
