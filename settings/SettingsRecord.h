// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seventeen persistent values, in file order.
#include <cstdint>
#include <string>

#include "res/IconTables.h"  // the icon choices the four icon fields index

struct SettingsRecord {
    int32_t DefaultPatternDuration = 0;
    int32_t DefaultPatternCriterion = 0;
    int32_t DefaultProtocolDuration = 0;
    int32_t DefaultProtocolCriterion = 0;
    int32_t DefaultProtocolCycleMs = 0;
    std::string GameportAddresses;
    std::string LptAddresses;
    uint32_t PauseMs = 0;
    uint32_t GameportLoopLimit = 0;
    double GameportCalibration[4] = {0.0, 0.0, 0.0, 0.0};  // X1, Y1, X2, Y2 in seconds
    uint16_t IconRegister1 = 0;
    uint16_t IconRegister3 = 0;
    uint16_t IconGameport = 0;
    uint16_t MainIcon = 0;

    static SettingsRecord Defaults();
};

class PcPorts;

// The values of the PC ports' gameport (loop limit and calibration). The
// I/O cycle reads the pause from the record itself.
void ApplySettingsToPcPorts(const SettingsRecord& settings, PcPorts& pc);
