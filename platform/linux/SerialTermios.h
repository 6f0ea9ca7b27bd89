// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial line through termios: /dev/ttyACM*, /dev/ttyUSB*, or a
// pseudo-terminal a simulator offers.
#include <memory>
#include <string>

#include "platform/SerialLine.h"

// Opens path raw at 57600 baud 8N1, exclusively (TIOCEXCL and flock, as other
// serial programs do). Nothing and a German reason when it cannot.
std::unique_ptr<SerialLine> OpenTermiosSerialLine(const std::string& path, std::string& reason);
