// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ValueConverter.h"

#include "platform/BitText.h"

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
    text.clear();
    AppendBitText(text, value, 8);
}

const char* const kFourBitErrorText =
    "Es ist ein zu großer Ausgebewert aufgetreten\n\nEs können nur 4Bit Werte verarbeitet werden";

bool ValueConverter::ToBitText4(uint8_t value, std::string& text) const {
    text.clear();
    if (value > 15) return false;
    AppendBitText(text, value, 4);
    return true;
}
