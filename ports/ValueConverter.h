#pragma once
// Stateless conversions: address texts and bit texts.
#include <cstdint>
#include <string>

class Host;

class ValueConverter {
public:
    // Decimal text to number; no character is refused ("5a" gives 99),
    // 32-bit arithmetic that wraps.
    int32_t ParseDecimal(const std::string& text) const;
    // 8 characters '0'/'1', bit 0 first.
    void ToBitText8(uint8_t value, std::string& text) const;
    // 4 characters, bit 0 first; a value above 15 shows the 4-bit message
    // (no owner) and fails with text left empty.
    bool ToBitText4(Host& host, uint8_t value, std::string& text) const;
};
