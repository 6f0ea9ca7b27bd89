// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConnectionChoice.h"

#include <charconv>

#include "platform/GpioChip.h"
#include "ports/FirmataCircuit.h"
#include "ports/GpioCircuit.h"
#include "ports/PcPorts.h"

namespace {

constexpr int kOutputLines = 12;
// The ATmega328P boards (Uno, Nano) number their analog pins A0-A7 from 14.
constexpr int kFirstAnalogPin = 14;
constexpr int kAnalogPins = 8;
constexpr int kHighestPin = 127;

bool Analog(int pin) { return pin >= kFirstAnalogPin && pin < kFirstAnalogPin + kAnalogPins; }

// Runs of neighbouring pins of one kind as a range: "D2-D13", "A0-A7".
std::string PinRuns(const ArduinoWiring& wiring, int first, int last) {
    std::string text;
    for (int i = first; i < last;) {
        int j = i;
        while (j + 1 < last && wiring.Pins[size_t(j + 1)] == wiring.Pins[size_t(j)] + 1 &&
               Analog(wiring.Pins[size_t(j + 1)]) == Analog(wiring.Pins[size_t(i)]))
            ++j;
        if (!text.empty()) text += ", ";
        text += ArduinoPinText(wiring.Pins[size_t(i)]);
        if (j > i) text += "-" + ArduinoPinText(wiring.Pins[size_t(j)]);
        i = j + 1;
    }
    return text;
}

std::string GpioLinesText(const GpioWiring& wiring, int first, int last) {
    std::string text;
    for (int i = first; i < last; ++i) {
        const std::string& line = wiring.Lines[size_t(i)];
        if (!text.empty()) text += ", ";
        text += line;
        if (const int pin = RaspberryPiHeaderPin(line); pin > 0) text += " (Pin " + std::to_string(pin) + ")";
    }
    return text;
}

bool TestGpioConnection(Host& host, const GpioWiring& wiring, std::string& text) {
    GpioCircuit circuit(host, wiring);
    std::string reason;
    if (!circuit.Open(CircuitSide::Outputs, reason) || !circuit.Open(CircuitSide::Inputs, reason)) {
        circuit.Release();
        text = reason;
        return false;
    }
    const GpioChipInfo* chip = circuit.Chip();
    text = "Verbunden mit dem GPIO-Chip " + (chip ? GpioChipTitle(*chip) : wiring.Chip) +
           ".\n\nAusgänge A1.0-A3.3: " + GpioLinesText(wiring, 0, kOutputLines) +
           "\nEingänge E1.0-E1.7: " + GpioLinesText(wiring, kOutputLines, kCircuitLines);
    circuit.Release();
    return true;
}

}  // namespace

std::unique_ptr<Circuit> MakeConnection(Host& host, const ConnectionSetting& setting, std::string& reason) {
    switch (setting.Kind) {
    case ConnectionKind::PcPorts: return std::make_unique<PcPorts>(host);
    case ConnectionKind::Arduino: return std::make_unique<FirmataCircuit>(host, setting.Arduino);
    case ConnectionKind::GpioChip: return std::make_unique<GpioCircuit>(host, setting.Gpio);
    }
    reason = "Unbekannter Anschluss.";
    return nullptr;
}

bool TestConnection(Host& host, const ConnectionSetting& setting, std::string& text) {
    switch (setting.Kind) {
    case ConnectionKind::PcPorts: break;
    case ConnectionKind::Arduino: return FirmataCircuit(host, setting.Arduino).Test(text);
    case ConnectionKind::GpioChip: return TestGpioConnection(host, setting.Gpio, text);
    }
    text = "Die PC-Ports werden beim Wählen der Adressen im Hauptfenster geprüft.";
    return false;
}

ConnectionSides SidesOf(const ConnectionSetting& setting) {
    switch (setting.Kind) {
    case ConnectionKind::PcPorts: break;
    case ConnectionKind::Arduino:
        return {PinRuns(setting.Arduino, 0, kOutputLines), PinRuns(setting.Arduino, kOutputLines, kCircuitLines)};
    case ConnectionKind::GpioChip: {
        const std::string chip = setting.Gpio.Chip.empty() ? "GPIO-Chip" : setting.Gpio.Chip;
        return {chip, chip};
    }
    }
    return {};
}

std::string ArduinoPinText(int pin) {
    if (Analog(pin)) return "A" + std::to_string(pin - kFirstAnalogPin);
    if (pin >= 0 && pin < kFirstAnalogPin) return "D" + std::to_string(pin);
    return std::to_string(pin);
}

int ParseArduinoPin(const std::string& text) {
    std::string_view digits = text;
    int offset = 0, limit = kHighestPin;
    if (!digits.empty() && (digits[0] == 'D' || digits[0] == 'd')) {
        digits.remove_prefix(1);
        limit = kFirstAnalogPin - 1;
    } else if (!digits.empty() && (digits[0] == 'A' || digits[0] == 'a')) {
        digits.remove_prefix(1);
        offset = kFirstAnalogPin;
        limit = kAnalogPins - 1;
    }
    int n = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 0 || n > limit) return -1;
    return n + offset;
}
