// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loaded output pattern: three parallel columns with a zero entry past
// the last row, and the cursor the step timer moves along. Loads and steps
// return their messages; the program shows them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Host.h"

class ValueConverter;

struct PatternStep {
    uint32_t NextStep = 0;
    uint16_t Value = 0;
    uint32_t Time = 0;
};

// A message of the load or of a step, as its box shows it.
struct PatternMessage {
    std::string Text;
    std::string Caption;
    MsgIcon Icon = MsgIcon::None;
};

// A pattern read and checked aside, not yet taken.
struct PatternLoad {
    // In their order; they are shown before the tables are taken, since a run
    // may go on under them and must keep to the tables it runs on.
    std::vector<PatternMessage> Refusals;
    // False when the bytes were refused or the file not read: the earlier
    // pattern stays as it was.
    bool TakesTables = false;
    bool Ok = false;
    std::vector<uint32_t> NextSteps;
    std::vector<uint16_t> Values;
    std::vector<uint32_t> Times;
};

class PatternProgram {
public:
    // What "Muster laden" says before its file dialog.
    static PatternMessage LoadHint();
    // Reads, parses and checks one file.
    static PatternLoad ReadFile(const ValueConverter& converter, const std::string& path);
    // Checks, parses and takes a pattern's text as if read from a file (the
    // pattern editor hands its table over so).
    static PatternLoad FromText(const ValueConverter& converter, const std::string& text);
    // Takes a load's tables, when it has any, with the cursor at row 0;
    // Loaded turns false only now, so a step under the refusals does not take
    // the pattern for never loaded. The success message when it loaded.
    std::optional<PatternMessage> Take(PatternLoad&& load);
    // Takes the row at Cursor and moves Cursor to its next step; the refusal
    // when nothing is loaded.
    std::optional<PatternMessage> AdvancePatternStep();
    PatternStep Row(size_t r) const { return {NextSteps.at(r), Values.at(r), Times.at(r)}; }

    bool Loaded = false;
    int32_t Cursor = 0;
    uint16_t CurrentValue = 0;
    uint32_t CurrentTime = 0;
    std::vector<uint32_t> NextSteps;
    std::vector<uint16_t> Values;
    std::vector<uint32_t> Times;

private:
    static PatternLoad ParseAndCheck(const ValueConverter& converter, const std::string& text);
};
