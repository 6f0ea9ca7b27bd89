// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A register's bits as text, as the I/O cycle, the protocol lines, the list
// and the check show them: one character per bit, bit 0 first, '1' set and
// '0' clear. Made and read only here, for ports/ and protocol/ alike.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Both at once for a text of up to eight characters, all of them in one word:
// false when it is no digit text (as IsDigitBitText), else its value (as
// BitTextValue). The protocol reader takes a million lines this way.
inline bool DigitBitTextValue(std::string_view text, uint8_t& value) {
    if (text.size() > 8) {
        value = BitTextValue(text);
        return IsDigitBitText(text);
    }
    uint64_t w = 0;
    std::memcpy(&w, text.data(), text.size());
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);  // character i in byte i
    constexpr uint64_t kEach = 0x0101010101010101;
    const uint64_t mask = text.size() == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * text.size())) - 1;
    const uint64_t high = 0xF0 * kEach & mask, digitHigh = 0x30 * kEach & mask;
    // '0'..'9' is 0x30..0x39: high nibble 3, and still 3 with 6 added
    if ((w & high) != digitHigh || ((w + 6 * kEach) & high) != digitHigh) return false;
    const uint64_t x = w ^ (0x31 * kEach & mask);                       // a '1' becomes 0, other digits 1..15
    const uint64_t ones = ~(x + 0x7F * kEach) & (0x80 * kEach & mask);  // the top bit of each '1'
    value = uint8_t(((ones >> 7) * 0x0102040810204080) >> 56);          // byte i's bit to bit i
    return true;
}
