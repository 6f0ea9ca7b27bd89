// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "pattern/PatternForm.h"

#include "pattern/PatternFormTemplate.h"
#include "platform/FileIo.h"

SaveResult WritePatternForm(const std::string& path) {
    const std::string_view form(reinterpret_cast<const char*>(PatternFormTemplate), PatternFormTemplateSize);
    // A form cut short (disk full) must not be opened as if it were whole.
    if (!WriteFileWhole(path, [form](const FilePut& put) { return put(form); }))
        return SaveResult::Fail("Fehler beim Erstellen der Datei");
    return {};
}
