// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "pattern/PatternForm.h"

#include "pattern/PatternFormTemplate.h"
#include "platform/FileIo.h"
#include "platform/Host.h"

bool WritePatternForm(Host& host, const std::string& path) {
    const std::string_view form(reinterpret_cast<const char*>(PatternFormTemplate), PatternFormTemplateSize);
    // A form cut short (disk full) must not be opened as if it were whole.
    if (!WriteFileWhole(path, [form](const FilePut& put) { return put(form); })) {
        host.MessageBoxWithoutOwner("Fehler beim Erstellen der Datei", "Fehler", MsgIcon::Error);
        return false;
    }
    return true;
}
