#pragma once
// Pattern table files: the bytes they may hold, the position-based parse of
// the three columns and the checks a parsed pattern must pass. No messages
// here; PatternProgram and ValueConverter turn the results into boxes.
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

// Fills the three columns from a whole file's text. The tables are emptied
// first. On InvalidData each table holds a single 0; on MissingValue they keep
// what was stored. On Ok each table holds one zero entry past the last row.
PatternParse ParsePatternText(const ValueConverter& converter, std::string_view text,
                              std::vector<uint32_t>& nextSteps, std::vector<uint16_t>& values,
                              std::vector<uint32_t>& times);

struct PatternCheck {
    enum class Kind { Ok, TooFewRows, NoJumpBack, StepBeyondEnd } kind = Kind::Ok;
    size_t row = 0;      // StepBeyondEnd: the row (0 = first line of the file)
    uint32_t step = 0;   // StepBeyondEnd: its next step
    size_t rows = 0;     // rows of the pattern, without the zero entry
};

// The checks after a successful parse, in the order the load makes them.
PatternCheck CheckPatternTables(const std::vector<uint32_t>& nextSteps);

