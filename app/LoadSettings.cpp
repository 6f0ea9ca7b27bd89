// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "app/SettingsBoxes.h"
#include "res/ResourceIds.h"

// The numeric fields take the file's values as far as they were read; the
// criterion boxes follow once their record has passed its check, the lists
// once the whole file has.
bool CMainDialog::LoadSettings() {
    const SettingsLoad load = LoadSettingsFile(GetHost());
    const SettingsReadResult& read = load.Read;
    const SettingsRecord& v = read.values;
    for (int record = 1; record <= read.valuesRead; ++record) {
        switch (record) {
        case 1: settings_.DefaultPatternDuration = v.DefaultPatternDuration; break;
        case 2:
            settings_.DefaultPatternCriterion = v.DefaultPatternCriterion;
            if (read.recordsPassed >= 2) ComboSelect(IDC_PATTERN_CRITERION, settings_.DefaultPatternCriterion);
            break;
        case 3: settings_.DefaultProtocolDuration = v.DefaultProtocolDuration; break;
        case 4:
            settings_.DefaultProtocolCriterion = v.DefaultProtocolCriterion;
            if (read.recordsPassed >= 4) ComboSelect(IDC_PROTOCOL_CRITERION, settings_.DefaultProtocolCriterion);
            break;
        case 5: settings_.DefaultProtocolCycleMs = v.DefaultProtocolCycleMs; break;
        case 6:
        case 7: break;  // the texts wait until the whole file has passed
        case 8: settings_.PauseMs = v.PauseMs; break;
        case 9: settings_.GameportLoopLimit = v.GameportLoopLimit; break;
        case 10:
        case 11:
        case 12:
        case 13: settings_.GameportCalibration[record - 10] = v.GameportCalibration[record - 10]; break;
        case 14: settings_.IconRegister1 = v.IconRegister1; break;
        case 15: settings_.IconRegister3 = v.IconRegister3; break;
        case 16: settings_.IconGameport = v.IconGameport; break;
        case 17: settings_.MainIcon = v.MainIcon; break;
        default: break;
        }
    }
    GiveSettingsToPanels();
    switch (load.Failure) {
    case SettingsLoadFailure::None:
    case SettingsLoadFailure::IconRegister1:
    case SettingsLoadFailure::IconRegister3:
    case SettingsLoadFailure::IconGameport:
    case SettingsLoadFailure::MainIcon: break;
    default: ShowSettingsLoadFailure(GetHost(), this, load.Failure); return false;
    }

    auto fillList = [this](int combo, std::string& field, const std::vector<std::string>& items) {
        ComboReset(combo);
        for (const std::string& item : items) ComboAdd(combo, item);
        field = AddressListText(items);
    };
    fillList(IDC_LPT_ADDRESS, settings_.LptAddresses, load.LptItems);
    fillList(IDC_GAMEPORT_ADDRESS, settings_.GameportAddresses, load.GameportItems);

    if (!ApplyIconIndices()) {
        ShowSettingsLoadFailure(GetHost(), this, load.Failure);
        return false;
    }
    UpdateData(false);
    return true;
}
