// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ConnectionKinds.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "platform/GpioChip.h"
#include "ports/FirmataCircuit.h"
#include "ports/GpioCircuit.h"
#include "ports/PcPorts.h"
#include "ports/SimulatedCircuit.h"
#include "res/ResourceIds.h"

namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The bit a key names ("A1.0" -> 0, "E1.7" -> 19); -1: none.
int LineOfKey(std::string_view name) {
    for (int line = 0; line < kCircuitLines; ++line)
        if (name == CircuitLineName(line)) return line;
    return -1;
}

// ---- the PC ports: the main window's addresses, no keys of their own ----

std::unique_ptr<Circuit> MakePcPorts(Host& host, const ConnectionSetting&) { return std::make_unique<PcPorts>(host); }

// ---- an Arduino with StandardFirmata ----

void FormatArduino(const ConnectionSetting& s, std::string& text) {
    text += "arduino.device=" + s.Arduino.Device + "\n";
    for (int line = 0; line < kCircuitLines; ++line)
        text += "arduino." + CircuitLineName(line) + "=" + ArduinoPinFileText(s.Arduino.Pins[size_t(line)]) + "\n";
}

KeyTaken TakeArduinoKey(ConnectionSetting& s, std::string_view name, std::string_view value, std::string& problem) {
    if (name == "device") {
        s.Arduino.Device = value;
        return KeyTaken::Taken;
    }
    const int bit = LineOfKey(name);
    if (bit < 0) return KeyTaken::Unknown;
    const int pin = ParseArduinoPin(value);
    if (pin < 0) {
        problem = "Ungültiger Pin " + Quoted(value) + " für arduino." + std::string(name) +
                  " (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15).";
        return KeyTaken::Bad;
    }
    s.Arduino.Pins[size_t(bit)] = pin;
    return KeyTaken::Taken;
}

// Two bits on one pin would drive each other.
bool CheckArduino(const ConnectionSetting& s, std::string& problem) {
    const auto& pins = s.Arduino.Pins;
    for (int a = 0; a < kCircuitLines; ++a)
        for (int b = a + 1; b < kCircuitLines; ++b)
            if (pins[size_t(a)] == pins[size_t(b)]) {
                problem = "Pin " + ArduinoPinFileText(pins[size_t(a)]) + " ist " + CircuitLineName(a) + " und " +
                          CircuitLineName(b) + " zugeordnet.";
                return false;
            }
    return true;
}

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

CircuitResult TestArduino(Host& host, const ConnectionSetting& s) {
    std::string text;
    if (FirmataCircuit(host, s.Arduino).Test(text)) return {CircuitStatus::Done, text};
    return CircuitResult::Fail(text);
}

// ---- a GPIO chip ----

void FormatGpio(const ConnectionSetting& s, std::string& text) {
    text += "gpio.chip=" + s.Gpio.Chip + "\n";
    for (int line = 0; line < kCircuitLines; ++line)
        text += "gpio." + CircuitLineName(line) + "=" + s.Gpio.Lines[size_t(line)] + "\n";
}

KeyTaken TakeGpioKey(ConnectionSetting& s, std::string_view name, std::string_view value, std::string&) {
    if (name == "chip") {
        s.Gpio.Chip = value;
        return KeyTaken::Taken;
    }
    const int bit = LineOfKey(name);
    if (bit < 0) return KeyTaken::Unknown;
    s.Gpio.Lines[size_t(bit)] = value;
    return KeyTaken::Taken;
}

