// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One gameport measurement, shared by the I/O cycle and the calibration
// dialog; each caller reports failures in its own way.
#include <cstdint>

class Host;

enum class GameportResult { Ok, LoopLimit, CounterFailed };

struct GameportMeasurement {
    double times[4] = {0.0, 0.0, 0.0, 0.0};  // one-shot times X1, Y1, X2, Y2 in seconds
    uint8_t buttons = 0xF0;                  // high nibble as read before the trigger (0 = closed)
};

// Triggers the one-shots at address and times them with the host's counter.
// With simulate, no port is touched and every axis counts as ended at once.
GameportResult MeasureGameport(Host& host, uint16_t address, uint32_t loopLimit, bool simulate,
                               GameportMeasurement& out);

extern const char* const kGameportErrorText;
extern const char* const kCounterErrorText;
