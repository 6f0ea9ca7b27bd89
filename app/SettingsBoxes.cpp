// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsBoxes.h"

#include "platform/Host.h"

bool SaveSettingsShown(Host& host, Dialog* owner, const SettingsRecord& record) {
    const SaveResult saved = SaveSettings(host, record);
    if (!saved.Ok()) host.MessageBox(owner, saved.Problem, "Fehler", MsgIcon::Error);
    return saved.Ok();
}

void ShowSettingsLoadFailure(Host& host, Dialog* owner, SettingsLoadFailure failure) {
    if (failure == SettingsLoadFailure::None) return;
    const SettingsLoadNote note = SettingsLoadFailureNote(failure);
    host.MessageBox(owner, note.Text, "Fehler", note.Error ? MsgIcon::Error : MsgIcon::Warning);
}

bool LoadSettingsRecordShown(Host& host, Dialog* owner, SettingsRecord& record) {
    const SettingsLoadFailure failure = LoadSettingsRecord(host, record);
    ShowSettingsLoadFailure(host, owner, failure);
    return failure == SettingsLoadFailure::None;
}
