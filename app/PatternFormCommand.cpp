// "M&uster erstellen": a new, empty pattern form written from the template,
// or an existing one picked by the user; either is opened in the spreadsheet
// program.
#include <string>

#include "app/CMainDialog.h"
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

void CMainDialog::CreatePatternForm() {
    Host& host = GetHost();
    FileDialogRequest request;
    request.defaultExt = "XLS";
    request.filter = kFormFilter;
    request.initialFolder = host.ExecutableFolder();
    request.hideReadOnly = true;

    if (MessageBox("Soll ein neuer Formular erstellt werden?", "Frage", MsgIcon::Question, MsgButtons::YesNo) ==
        IDYES) {
        request.open = false;
        const auto chosen = host.FileDialog(this, request);
        if (!chosen) return;
        // Whatever the user typed, the form is an .xls file.
        const std::string path = PathWithoutExtension(*chosen) + ".xls";
        if (Converter.WritePatternForm(host, path)) OpenInSpreadsheet(host, path);
        return;
    }

    MessageBox("Wähle das zu öffnende Musterformular", "Hinweis", MsgIcon::Information);
    request.open = true;
    request.fileMustExist = true;
    if (const auto chosen = ChooseFileWithExtension(host, this, request, "XLS")) OpenInSpreadsheet(host, *chosen);
}
