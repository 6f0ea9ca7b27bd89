// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stateless conversions: address texts and bit texts.
#include <cstdint>
#include <string>

class ValueConverter {
public:
    // Decimal text to number; no character is refused ("5a" gives 99),
    // 32-bit arithmetic that wraps.
    int32_t ParseDecimal(const std::string& text) const;
    // 8 characters '0'/'1', bit 0 first.
    void ToBitText8(uint8_t value, std::string& text) const;
    // 4 characters, bit 0 first; a value above 15 fails with text left
    // empty (kFourBitErrorText says so).
    bool ToBitText4(uint8_t value, std::string& text) const;
};

// The message of a register A3 value above four bits (a box without owner).
extern const char* const kFourBitErrorText;
