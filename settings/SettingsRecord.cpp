// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsRecord.h"

#include <algorithm>
#include <iterator>

#include "ports/PcPorts.h"
#include "res/ResourceIds.h"

SettingsRecord SettingsRecord::Defaults() {
    SettingsRecord r;
    r.DefaultPatternDuration = 500;
    r.DefaultPatternCriterion = 0;
    r.DefaultProtocolDuration = 10;
    r.DefaultProtocolCriterion = 0;
    r.DefaultProtocolCycleMs = 100;
    r.GameportAddresses = "513 544 ";
    r.LptAddresses = "632 888 908 956 ";
    r.PauseMs = 1;
    r.GameportLoopLimit = 10000000;
    for (double& c : r.GameportCalibration) c = 0.00075;
    r.IconRegister1 = 0;
    r.IconRegister3 = 1;
    r.IconGameport = 2;
    r.MainIcon = 0;
    return r;
}

void ApplySettingsToPcPorts(const SettingsRecord& settings, PcPorts& pc) {
    pc.GameportLoopLimit = settings.GameportLoopLimit;
    std::copy(std::begin(settings.GameportCalibration), std::end(settings.GameportCalibration),
              std::begin(pc.GameportCalibration));
}
