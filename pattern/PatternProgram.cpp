// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern/PatternProgram.h"

#include <utility>

#include "pattern/PatternFormat.h"
#include "platform/FileIo.h"

PatternMessage PatternProgram::LoadHint() {
    return {
        "Es können nur Musterprogramme in Form von TXT Tabellen verarbeitet werden\n\nSiehe Beispiel: 4BitZähler.txt",
        "Hinweis", MsgIcon::Information};
}

PatternLoad PatternProgram::ReadFile(const ValueConverter& converter, const std::string& path) {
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
    PatternLoad refused;
    if (invalidByte) {
        refused.Refusals.push_back({kPatternInvalidBytes, "Fehler", MsgIcon::Error});
        return refused;
    }
    if (!read) {
        refused.Refusals.push_back({kPatternOpenError, "Fehler", MsgIcon::Error});
        return refused;
    }
    return ParseAndCheck(converter, text);
}

PatternLoad PatternProgram::FromText(const ValueConverter& converter, const std::string& text) {
    for (char c : text)
        if (!IsPatternByte(static_cast<unsigned char>(c))) {
            PatternLoad refused;
            refused.Refusals.push_back({kPatternInvalidBytes, "Fehler", MsgIcon::Error});
            return refused;
        }
    return ParseAndCheck(converter, text);
}

PatternLoad PatternProgram::ParseAndCheck(const ValueConverter& converter, const std::string& text) {
    PatternLoad load;
    load.TakesTables = true;
    const PatternParse parse = ParsePatternText(converter, text, load.NextSteps, load.Values, load.Times);
    if (parse != PatternParse::Ok) {
        load.Refusals.push_back({PatternParseMessage(parse), "Fehler",
                                 parse == PatternParse::InvalidData ? MsgIcon::Error : MsgIcon::Warning});
        load.Refusals.push_back({kPatternLoadFailed, "Fehler", MsgIcon::Warning});
    } else if (const PatternCheck check = CheckPatternTables(load.NextSteps); check.kind != PatternCheck::Kind::Ok) {
        load.Refusals.push_back({PatternCheckMessage(check), "Fehler", MsgIcon::Warning});
    } else {
        load.Ok = true;
    }
    return load;
}

std::optional<PatternMessage> PatternProgram::Take(PatternLoad&& load) {
    if (!load.TakesTables) return std::nullopt;
    NextSteps = std::move(load.NextSteps);
    Values = std::move(load.Values);
    Times = std::move(load.Times);
    Cursor = 0;
    Loaded = load.Ok;
    if (!Loaded) return std::nullopt;
    return PatternMessage{kPatternLoaded, "Hinweis", MsgIcon::Information};
}

std::optional<PatternMessage> PatternProgram::AdvancePatternStep() {
    if (!Loaded) return PatternMessage{"Das Muster wurde nicht geladen", "Fehler", MsgIcon::Warning};
    // A loaded pattern's steps stay inside its tables; should one not, the
    // row outside them is the zero row (value 0, time 0, next step 0).
    const size_t r = size_t(uint32_t(Cursor));
    const bool inside = r < NextSteps.size() && r < Values.size() && r < Times.size();
    CurrentTime = inside ? Times[r] : 0;
    CurrentValue = inside ? Values[r] : 0;
    Cursor = inside ? int32_t(NextSteps[r]) : 0;
    return std::nullopt;
}
