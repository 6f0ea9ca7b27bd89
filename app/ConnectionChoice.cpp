// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConnectionChoice.h"

#include "platform/GpioChip.h"
#include "ports/FirmataCircuit.h"
#include "ports/GpioCircuit.h"
#include "ports/PcPorts.h"

namespace {

constexpr int kOutputLines = 12;

// Runs of neighbouring pins of one kind as a range: "D2-D13", "A0-A7".
std::string PinRuns(const ArduinoWiring& wiring, int first, int last) {
    std::string text;
    for (int i = first; i < last;) {
        int j = i;
        while (j + 1 < last && wiring.Pins[size_t(j + 1)] == wiring.Pins[size_t(j)] + 1 &&
               IsAnalogPin(wiring.Pins[size_t(j + 1)]) == IsAnalogPin(wiring.Pins[size_t(i)]))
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
