#pragma once
// The loaded output pattern: three parallel columns with a zero entry past
// the last row, and the cursor the step timer moves along.
#include <cstdint>
#include <string>
#include <vector>

class Dialog;
class Host;
class ValueConverter;

struct PatternStep {
    uint32_t NextStep = 0;
    uint16_t Value = 0;
    uint32_t Time = 0;
};

class PatternProgram {
public:
    // Lets the user pick a pattern file (hint, file dialog in the program's
    // folder), then reads, parses and checks it; every failure has shown its
    // message. statusText becomes " " + the chosen file name.
    bool LoadPattern(Host& host, Dialog* owner, const ValueConverter& converter, std::string& statusText);
    // Reads, parses and checks one file, as LoadPattern does after the choice.
    bool ReadPatternFile(Host& host, const ValueConverter& converter, const std::string& path);
    // Checks, parses and takes a pattern's text as if read from a file (the
    // pattern editor hands its table over so).
    bool LoadPatternText(Host& host, const ValueConverter& converter, const std::string& text);
    // Takes the row at Cursor and moves Cursor to its next step; false (with
    // its message) when nothing is loaded.
    bool AdvancePatternStep(Host& host);
    PatternStep Row(size_t r) const { return {NextSteps.at(r), Values.at(r), Times.at(r)}; }

    bool Loaded = false;
    int32_t Cursor = 0;
    uint16_t CurrentValue = 0;
    uint32_t CurrentTime = 0;
    std::vector<uint32_t> NextSteps;
    std::vector<uint16_t> Values;
    std::vector<uint32_t> Times;

private:
    bool TakePatternText(Host& host, const ValueConverter& converter, const std::string& text);
};
