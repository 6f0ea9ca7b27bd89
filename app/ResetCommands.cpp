// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "res/ResourceIds.h"

void CMainDialog::ApplyDefaults() {
    static_cast<SettingsRecord&>(*this) = SettingsRecord::Defaults();
    ComboSelect(IDC_PATTERN_CRITERION, 0);
    ComboSelect(IDC_PROTOCOL_CRITERION, 0);
    ApplyIconIndices();
    UpdateData(false);
}

// Loads the icons that the settings choose; false for an index outside its table.
bool CMainDialog::ApplyIconIndices() {
    if (IconRegister1 >= kIconSetCount) return false;
    A1IconOff = kIconSets[IconRegister1].off;
    A1IconOn = kIconSets[IconRegister1].on;
    if (IconRegister3 >= kIconSetCount) return false;
    A3IconOff = kIconSets[IconRegister3].off;
    A3IconOn = kIconSets[IconRegister3].on;
    if (IconGameport >= kIconSetCount) return false;
    E1IconOff = kIconSets[IconGameport].off;
    E1IconOn = kIconSets[IconGameport].on;
    if (MainIcon >= kMainIconCount) return false;
    MainWindowIcon = kMainIcons[MainIcon].icon;
    return true;
}

void CMainDialog::ResetProgram() {
    if (ProtocolLoaded) return;  // the viewer holds the program
    ForgetOutputs();
    KillRunningTimers();
    CloseProtocolFile();
    ResetState(false);
}

void CMainDialog::ApplyDefaultSettings() {
    ForgetOutputs();
    KillRunningTimers();
    CloseProtocolFile();
    ResetState(true);
}
