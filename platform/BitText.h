// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A register's bits as text, as the I/O cycle, the protocol lines, the list
// and the check show them: one character per bit, bit 0 first, '1' set and
// '0' clear. Made and read only here, for ports/ and protocol/ alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline void AppendBitText(std::string& out, uint8_t value, size_t width) {
    for (size_t bit = 0; bit < width; ++bit) out += (value >> bit) & 1 ? '1' : '0';
}

inline std::string BitText(uint8_t value, size_t width) {
    std::string text;
    text.reserve(width);
    AppendBitText(text, value, width);
    return text;
}

// The value of a bit text: a '1' among its first eight characters sets its
// bit; any other character leaves it clear.
inline uint8_t BitTextValue(std::string_view text) {
    uint8_t value = 0;
    for (size_t bit = 0; bit < text.size() && bit < 8; ++bit)
        if (text[bit] == '1') value = uint8_t(value | (1u << bit));
    return value;
}

// Only '0' and '1': the form the program writes.
inline bool IsStrictBitText(std::string_view text) {
    for (const char c : text)
        if (c != '0' && c != '1') return false;
    return true;
}

// Only digits: what the protocol reader takes for bits (any digit but '1'
// is a clear bit).
inline bool IsDigitBitText(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}
