#include "ports/ValueConverter.h"

int32_t ValueConverter::ParseDecimal(const std::string& text) const {
    uint32_t value = 0;  // unsigned: wraps like the 32-bit register it models
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        value += uint32_t(int32_t(static_cast<signed char>(text[i])) - 48);
        if (i + 1 < n) value *= 10u;
    }
    return static_cast<int32_t>(value);
}

void ValueConverter::ToBitText8(uint8_t value, std::string& text) const {
    text.assign(8, '0');
    for (int i = 0; i < 8; ++i)
        if (value & (1u << i)) text[size_t(i)] = '1';
}

const char* const kFourBitErrorText =
    "Es ist ein zu großer Ausgebewert aufgetreten\n\nEs können nur 4Bit Werte verarbeitet werden";

bool ValueConverter::ToBitText4(uint8_t value, std::string& text) const {
    text.clear();
    if (value > 15) return false;
    text.assign(4, '0');
    for (int i = 0; i < 4; ++i)
        if (value & (1u << i)) text[size_t(i)] = '1';
    return true;
}
