// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pattern table files: the bytes they may hold, the position-based parse of
// the three columns and the checks a parsed pattern must pass. No messages
// here; PatternProgram and ValueConverter turn the results into boxes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ValueConverter;

// Digits, 0x00..0x22 and 0x80..0xFF. Letters and punctuation are refused.
bool IsPatternByte(unsigned char byte);

enum class PatternParse {
    Ok,            // every row complete; the three tables have the same size
    InvalidData,   // digit beyond the position limit, or the text ends inside field 1 or 2
    MissingValue,  // the count of numbers is not a multiple of 3
};

// The three columns of a row, in file order.
constexpr int kPatternFieldCount = 3;

// Where a parse met each field, so a problem can be shown at its row and
// column: the field's digits are the bytes [Start, End) of the text (none
// when Start == End).
struct PatternFieldSpan {
    size_t Start = 0, End = 0;
};
struct PatternParseDetail {
    // InvalidData: the field of the offending digit. MissingValue: the first
    // field without digits. Rows count from 0 in file order.
    size_t Row = 0;
    int Field = 0;
    // Every row the parse began, with the fields it scanned.
    std::vector<std::array<PatternFieldSpan, kPatternFieldCount>> Rows;
};

// Fills the three columns from a whole file's text. The tables are emptied
// first. On InvalidData each table holds a single 0; on MissingValue they keep
// what was stored. On Ok each table holds one zero entry past the last row.
// detail, when given, learns where each field was and where a problem lies.
PatternParse ParsePatternText(const ValueConverter& converter, std::string_view text, std::vector<uint32_t>& nextSteps,
                              std::vector<uint16_t>& values, std::vector<uint32_t>& times,
                              PatternParseDetail* detail = nullptr);

struct PatternCheck {
    enum class Kind { Ok, TooFewRows, NoJumpBack, StepBeyondEnd } kind = Kind::Ok;
    size_t row = 0;     // StepBeyondEnd: the row (0 = first line of the file)
    uint32_t step = 0;  // StepBeyondEnd: its next step
    size_t rows = 0;    // rows of the pattern, without the zero entry
};

// The checks after a successful parse, in the order the load makes them.
PatternCheck CheckPatternTables(const std::vector<uint32_t>& nextSteps);
// Every row whose next step lies beyond the zero entry, in row order.
std::vector<size_t> RowsWithStepBeyondEnd(const std::vector<uint32_t>& nextSteps);

// The load's texts, byte for byte; the pattern editor shows them at a cell.
inline constexpr char kPatternOpenError[] = "Fehler beim Öffnen der Muster-Datei";
inline constexpr char kPatternInvalidBytes[] = "Das gewählte Musterprogramm enthält ungültige Zeichen";
inline constexpr char kPatternInvalidData[] = "Die Musterprogramm Datei enthält ungültige Daten";
inline constexpr char kPatternMissingValue[] = "Es fehlt mindestens ein Wert";
inline constexpr char kPatternLoadFailed[] = "Beim Laden des Musters ist ein Fehler aufgetreten";
inline constexpr char kPatternLoaded[] = "Das Muster wurde erfolgreich geladen";
// The message of a failed parse (empty for Ok).
std::string PatternParseMessage(PatternParse result);
// The message of a failed check (empty for Ok).
std::string PatternCheckMessage(const PatternCheck& check);
