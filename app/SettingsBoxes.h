// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The boxes of Settings.dat: the settings layer says what failed, the
// windows and the commands show it here.
#include "settings/SettingsFile.h"

class Dialog;
class Host;

// Saves the record; a failure is shown in front of owner (null: a box of its
// own) and gives false.
bool SaveSettingsShown(Host& host, Dialog* owner, const SettingsRecord& record);
// The box of a failed load, in front of owner; nothing for None.
void ShowSettingsLoadFailure(Host& host, Dialog* owner, SettingsLoadFailure failure);
// The whole record for a caller without the main window; a failure has shown
// its box and leaves record as it was.
bool LoadSettingsRecordShown(Host& host, Dialog* owner, SettingsRecord& record);
