#include <fstream>
#include <string>

#include "pattern/PatternForm.h"

#include "pattern/PatternFormTemplate.h"
#include "platform/Host.h"

bool WritePatternForm(Host& host, const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(reinterpret_cast<const char*>(PatternFormTemplate), std::streamsize(PatternFormTemplateSize));
        file.close();
    }
    // A form cut short (disk full) must not be opened as if it were whole.
    if (!file) {
        host.MessageBoxWithoutOwner("Fehler beim Erstellen der Datei", "Fehler", MsgIcon::Error);
        return false;
    }
    return true;
}
