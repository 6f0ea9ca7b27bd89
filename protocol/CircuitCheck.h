// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replaying a protocol against the circuit: every recorded line's outputs go
// out again and the measured input is compared with the recorded one. The
// caller paces the lines (a timer in the window, a sleep on the command line)
// and says how one line runs; this keeps the rows and writes the result.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/RecordedLine.h"

// What running one line on the circuit gave: E1 as the program shows it
// (after the input inversions), or the failure's message (the gameport's own).
struct MeasuredInput {
    bool Ok = true;
    uint8_t E1 = 0;
    std::string Failure;
};
using RunLineOnCircuit = std::function<MeasuredInput(uint8_t a1, uint8_t a3)>;

struct CheckRow {
    size_t LineNumber = 0;  // 1 for the first data line
    uint8_t A1 = 0;
    uint8_t A3 = 0;
    uint8_t RecordedE1 = 0;
    uint8_t MeasuredE1 = 0;

    uint8_t DifferingBits() const { return uint8_t(RecordedE1 ^ MeasuredE1); }
    bool Agrees() const { return RecordedE1 == MeasuredE1; }
    bool operator==(const CheckRow&) const = default;
};

struct CheckResult {
    enum class State { Running, Complete, Stopped, Failed };
    State RunState = State::Running;
    size_t LineCount = 0;        // lines in the protocol
    std::vector<CheckRow> Rows;  // the lines run so far, in order
    std::string Failure;         // the message that ended a failed run

    size_t AgreeingCount() const;
    // "n von m Zeilen stimmen überein", m the lines run.
    std::string Summary() const;
    // For a stopped or failed run: "Abgebrochen nach m von M Zeilen."; else empty.
    std::string IncompleteText() const;
};

class CircuitCheck {
public:
    explicit CircuitCheck(std::vector<RecordedLine> lines);

    bool Finished() const { return result_.RunState != CheckResult::State::Running; }
    // Index of the line the next Step runs.
    size_t NextLine() const { return result_.Rows.size(); }
    // Runs the next line; false once the run is over (all lines, stopped or failed).
    bool Step(const RunLineOnCircuit& run);
    void Stop();
    // Milliseconds to wait before running line k: the recorded distance to the
    // line before when both have times, else periodMs; 0 for the first line,
    // at least 1 otherwise.
    int PaceMs(size_t k, int periodMs) const;

    const CheckResult& Result() const { return result_; }

private:
    std::vector<RecordedLine> lines_;
    CheckResult result_;
};

// Runs every line at once, without pacing.
CheckResult RunCircuitCheck(std::vector<RecordedLine> lines, const RunLineOnCircuit& run);

// Indices into rows of the lines whose E1 differs (the filter of the window).
std::vector<size_t> DifferingRows(const std::vector<CheckRow>& rows);
// "E1.3 E1.5": the bits that differ; empty when the line agrees.
std::string DifferingBitsText(const CheckRow& row);
// Line number, A1, A3, recorded E1, measured E1 (bit texts, bit 0 first) and
// the differing bits, separated by tabs, without a line end.
std::string CheckRowText(const CheckRow& row);
std::string CheckHeaderText();
// The file "Speichern unter..." writes (UTF-8, CR LF): the header, the rows
// (all, or only the differing ones), an empty line and the summary; a stopped
// or failed run adds the line saying where it ended.
std::string MakeCheckResultFile(const CheckResult& result, bool onlyDiffering = false);
// What the command line prints on standard output: each differing row, then the summary (and where a stopped or failed
// run ended), LF ends.
std::string MakeCheckReport(const CheckResult& result);
// Its end: the summary (and where a stopped or failed run ended), LF ends.
std::string CheckSummaryText(const CheckResult& result);
// The command line's exit status: 0 all lines agree, 1 some differ, 2 the run
// did not finish (the failure's message goes to standard error).
int CheckExitStatus(const CheckResult& result);
