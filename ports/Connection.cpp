// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/Connection.h"

#include <charconv>

namespace {
constexpr int kHighestPin = 127;
// What a bare number 14-21 named on the Uno and Nano, the boards the files
// were first written for.
constexpr int kUnoAnalogPin0 = 14;
constexpr int kUnoAnalogPins = 8;

int Number(std::string_view digits, int limit) {
    int n = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 0 || n > limit) return -1;
    return n;
}
}  // namespace

std::string CircuitLineName(int line) {
    if (line < 8) return "A1." + std::to_string(line);
    if (line < kCircuitOutputLines) return "A3." + std::to_string(line - 8);
    return "E1." + std::to_string(line - kCircuitOutputLines);
}

int ParseArduinoPin(std::string_view text) {
    if (!text.empty() && (text[0] == 'D' || text[0] == 'd')) return Number(text.substr(1), kHighestPin);
    if (!text.empty() && (text[0] == 'A' || text[0] == 'a')) {
        const int n = Number(text.substr(1), kAnalogPinCount - 1);
        return n < 0 ? -1 : AnalogPin(n);
    }
    const int n = Number(text, kHighestPin);
    if (n >= kUnoAnalogPin0 && n < kUnoAnalogPin0 + kUnoAnalogPins) return AnalogPin(n - kUnoAnalogPin0);
    return n;
}

std::string ArduinoPinText(int pin) {
    if (IsAnalogPin(pin)) return "A" + std::to_string(pin - kAnalogPinBase);
    return "D" + std::to_string(pin);
}

std::string ArduinoPinFileText(int pin) {
    if (IsAnalogPin(pin) && pin - kAnalogPinBase < kUnoAnalogPins)
        return std::to_string(kUnoAnalogPin0 + pin - kAnalogPinBase);
    if (IsAnalogPin(pin) || (pin >= kUnoAnalogPin0 && pin < kUnoAnalogPin0 + kUnoAnalogPins))
        return ArduinoPinText(pin);
    return std::to_string(pin);
}
