#include "pattern/PatternProgram.h"

#include <fstream>
#include <iterator>

#include "pattern/PatternFormat.h"
#include "platform/FileChoice.h"
#include "platform/Host.h"
#include "platform/Path.h"
#include "ports/ValueConverter.h"

bool PatternProgram::ParsePatternTable(Host& host, const ValueConverter& converter, const std::string& text) {
    switch (ParsePatternText(converter, text, NextSteps, Values, Times)) {
    case PatternParse::Ok:
        return true;
    case PatternParse::InvalidData:
        host.MessageBoxWithoutOwner("Die Musterprogramm Datei enthält ungültige Daten", "Fehler", MsgIcon::Error);
        return false;
    case PatternParse::MissingValue:
        host.MessageBoxWithoutOwner("Es fehlt mindestens ein Wert", "Fehler", MsgIcon::Warning);
        return false;
    }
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
        host.MessageBoxWithoutOwner("Fehler beim Öffnen der Muster-Datei", "Fehler", MsgIcon::Error);
        return false;
    }
    std::string text;
    for (std::istreambuf_iterator<char> it(file), end; it != end; ++it) {
        if (!IsPatternByte(static_cast<unsigned char>(*it))) {
            // the earlier pattern stays as it was
            host.MessageBoxWithoutOwner("Das gewählte Musterprogramm enthält ungültige Zeichen", "Fehler",
                                        MsgIcon::Error);
            return false;
        }
        text += *it;
    }
    file.close();

    Cursor = 0;
    if (!ParsePatternTable(host, converter, text)) {
        Loaded = false;
        host.MessageBoxWithoutOwner("Beim Laden des Musters ist ein Fehler aufgetreten", "Fehler", MsgIcon::Warning);
        return false;
    }
    const PatternCheck check = CheckPatternTables(NextSteps);
    switch (check.kind) {
    case PatternCheck::Kind::Ok:
        break;
    case PatternCheck::Kind::TooFewRows:
        Loaded = false;
        host.MessageBoxWithoutOwner("Das Musterprogramm muss mindestens zwei Zeilen enthalten", "Fehler",
                                    MsgIcon::Warning);
        return false;
    case PatternCheck::Kind::NoJumpBack:
        Loaded = false;
        host.MessageBoxWithoutOwner("Das Musterprogramm enthält am Programmschluss keinen Rücksprung", "Fehler",
                                    MsgIcon::Warning);
        return false;
    case PatternCheck::Kind::StepBeyondEnd:
        Loaded = false;
        host.MessageBoxWithoutOwner("Das Musterprogramm enthält in Zeile " + std::to_string(check.row + 1) +
                                        " den nächsten Schritt " + std::to_string(check.step) +
                                        "\n\nErlaubt sind die Schritte 0 bis " + std::to_string(check.rows),
                                    "Fehler", MsgIcon::Warning);
        return false;
    }
    Loaded = true;
    host.MessageBoxWithoutOwner("Das Muster wurde erfolgreich geladen", "Hinweis", MsgIcon::Information);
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
