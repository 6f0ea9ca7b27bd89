// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/CircuitCheck.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "platform/BitText.h"

size_t CheckResult::AgreeingCount() const {
    size_t n = 0;
    for (const CheckRow& row : Rows) n += row.Agrees() ? 1 : 0;
    return n;
}

std::string CheckResult::Summary() const {
    return std::to_string(AgreeingCount()) + " von " + std::to_string(Rows.size()) + " Zeilen stimmen überein";
}

std::string CheckResult::IncompleteText() const {
    if (RunState != State::Stopped && RunState != State::Failed) return {};
    return "Abgebrochen nach " + std::to_string(Rows.size()) + " von " + std::to_string(LineCount) + " Zeilen.";
}

CircuitCheck::CircuitCheck(std::vector<RecordedLine> lines) : lines_(std::move(lines)) {
    result_.LineCount = lines_.size();
    result_.Rows.reserve(lines_.size());
    if (lines_.empty()) result_.RunState = CheckResult::State::Complete;
}

bool CircuitCheck::Step(const RunLineOnCircuit& run) {
    if (Finished()) return false;
    const size_t k = result_.Rows.size();
    const RecordedLine& line = lines_[k];
    const MeasuredInput measured = run(line.A1, line.A3);
    if (!measured.Ok) {
        result_.RunState = CheckResult::State::Failed;
        result_.Failure = measured.Failure;
        return false;
    }
    result_.Rows.push_back(CheckRow{k + 1, line.A1, line.A3, line.E1, measured.E1});
    if (result_.Rows.size() == lines_.size()) {
        result_.RunState = CheckResult::State::Complete;
        return false;
    }
    return true;
}

void CircuitCheck::Stop() {
    if (!Finished()) result_.RunState = CheckResult::State::Stopped;
}

int CircuitCheck::PaceMs(size_t k, int periodMs) const {
    if (k == 0 || k >= lines_.size()) return 0;
    const auto& before = lines_[k - 1].TimeUs;
    const auto& now = lines_[k].TimeUs;
    if (!before || !now || *now < *before) return periodMs < 1 ? 1 : periodMs;
    const double ms = std::round(double(*now - *before) / 1000.0);
    if (ms < 1) return 1;
    return ms > 2147483647.0 ? 2147483647 : int(ms);
}

CheckResult RunCircuitCheck(std::vector<RecordedLine> lines, const RunLineOnCircuit& run) {
    CircuitCheck check(std::move(lines));
    while (check.Step(run)) {
    }
    return check.Result();
}

std::vector<size_t> DifferingRows(const std::vector<CheckRow>& rows) {
    std::vector<size_t> out;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].Agrees()) out.push_back(i);
    return out;
}

std::string DifferingBitsText(const CheckRow& row) {
    std::string out;
    for (int bit = 0; bit < 8; ++bit) {
        if (!((row.DifferingBits() >> bit) & 1)) continue;
        if (!out.empty()) out += ' ';
        out += "E1.";
        out += char('0' + bit);
    }
    return out;
}

std::string CheckHeaderText() { return "Zeile\tA1\tA3\tE1 aufgezeichnet\tE1 gemessen\tAbweichende Bits"; }

std::string CheckRowText(const CheckRow& row) {
    std::string out = std::to_string(row.LineNumber);
    out += '\t';
    AppendBitText(out, row.A1, 8);
    out += '\t';
    AppendBitText(out, row.A3, 4);
    out += '\t';
    AppendBitText(out, row.RecordedE1, 8);
    out += '\t';
    AppendBitText(out, row.MeasuredE1, 8);
    out += '\t';
    out += DifferingBitsText(row);
    return out;
}

namespace {

// The rows (all, or only the differing ones), each ended by eol.
std::string RowLines(const CheckResult& result, bool onlyDiffering, std::string_view eol) {
    std::string out;
    for (const CheckRow& row : result.Rows)
        if (!onlyDiffering || !row.Agrees()) (out += CheckRowText(row)) += eol;
    return out;
}

// The summary and, for a run that did not finish, where it ended, each ended by eol.
std::string SummaryLines(const CheckResult& result, std::string_view eol) {
    std::string out = result.Summary();
    out += eol;
    const std::string incomplete = result.IncompleteText();
    if (!incomplete.empty()) (out += incomplete) += eol;
    return out;
}

constexpr std::string_view kFileEol = "\r\n";
constexpr std::string_view kConsoleEol = "\n";

}  // namespace

std::string MakeCheckResultFile(const CheckResult& result, bool onlyDiffering) {
    std::string out = CheckHeaderText();
    out += kFileEol;
    out += RowLines(result, onlyDiffering, kFileEol);
    out += kFileEol;
    return out + SummaryLines(result, kFileEol);
}

std::string MakeCheckReport(const CheckResult& result) {
    return RowLines(result, true, kConsoleEol) + SummaryLines(result, kConsoleEol);
}

std::string CheckSummaryText(const CheckResult& result) { return SummaryLines(result, kConsoleEol); }

int CheckExitStatus(const CheckResult& result) {
    if (result.RunState != CheckResult::State::Complete) return 2;
    return result.AgreeingCount() == result.Rows.size() ? 0 : 1;
}
