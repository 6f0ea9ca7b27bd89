// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "platform/Path.h"
#include "res/ResourceIds.h"

std::string CMainDialog::MakeProtocolFileName() { return ::MakeProtocolFileName(GetHost().Now()); }

void CMainDialog::SaveProtocolList() {
    const std::vector<int> selected = ListSelection(IDC_PROTOCOL_LIST);
    if (selected.empty()) return;
    WriteProtocolFile(GetHost().WorkingFolder() + MakeProtocolFileName(), selected);
}

void CMainDialog::SaveProtocolListAs() {
    if (ListSelection(IDC_PROTOCOL_LIST).empty()) return;
    std::string chosen;
    if (!ChooseProtocolFile(chosen)) return;
    const std::string path = PathFolder(chosen) + PathFileTitle(chosen) + "_" + MakeProtocolFileName();
    WriteProtocolFile(path, ListSelection(IDC_PROTOCOL_LIST));
}

// The previous list lines stay the reference for the next one: an unchanged
// output adds nothing after a clear either.
void CMainDialog::ClearProtocolList() { ResetProtocolList(); }

void CMainDialog::WriteProtocolFile(const std::string& path, const std::vector<int>& indices) {
    std::vector<std::string> texts;
    texts.reserve(indices.size());
    for (int i : indices) texts.push_back(ProtocolLineText(ProtocolListLine(i)));
    const std::vector<std::string_view> lines(texts.begin(), texts.end());
    if (!::WriteProtocolFile(path, lines)) {
        MessageBox("Fehler beim Erstellen der Protokoll-Datei", "Fehler", MsgIcon::Error);
        return;
    }
    MessageBox("Die Daten wurden erfolgreich gespeichert", "Hinweis", MsgIcon::Information);
}
