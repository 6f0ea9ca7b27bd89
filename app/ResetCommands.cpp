// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "res/ResourceIds.h"

void CMainDialog::ApplyDefaults() {
    settings_ = SettingsRecord::Defaults();
    GiveSettingsToPanels();
    ComboSelect(IDC_PATTERN_CRITERION, 0);
    ComboSelect(IDC_PROTOCOL_CRITERION, 0);
    ApplyIconIndices();
    UpdateData(false);
}

void CMainDialog::GiveSettingsToPanels() {
    pattern_.TakeSettings(settings_);
    recording_.TakeSettings(settings_);
}

SettingsRecord CMainDialog::WorkingSettings() const {
    SettingsRecord working = settings_;
    pattern_.GiveSettings(working);
    recording_.GiveSettings(working);
    return working;
}

// Loads the icons that the settings choose; false for an index outside its table.
bool CMainDialog::ApplyIconIndices() {
    if (!registers_.ApplyIcons(settings_)) return false;
    if (settings_.MainIcon >= kMainIconCount) return false;
    mainWindowIcon_ = kMainIcons[settings_.MainIcon].icon;
    return true;
}

void CMainDialog::ResetProgram() {
    if (viewer_.Loaded()) return;  // the viewer holds the program
    connection_.ForgetOutputs();
    KillRunningTimers();
    recording_.CloseFile();
    ResetState(false);
}

void CMainDialog::ApplyDefaultSettings() {
    connection_.ForgetOutputs();
    KillRunningTimers();
    recording_.CloseFile();
    ResetState(true);
}
