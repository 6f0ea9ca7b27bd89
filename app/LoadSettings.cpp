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
        case 1: DefaultPatternDuration = v.DefaultPatternDuration; break;
        case 2:
            DefaultPatternCriterion = v.DefaultPatternCriterion;
            if (read.recordsPassed >= 2) ComboSelect(IDC_PATTERN_CRITERION, DefaultPatternCriterion);
            break;
        case 3: DefaultProtocolDuration = v.DefaultProtocolDuration; break;
        case 4:
            DefaultProtocolCriterion = v.DefaultProtocolCriterion;
            if (read.recordsPassed >= 4) ComboSelect(IDC_PROTOCOL_CRITERION, DefaultProtocolCriterion);
            break;
        case 5: DefaultProtocolCycleMs = v.DefaultProtocolCycleMs; break;
        case 6:
        case 7: break;  // the texts wait until the whole file has passed
        case 8: PauseMs = v.PauseMs; break;
        case 9: GameportLoopLimit = v.GameportLoopLimit; break;
        case 10:
        case 11:
        case 12:
        case 13: GameportCalibration[record - 10] = v.GameportCalibration[record - 10]; break;
        case 14: IconRegister1 = v.IconRegister1; break;
        case 15: IconRegister3 = v.IconRegister3; break;
        case 16: IconGameport = v.IconGameport; break;
        case 17: MainIcon = v.MainIcon; break;
        default: break;
        }
    }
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
    fillList(IDC_LPT_ADDRESS, LptAddresses, load.LptItems);
    fillList(IDC_GAMEPORT_ADDRESS, GameportAddresses, load.GameportItems);

    if (!ApplyIconIndices()) {
        ShowSettingsLoadFailure(GetHost(), this, load.Failure);
        return false;
    }
    UpdateData(false);
    return true;
}
