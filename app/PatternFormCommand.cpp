// SPDX-License-Identifier: GPL-3.0-or-later
// "M&uster erstellen": a new, empty pattern form written from the template,
// or an existing one picked by the user; either is opened in the spreadsheet
// program.
#include <string>

#include "app/PatternPanel.h"
#include "pattern/PatternForm.h"
#include "platform/Dialog.h"
#include "platform/FileChoice.h"
#include "platform/Host.h"
#include "platform/Path.h"

namespace {

constexpr const char* kFormFilter = "Excel Dateien (*.xls)|*.xls||";

// Whether the spreadsheet program starts is not our concern: nothing is reported.
void OpenInSpreadsheet(Host& host, const std::string& path) {
    std::string reason;
    host.OpenDocument(path, reason);
}

}  // namespace

void PatternPanel::CreateForm() {
    Host& host = window_.GetHost();
    if (window_.MessageBox("Soll ein neuer Formular erstellt werden?", "Frage", MsgIcon::Question, MsgButtons::YesNo) ==
        IDYES) {
        const auto chosen = host.FileDialog(&window_, SaveFileRequest(host, kFormFilter, "XLS"));
        if (!chosen) return;
        // Whatever the user typed, the form is an .xls file.
        const std::string path = PathWithoutExtension(*chosen) + ".xls";
        if (const SaveResult written = WritePatternForm(path); !written.Ok())
            host.MessageBoxWithoutOwner(written.Problem, "Fehler", MsgIcon::Error);  // as before: no owner window
        else
            OpenInSpreadsheet(host, path);
        return;
    }

    window_.MessageBox("Wähle das zu öffnende Musterformular", "Hinweis", MsgIcon::Information);
    if (const auto chosen = ChooseFileWithExtension(host, &window_, OpenFileRequest(host, kFormFilter, "XLS"), "XLS"))
        OpenInSpreadsheet(host, *chosen);
}
