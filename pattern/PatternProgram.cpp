#include "pattern/PatternProgram.h"

#include <fstream>
#include <iterator>

#include "pattern/PatternFormat.h"
#include "platform/FileChoice.h"
#include "platform/Host.h"
#include "platform/Path.h"
#include "ports/ValueConverter.h"

bool ValueConverter::ParsePatternTable(Host& host, const std::string& text, std::vector<uint32_t>& nextSteps,
                                       std::vector<uint16_t>& values, std::vector<uint32_t>& times) const {
    const PatternParse result = ParsePatternText(*this, text, nextSteps, values, times);
    if (result == PatternParse::Ok) return true;
    host.MessageBoxWithoutOwner(PatternParseMessage(result), "Fehler",
                                result == PatternParse::InvalidData ? MsgIcon::Error : MsgIcon::Warning);
    return false;
}

bool PatternProgram::LoadPattern(Host& host, Dialog* owner, const ValueConverter& converter,
                                 std::string& statusText) {
    FileDialogRequest req;
    req.open = true;
    req.defaultExt = "txt";
    req.filter = "TXT Tabellen (*.txt)|*.txt||";
    req.initialFolder = host.ExecutableFolder();
    req.fileMustExist = true;
    req.hideReadOnly = true;

    host.MessageBoxWithoutOwner(
        "Es können nur Musterprogramme in Form von TXT Tabellen verarbeitet werden\n\nSiehe Beispiel: 4BitZähler.txt",
        "Hinweis", MsgIcon::Information);
    const auto chosen = ChooseFileWithExtension(host, owner, req, "TXT");
    if (!chosen) return false;
    statusText = " " + PathFileName(*chosen);
    return ReadPatternFile(host, converter, *chosen);
}

bool PatternProgram::ReadPatternFile(Host& host, const ValueConverter& converter, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        host.MessageBoxWithoutOwner(kPatternOpenError, "Fehler", MsgIcon::Error);
        return false;
    }
    std::string text;
    for (std::istreambuf_iterator<char> it(file), end; it != end; ++it) {
        if (!IsPatternByte(static_cast<unsigned char>(*it))) {
            // the earlier pattern stays as it was
            host.MessageBoxWithoutOwner(kPatternInvalidBytes, "Fehler", MsgIcon::Error);
            return false;
        }
        text += *it;
    }
    file.close();
    return TakePatternText(host, converter, text);
}

bool PatternProgram::LoadPatternText(Host& host, const ValueConverter& converter, const std::string& text) {
    for (char c : text)
        if (!IsPatternByte(static_cast<unsigned char>(c))) {
            host.MessageBoxWithoutOwner(kPatternInvalidBytes, "Fehler", MsgIcon::Error);
            return false;
        }
    return TakePatternText(host, converter, text);
}

bool PatternProgram::TakePatternText(Host& host, const ValueConverter& converter, const std::string& text) {
    Cursor = 0;
    if (!converter.ParsePatternTable(host, text, NextSteps, Values, Times)) {
        Loaded = false;
        host.MessageBoxWithoutOwner(kPatternLoadFailed, "Fehler", MsgIcon::Warning);
        return false;
    }
    const PatternCheck check = CheckPatternTables(NextSteps);
    if (check.kind != PatternCheck::Kind::Ok) {
        Loaded = false;
        host.MessageBoxWithoutOwner(PatternCheckMessage(check), "Fehler", MsgIcon::Warning);
        return false;
    }
    Loaded = true;
    host.MessageBoxWithoutOwner(kPatternLoaded, "Hinweis", MsgIcon::Information);
    return true;
}

bool PatternProgram::AdvancePatternStep(Host& host) {
    if (!Loaded) {
        host.MessageBoxWithoutOwner("Das Muster wurde nicht geladen", "Fehler", MsgIcon::Warning);
        return false;
    }
    // A load checked every next step against the row count, so the cursor
    // stays inside the tables.
    const size_t r = size_t(Cursor);
    CurrentTime = Times[r];
    CurrentValue = Values[r];
    Cursor = int32_t(NextSteps[r]);
    return true;
}