bool CheckGpio(const ConnectionSetting& s, std::string& problem) {
    for (int a = 0; a < kCircuitLines; ++a)
        for (int b = a + 1; b < kCircuitLines; ++b) {
            const std::string& line = s.Gpio.Lines[size_t(a)];
            if (!line.empty() && line == s.Gpio.Lines[size_t(b)]) {
                problem = "Die Leitung " + Quoted(line) + " ist " + CircuitLineName(a) + " und " + CircuitLineName(b) +
                          " zugeordnet.";
                return false;
            }
        }
    return true;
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

CircuitResult TestGpio(Host& host, const ConnectionSetting& s) {
    GpioCircuit circuit(host, s.Gpio);
    CircuitResult opened = circuit.Open(CircuitSide::Outputs);
    if (opened.Ok()) opened = circuit.Open(CircuitSide::Inputs);
    if (!opened.Ok()) {
        circuit.Release();
        return opened;
    }
    const GpioChipInfo* chip = circuit.Chip();
    std::string text = "Verbunden mit dem GPIO-Chip " + (chip ? GpioChipTitle(*chip) : s.Gpio.Chip) +
                       ".\n\nAusgänge A1.0-A3.3: " + GpioLinesText(s.Gpio, 0, kCircuitOutputLines) +
                       "\nEingänge E1.0-E1.7: " + GpioLinesText(s.Gpio, kCircuitOutputLines, kCircuitLines);
    circuit.Release();
    return {CircuitStatus::Done, text};
}

ConnectionSides GpioSides(const ConnectionSetting& s) {
    const std::string chip = s.Gpio.Chip.empty() ? "GPIO-Chip" : s.Gpio.Chip;
    return {chip, chip};
}

// ---- a simulated circuit: a design file run by iverilog or ghdl ----

// Nothing while the kind was never set up, so a file of the other kinds keeps its bytes.
void FormatSimulation(const ConnectionSetting& s, std::string& text) {
    const SimulationSetting& m = s.Simulation;
    const SimulationSetting none;
    if (s.Kind != ConnectionKind::SimulatedCircuit && m.File.empty() && m.ReplyTimeoutMs == none.ReplyTimeoutMs &&
        m.LongestGapMs == none.LongestGapMs && m.WriteVcd == none.WriteVcd)
        return;
    text += "simulation.file=" + s.Simulation.File + "\n";
    text += "simulation.reply-ms=" + std::to_string(s.Simulation.ReplyTimeoutMs) + "\n";
    text += "simulation.longest-gap-ms=" + std::to_string(s.Simulation.LongestGapMs) + "\n";
    text += std::string("simulation.vcd=") + (s.Simulation.WriteVcd ? "1" : "0") + "\n";
}

bool TakeMs(std::string_view value, int lowest, int highest, int& into) {
    int n = 0;
    const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || p != value.data() + value.size() || n < lowest || n > highest)
        return false;
    into = n;
    return true;
}

KeyTaken TakeSimulationKey(ConnectionSetting& s, std::string_view name, std::string_view value, std::string& problem) {
    const auto bad = [&](const std::string& expected) {
        problem = "Ungültiger Wert " + Quoted(value) + " für simulation." + std::string(name) +
                  " (erwartet: " + expected + ").";
        return KeyTaken::Bad;
    };
    if (name == "file") {
        s.Simulation.File = value;
        return KeyTaken::Taken;
    }
    if (name == "reply-ms")
        return TakeMs(value, 10, 600000, s.Simulation.ReplyTimeoutMs) ? KeyTaken::Taken
                                                                      : bad("10 bis 600000 Millisekunden");
    if (name == "longest-gap-ms")
        return TakeMs(value, 1, 3600000, s.Simulation.LongestGapMs) ? KeyTaken::Taken
                                                                    : bad("1 bis 3600000 Millisekunden");
    if (name == "vcd") {
        if (value != "0" && value != "1") return bad("0 oder 1");
        s.Simulation.WriteVcd = value == "1";
        return KeyTaken::Taken;
    }
    return KeyTaken::Unknown;
}

CircuitResult TestSimulation(Host& host, const ConnectionSetting& s) {
    std::string text;
    if (SimulatedCircuit(host, s.Simulation).Test(text)) return {CircuitStatus::Done, text};
    return CircuitResult::Fail(text);
}

ConnectionSides SimulationSides(const ConnectionSetting& s) {
    const std::string name =
        s.Simulation.File.empty() ? "Simulation" : std::filesystem::path(s.Simulation.File).filename().string();
    return {name + " (a1, a3)", name + " (e1)"};
}

// ---- the table ----

