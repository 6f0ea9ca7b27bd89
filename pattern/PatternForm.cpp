// "M&uster erstellen": a new, empty pattern form written from the template,
// or an existing one picked by the user; either is opened in the spreadsheet
// program.
#include <fstream>
#include <string>
#include <string_view>

#include "app/CMainDialog.h"
#include "pattern/PatternFormTemplate.h"
#include "platform/Host.h"

namespace {

constexpr const char* kFormFilter = "Excel Dateien (*.xls)|*.xls||";

// The point that starts the extension. Only the file name counts: a point in
// a folder name ("/home/u/v1.2/form") is no extension.
std::string::size_type ExtensionPoint(const std::string& path) {
    const auto point = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (point == std::string::npos || (slash != std::string::npos && point < slash)) return std::string::npos;
    return point;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Whether the spreadsheet program starts is not our concern: nothing is reported.
void OpenInSpreadsheet(Host& host, const std::string& path) {
    std::string reason;
    host.OpenDocument(path, reason);
}

}  // namespace

bool ValueConverter::WritePatternForm(Host& host, const std::string& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(reinterpret_cast<const char*>(PatternFormTemplate), std::streamsize(PatternFormTemplateSize));
        file.close();
    }
    // A form cut short (disk full) must not be opened as if it were whole.
    if (!file) {
        host.MessageBox(nullptr, "Fehler beim Erstellen der Datei", "Fehler", MsgIcon::Error);
        return false;
    }
    return true;
}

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
        std::string path = *chosen;
        if (const auto point = ExtensionPoint(path); point != std::string::npos) path.erase(point);
        path += ".xls";
        if (Converter.WritePatternForm(host, path)) OpenInSpreadsheet(host, path);
        return;
    }

    MessageBox("Wähle das zu öffnende Musterformular", "Hinweis", MsgIcon::Information);
    request.open = true;
    request.fileMustExist = true;
    for (;;) {
        const auto chosen = host.FileDialog(this, request);
        if (!chosen) return;
        const auto point = ExtensionPoint(*chosen);
        const std::string_view extension =
            point == std::string::npos ? std::string_view() : std::string_view(*chosen).substr(point + 1);
        if (EqualsIgnoringCase(extension, "XLS")) {
            OpenInSpreadsheet(host, *chosen);
            return;
        }
        // another extension: the dialog again, without a word
    }
}
