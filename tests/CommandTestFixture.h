// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line without a window: a loop-back circuit on the test host's
// parallel port and gameport, and the settings file the command reads.
#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

#include "settings/SettingsFile.h"
#include "tests/Fixture.h"

class CommandTest : public MainDialogTest {
protected:
    static constexpr uint16_t kLpt = 888, kGameport = 513;
    using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

    CommandTest() {
        settings.PauseMs = 3;
        settings.GameportLoopLimit = 100000;
        host.bus.gameport.address = kGameport;
        host.bus.circuit.lptAddress = kLpt;
        host.bus.circuit.answer = [](uint8_t data, uint8_t) { return data; };
    }
    // Writes the settings file and forgets the port log and the sleeps, so
    // that what follows is the command's alone.
    void PrepareRun() {
        EXPECT_TRUE(SaveSettings(host, settings).Ok());
        host.bus.ClearLog();
        host.sleeps.clear();
    }
    // The data and control register bytes, in order.
    Writes LptWrites() const {
        Writes w;
        for (const auto& a : host.bus.Writes())
            if (a.port == kLpt || a.port == kLpt + 2) w.emplace_back(a.port, a.value);
        return w;
    }

    SettingsRecord settings = SettingsRecord::Defaults();
    std::ostringstream err;
};
