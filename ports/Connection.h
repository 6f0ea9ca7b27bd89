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

#include "ports/Circuit.h"

class Host;

enum class ConnectionKind : uint8_t { PcPorts, Arduino, GpioChip };

// The twenty lines of a connection, in the order of the bits:
// A1.0-A1.7, A3.0-A3.3 (outputs), then E1.0-E1.7 (inputs).
inline constexpr int kCircuitLines = 20;
inline constexpr int kCircuitOutputLines = 12;

// The bits' names in their order, as the window and Connection.txt say
// them: "A1.0" ... "A3.3", "E1.0" ... "E1.7".
std::string CircuitLineName(int line);

struct ArduinoWiring {
    std::string Device;  // e.g. "/dev/ttyACM0"
    // Firmata pin numbers: D2-D13 for the outputs, A0-A7 (pins 14-21) for the inputs.
    std::array<int, kCircuitLines> Pins = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
};

struct GpioWiring {
    std::string Chip;  // name ("gpiochip0"), label or path
    // Line names where the chip names them ("GPIO4"), else decimal offsets.
    std::array<std::string, kCircuitLines> Lines = {"GPIO4",  "GPIO17", "GPIO18", "GPIO27", "GPIO22",
                                                    "GPIO23", "GPIO24", "GPIO25", "GPIO5",  "GPIO6",
                                                    "GPIO12", "GPIO13", "GPIO19", "GPIO16", "GPIO26",
                                                    "GPIO20", "GPIO21", "GPIO7",  "ID_SDA", "ID_SCL"};
};

struct ConnectionSetting {
    ConnectionKind Kind = ConnectionKind::PcPorts;
    ArduinoWiring Arduino;
    GpioWiring Gpio;
};
