// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/Gameport.h"

#include "platform/Host.h"
#include "platform/PortIo.h"

const char* const kGameportErrorText =
    "Fehler beim Auswerten des Gameports\n\nÜberprüfe ob die Beschaltung der Achsen korrekt ist";
const char* const kCounterErrorText = "Der Hochgeschwindigkeitszähler wird nicht unterstützt";

GameportResult MeasureGameport(Host& host, uint16_t address, uint32_t loopLimit, bool simulate,
                               GameportMeasurement& out) {
    PortIo& io = host.Ports();
    if (!simulate) {
        const uint8_t b = io.ReadPort(address);
        out.buttons = uint8_t(b & 0xF0);
        io.WritePort(address, out.buttons);  // starts the four one-shots
    }
    uint8_t done = 0;
    uint32_t passes = 0;
    int64_t endCount[4] = {0, 0, 0, 0};
    const auto t0 = host.QueryCounter();
    if (!t0) return GameportResult::CounterFailed;

    // The time resolution is one pass: nothing but the port and the counter here.
    for (;;) {
        const uint8_t s = simulate ? uint8_t(0xFF) : uint8_t(~io.ReadPort(address));
        for (int k = 0; k < 4; ++k) {
            const uint8_t bit = uint8_t(1u << k);
            if ((s & bit) && !(done & bit)) {
                const auto now = host.QueryCounter();
                if (!now) return GameportResult::CounterFailed;
                endCount[k] = *now;
                done = uint8_t(done | bit);
            }
        }
        ++passes;
        if (passes >= loopLimit) return GameportResult::LoopLimit;
        if (done == 0x0F) break;
    }

    const auto f = host.QueryFrequency();
    if (!f || *f <= 0) return GameportResult::CounterFailed;
    for (int k = 0; k < 4; ++k) out.times[k] = double(endCount[k] - *t0) / double(*f);
    return GameportResult::Ok;
}
