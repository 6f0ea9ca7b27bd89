#include "pattern/PatternProgram.h"

#include "pattern/PatternFormat.h"
#include "platform/FileChoice.h"
#include "platform/Host.h"
#include "platform/Path.h"
#include "platform/FileIo.h"
#include "ports/ValueConverter.h"

bool ValueConverter::ParsePatternTable(Host& host, const std::string& text, std::vector<uint32_t>& nextSteps,
                                       std::vector<uint16_t>& values, std::vector<uint32_t>& times) const {
    switch (ParsePatternText(*this, text, nextSteps, values, times)) {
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
        host.MessageBoxWithoutOwner("Das gewählte Musterprogramm enthält ungültige Zeichen", "Fehler",
                                    MsgIcon::Error);
        return false;
    }
    if (!read) {
        host.MessageBoxWithoutOwner("Fehler beim Öffnen der Muster-Datei", "Fehler", MsgIcon::Error);
        return false;
    }

    // A run may go on while the messages below are open: its steps read the
    // tables bounds-checked, and Loaded turns false only after the message,
    // so a step under it does not take the pattern for never loaded.
    Cursor = 0;
    if (!converter.ParsePatternTable(host, text, NextSteps, Values, Times)) {
        host.MessageBoxWithoutOwner("Beim Laden des Musters ist ein Fehler aufgetreten", "Fehler", MsgIcon::Warning);
        Loaded = false;
        return false;
    }
    const PatternCheck check = CheckPatternTables(NextSteps);
    switch (check.kind) {
    case PatternCheck::Kind::Ok:
        break;
    case PatternCheck::Kind::TooFewRows:
        host.MessageBoxWithoutOwner("Das Musterprogramm muss mindestens zwei Zeilen enthalten", "Fehler",
                                    MsgIcon::Warning);
        Loaded = false;
        return false;
    case PatternCheck::Kind::NoJumpBack:
        host.MessageBoxWithoutOwner("Das Musterprogramm enthält am Programmschluss keinen Rücksprung", "Fehler",
                                    MsgIcon::Warning);
        Loaded = false;
        return false;
    case PatternCheck::Kind::StepBeyondEnd:
        host.MessageBoxWithoutOwner("Das Musterprogramm enthält in Zeile " + std::to_string(check.row + 1) +
                                        " den nächsten Schritt " + std::to_string(check.step) +
                                        "\n\nErlaubt sind die Schritte 0 bis " + std::to_string(check.rows),
                                    "Fehler", MsgIcon::Warning);
        Loaded = false;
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
    // A load in progress may have emptied or half filled the tables while a
    // run goes on under its messages: a row outside them is the zero row
    // (value 0, time 0, next step 0).
    const size_t r = size_t(uint32_t(Cursor));
    const bool inside = r < NextSteps.size() && r < Values.size() && r < Times.size();
    CurrentTime = inside ? Times[r] : 0;
    CurrentValue = inside ? Values[r] : 0;
    Cursor = inside ? int32_t(NextSteps[r]) : 0;
    return true;
}
