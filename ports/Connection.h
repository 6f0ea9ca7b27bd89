// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which connection reaches the circuit, and its wiring: what the user chooses
// in the window "Anschluss" and what the command line's options name. Kept in
// a file of its own beside Settings.dat, which keeps its seventeen lines.
// What differs between the kinds is in their table (ports/ConnectionKinds.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ports/Circuit.h"

class Host;

enum class ConnectionKind : uint8_t { PcPorts, Arduino, GpioChip, SimulatedCircuit };

// The twenty lines of a connection, in the order of the bits:
// A1.0-A1.7, A3.0-A3.3 (outputs), then E1.0-E1.7 (inputs).
inline constexpr int kCircuitLines = 20;
inline constexpr int kCircuitOutputLines = 12;

// The bits' names in their order, as the window and Connection.txt say
// them: "A1.0" ... "A3.3", "E1.0" ... "E1.7".
std::string CircuitLineName(int line);

// A pin of an Arduino wiring: a Firmata pin number 0-127, or the board's
// analog input An as AnalogPin(n), which connecting places on the pin the
// board's analog mapping gives channel n (A0 is pin 14 on an Uno or Nano,
// pin 54 on a Mega 2560).
inline constexpr int kAnalogPinBase = 128;
inline constexpr int kAnalogPinCount = 16;
constexpr int AnalogPin(int n) { return kAnalogPinBase + n; }
constexpr bool IsAnalogPin(int pin) { return pin >= kAnalogPinBase && pin < kAnalogPinBase + kAnalogPinCount; }

// A pin as the window "Anschluss" and Connection.txt take it: "D2" (Firmata
// pin 0-127), "A0" (analog input 0-15), or a number 0-127, where 14-21 are
// A0-A7 as they were on the Uno and Nano; -1 for a text that names no pin.
int ParseArduinoPin(std::string_view text);
// A pin as the window shows it and the messages name it: "D2", "A0".
std::string ArduinoPinText(int pin);
// A pin as Connection.txt keeps it: A0-A7 as 14-21, the bytes earlier files
// have; D14-D21 and A8-A15 by name, any other pin as its number.
std::string ArduinoPinFileText(int pin);

struct ArduinoWiring {
    std::string Device;  // e.g. "/dev/ttyACM0"
    // D2-D13 for the outputs, A0-A7 for the inputs (negative: the line unused).
    std::array<int, kCircuitLines> Pins = {2,
                                           3,
                                           4,
                                           5,
                                           6,
                                           7,
                                           8,
                                           9,
                                           10,
                                           11,
                                           12,
                                           13,
                                           AnalogPin(0),
                                           AnalogPin(1),
                                           AnalogPin(2),
                                           AnalogPin(3),
                                           AnalogPin(4),
                                           AnalogPin(5),
                                           AnalogPin(6),
                                           AnalogPin(7)};
};

struct GpioWiring {
    std::string Chip;  // name ("gpiochip0"), label or path
    // Line names where the chip names them ("GPIO4"), else decimal offsets.
    std::array<std::string, kCircuitLines> Lines = {"GPIO4",  "GPIO17", "GPIO18", "GPIO27", "GPIO22",
                                                    "GPIO23", "GPIO24", "GPIO25", "GPIO5",  "GPIO6",
                                                    "GPIO12", "GPIO13", "GPIO19", "GPIO16", "GPIO26",
                                                    "GPIO20", "GPIO21", "GPIO7",  "ID_SDA", "ID_SCL"};
};

// A design file run by a simulator as the circuit.
struct SimulationSetting {
    std::string File;           // the design; its extension says what it is
    int ReplyTimeoutMs = 2000;  // a cycle's answer is waited for this long
    int LongestGapMs = 1000;    // the simulated time between two cycles, at most
    bool WriteVcd = false;      // the simulator's own VCD of the design's nets
};

struct ConnectionSetting {
    ConnectionKind Kind = ConnectionKind::PcPorts;
    ArduinoWiring Arduino;
    GpioWiring Gpio;
    SimulationSetting Simulation;
};