const ConnectionKindRow kConnectionKinds[] = {
    {
        .Kind = ConnectionKind::PcPorts,
        .FileName = "pc-ports",
        .ChoiceControl = IDC_CONN_PC_PORTS,
        .ChoiceText = "&PC-Ports (Parallelport und Gameport)",
        .Option = {},
        .OptionValue = {},
        .OptionMissing = {},
        .CheckHelp = {},
        .RunHelp = {},
        .KeyPrefix = {},
        .FormatKeys = nullptr,
        .TakeKey = nullptr,
        .CheckKeys = nullptr,
        .DefaultWiring = nullptr,
        .TakeOption = nullptr,
        .Make = MakePcPorts,
        .Test = nullptr,
        .Sides = nullptr,
    },
    {
        .Kind = ConnectionKind::Arduino,
        .FileName = "arduino",
        .ChoiceControl = IDC_CONN_ARDUINO,
        .ChoiceText = "&Arduino mit StandardFirmata",
        .Option = "--arduino",
        .OptionValue = "GERÄT",
        .OptionMissing = "Nach \"--arduino\" fehlt das Gerät, z. B. /dev/ttyACM0.",
        .CheckHelp = "Arduino mit StandardFirmata an diesem seriellen Gerät, z. B. /dev/ttyACM0",
        .RunHelp = "gibt am Arduino aus und misst nach jedem Schritt seine Eingänge",
        .KeyPrefix = "arduino",
        .FormatKeys = FormatArduino,
        .TakeKey = TakeArduinoKey,
        .CheckKeys = CheckArduino,
        .DefaultWiring = [](ConnectionSetting& s) { s.Arduino.Pins = ArduinoWiring{}.Pins; },
        .TakeOption = [](ConnectionSetting& s, const std::string& device) { s.Arduino.Device = device; },
        .Make = [](Host& host, const ConnectionSetting& s) -> std::unique_ptr<Circuit> {
            return std::make_unique<FirmataCircuit>(host, s.Arduino);
        },
        .Test = TestArduino,
        .Sides = [](const ConnectionSetting& s) -> ConnectionSides {
            return {PinRuns(s.Arduino, 0, kCircuitOutputLines), PinRuns(s.Arduino, kCircuitOutputLines, kCircuitLines)};
        },
    },
    {
        .Kind = ConnectionKind::GpioChip,
        .FileName = "gpio-chip",
        .ChoiceControl = IDC_CONN_GPIO,
        .ChoiceText = "&GPIO-Chip",
        .Option = "--gpio",
        .OptionValue = "CHIP",
        .OptionMissing = "Nach \"--gpio\" fehlt der Chip, z. B. gpiochip0.",
        .CheckHelp = "GPIO-Chip: Name, Bezeichnung oder Pfad, z. B. gpiochip0 oder pinctrl-rp1",
        .RunHelp = "gibt am GPIO-Chip aus und misst nach jedem Schritt seine Eingänge",
        .KeyPrefix = "gpio",
        .FormatKeys = FormatGpio,
        .TakeKey = TakeGpioKey,
        .CheckKeys = CheckGpio,
        .DefaultWiring = [](ConnectionSetting& s) { s.Gpio.Lines = GpioWiring{}.Lines; },
        .TakeOption = [](ConnectionSetting& s, const std::string& chip) { s.Gpio.Chip = chip; },
        .Make = [](Host& host, const ConnectionSetting& s) -> std::unique_ptr<Circuit> {
            return std::make_unique<GpioCircuit>(host, s.Gpio);
        },
        .Test = TestGpio,
        .Sides = GpioSides,
    },
    {
        .Kind = ConnectionKind::SimulatedCircuit,
        .FileName = "simulated-circuit",
        .ChoiceControl = IDC_CONN_SIMULATION,
        .ChoiceText = "Si&mulierte Schaltung (Verilog, VHDL, Wahrheitstabelle, Terme)",
        .Option = "--circuit",
        .OptionValue = "DATEI",
        .OptionMissing = "Nach \"--circuit\" fehlt die Entwurfsdatei, z. B. zaehler.v.",
        .CheckHelp =
            "simulierte Schaltung: Verilog (.v), VHDL (.vhd, .vhdl), Wahrheitstabelle (.wt) oder Terme (.term)",
        .RunHelp = "gibt an die simulierte Schaltung aus und misst nach jedem Schritt ihre Ausgänge",
        .KeyPrefix = "simulation",
        .FormatKeys = FormatSimulation,
        .TakeKey = TakeSimulationKey,
        .CheckKeys = nullptr,
        .DefaultWiring = nullptr,
        // named from the working folder; kept whole, so another folder finds it too
        .TakeOption =
            [](ConnectionSetting& s, const std::string& file) {
                std::error_code ec;
                const std::filesystem::path whole = std::filesystem::absolute(file, ec);
                s.Simulation.File = ec ? file : whole.lexically_normal().string();
            },
        .Make = [](Host& host, const ConnectionSetting& s) -> std::unique_ptr<Circuit> {
            return std::make_unique<SimulatedCircuit>(host, s.Simulation);
        },
        .Test = TestSimulation,
        .Sides = SimulationSides,
    },
};

}  // namespace

std::span<const ConnectionKindRow> ConnectionKinds() { return kConnectionKinds; }

const ConnectionKindRow& KindRow(ConnectionKind kind) {
    for (const ConnectionKindRow& row : kConnectionKinds)
        if (row.Kind == kind) return row;
    return kConnectionKinds[0];
}

const ConnectionKindRow* KindOfOption(std::string_view name) {
    for (const ConnectionKindRow& row : kConnectionKinds)
        if (!row.Option.empty() && row.Option == name) return &row;
    return nullptr;
}

std::unique_ptr<Circuit> MakeConnection(Host& host, const ConnectionSetting& setting) {
    return KindRow(setting.Kind).Make(host, setting);
}

CircuitResult TestConnection(Host& host, const ConnectionSetting& setting) {
    const ConnectionKindRow& row = KindRow(setting.Kind);
    if (row.Test) return row.Test(host, setting);
    return CircuitResult::Fail("Die PC-Ports werden beim Wählen der Adressen im Hauptfenster geprüft.");
}

ConnectionSides SidesOf(const ConnectionSetting& setting) {
    const ConnectionKindRow& row = KindRow(setting.Kind);
    return row.Sides ? row.Sides(setting) : ConnectionSides{};
}
