#include "pattern/PatternProgram.h"

#include <utility>

#include "pattern/PatternFormat.h"
#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "platform/Host.h"
#include "platform/Path.h"
#include "ports/ValueConverter.h"

bool PatternProgram::ParsePatternTable(Host& host, const ValueConverter& converter, const std::string& text) {
    const PatternParse result = ParsePatternText(converter, text, NextSteps, Values, Times);
    if (result == PatternParse::Ok) return true;
    host.MessageBoxWithoutOwner(PatternParseMessage(result), "Fehler",
                                result == PatternParse::InvalidData ? MsgIcon::Error : MsgIcon::Warning);
    return false;
}

bool PatternProgram::LoadPattern(Host& host, Dialog* owner, const ValueConverter& converter, std::string& statusText) {
    const FileDialogRequest req = OpenFileRequest(host, "TXT Tabellen (*.txt)|*.txt||", "txt");
    host.MessageBoxWithoutOwner(
        "Es können nur Musterprogramme in Form von TXT Tabellen verarbeitet werden\n\nSiehe Beispiel: 4BitZähler.txt",
        "Hinweis", MsgIcon::Information);
    const auto chosen = ChooseFileWithExtension(host, owner, req, "TXT");
    if (!chosen) return false;
    statusText = " " + PathFileName(*chosen);
    return ReadPatternFile(host, converter, *chosen);
}

bool PatternProgram::ReadPatternFile(Host& host, const ValueConverter& converter, const std::string& path) {
    std::string text;
    bool invalidByte = false;
    const bool read = ReadRegularFile(path, [&](std::string_view piece) {
        for (const char c : piece)
            if (!IsPatternByte(static_cast<unsigned char>(c))) {
                invalidByte = true;
                return false;
            }
        text.append(piece);
        return true;
    });
    if (invalidByte) {
        // the earlier pattern stays as it was
        host.MessageBoxWithoutOwner(kPatternInvalidBytes, "Fehler", MsgIcon::Error);
        return false;
    }
    if (!read) {
        host.MessageBoxWithoutOwner(kPatternOpenError, "Fehler", MsgIcon::Error);
        return false;
    }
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
    // Parsed and checked aside: a run may go on while the messages below are
    // open, and its steps keep to the tables it runs on until the load is
    // decided, so no row of a refused file reaches the outputs. Loaded turns
    // false only after the messages, so a step under them does not take the
    // pattern for never loaded.
    PatternProgram parsed;
    bool ok = parsed.ParsePatternTable(host, converter, text);
    if (!ok) {
        host.MessageBoxWithoutOwner(kPatternLoadFailed, "Fehler", MsgIcon::Warning);
    } else if (const PatternCheck check = CheckPatternTables(parsed.NextSteps); check.kind != PatternCheck::Kind::Ok) {
        host.MessageBoxWithoutOwner(PatternCheckMessage(check), "Fehler", MsgIcon::Warning);
        ok = false;
    }
    NextSteps = std::move(parsed.NextSteps);
    Values = std::move(parsed.Values);
    Times = std::move(parsed.Times);
    Cursor = 0;
    Loaded = ok;
    if (ok) host.MessageBoxWithoutOwner(kPatternLoaded, "Hinweis", MsgIcon::Information);
    return ok;
}

bool PatternProgram::AdvancePatternStep(Host& host) {
    if (!Loaded) {
        host.MessageBoxWithoutOwner("Das Muster wurde nicht geladen", "Fehler", MsgIcon::Warning);
        return false;
    }
    // A loaded pattern's steps stay inside its tables; should one not, the
    // row outside them is the zero row (value 0, time 0, next step 0).
    const size_t r = size_t(uint32_t(Cursor));
    const bool inside = r < NextSteps.size() && r < Values.size() && r < Times.size();
    CurrentTime = inside ? Times[r] : 0;
    CurrentValue = inside ? Values[r] : 0;
    Cursor = inside ? int32_t(NextSteps[r]) : 0;
    return true;
}
