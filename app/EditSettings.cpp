// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CEinstellungen.h"
#include "app/CMainDialog.h"
#include "res/ResourceIds.h"

namespace {
// A space ends a token; every other character belongs to it. The reload
// that follows keeps only the digits.
void FillAddressCombo(Dialog& dlg, int id, const std::string& addresses) {
    dlg.ComboReset(id);
    std::string token;
    for (char c : addresses + ' ') {
        if (c != ' ') {
            token += c;
        } else if (!token.empty()) {
            dlg.ComboAdd(id, token);
            token.clear();
        }
    }
}
}  // namespace

void CMainDialog::EditSettings() {
    UpdateData(true);  // a refused field has shown its message; go on with what was read

    CEinstellungen settings(GetHost());
    static_cast<SettingsRecord&>(settings) = WorkingSettings();
    settings.GameportChosen = cycle_.InputsChosen;
    settings.OnPcPorts = connection_.OnPcPorts();
    settings.SimulatePorts = cycle_.SimulatePorts ? 1 : 0;
    settings.GameportAddress = connection_.Pc().GameportAddress;

    if (settings.DoModal(this) != IDOK) return;

    if (settings.SettingsSaved) {
        SettingsRecord working = WorkingSettings();
        working.DefaultPatternDuration = settings.DefaultPatternDuration;
        working.DefaultProtocolDuration = settings.DefaultProtocolDuration;
        working.DefaultProtocolCycleMs = settings.DefaultProtocolCycleMs;
        pattern_.TakeSettings(working);
        recording_.TakeSettings(working);
        settings_.PauseMs = settings.PauseMs;
        settings_.GameportLoopLimit = settings.GameportLoopLimit;
        ConfigureIoCycle();
        // only the selections; the criterion fields follow with the reload
        ComboSelect(IDC_PATTERN_CRITERION, settings.DefaultPatternCriterion);
        ComboSelect(IDC_PROTOCOL_CRITERION, settings.DefaultProtocolCriterion);
        FillAddressCombo(*this, IDC_LPT_ADDRESS, settings.LptAddresses);
        FillAddressCombo(*this, IDC_GAMEPORT_ADDRESS, settings.GameportAddresses);
    }
    UpdateData(false);
    // puts everything saved into force, icons and calibration included
    ResetProgram();
}
