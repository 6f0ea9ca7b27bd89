// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern/PatternEditor.h"

#include <algorithm>
#include <charconv>

#include "platform/FileIo.h"

namespace {
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool RowEmpty(const PatternEditorRow& row) {
    return std::all_of(row.Cells.begin(), row.Cells.end(), [](const std::string& c) { return c.empty(); });
}
std::string Decimal(uint32_t value) {
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}
// The rows as a pattern file holds them; empty rows at the end are no rows
// to the load, so they are not written.
std::string Serialize(const std::vector<PatternEditorRow>& rows) {
    size_t count = rows.size();
    while (count > 0 && RowEmpty(rows[count - 1])) --count;
    std::string text;
    for (size_t r = 0; r < count; ++r) {
        const auto& c = rows[r].Cells;
        text += c[0] + '\t' + c[1] + '\t' + c[2] + "\r\n";
    }
    return text;
}
// What a faulty cell counts as while the checks look further: its digits
// without leading zeros, short enough for any field, else 0.
std::string Neutral(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    return digits.empty() || digits.size() > 9 ? "0" : digits;
}
std::string LineNote(size_t line) { return "\n\nZeile " + std::to_string(line); }
}  // namespace

std::optional<bool> PatternEditor::Bit(size_t row, int bit) const {
    const std::string& text = Cell(row, kColumnValue);
    if (!AllDigits(text)) return std::nullopt;
    // the load keeps the low 16 bits; an empty field reads 0
    const auto value = uint16_t(converter_.ParseDecimal(text));
    return ((value >> bit) & 1) != 0;
}

void PatternEditor::Change() {
    undo_.push_back({rows_, revision_});
    redo_.clear();
    revision_ = nextRevision_++;
    checked_ = false;
}

bool PatternEditor::SetCell(size_t row, int column, std::string text) {
    if (row > rows_.size() || column < 0 || column >= kPatternFieldCount) return false;
    if (row == rows_.size() ? text.empty() : rows_[row].Cells[size_t(column)] == text) return false;
    Change();
    if (row == rows_.size()) rows_.emplace_back();
    rows_[row].Cells[size_t(column)] = std::move(text);
    return true;
}

bool PatternEditor::SetBit(size_t row, int bit, bool on) {
    if (row > rows_.size() || bit < 0 || bit >= kPatternBitCount) return false;
    static const std::string kNone;
    const std::string& text = row < rows_.size() ? Cell(row, kColumnValue) : kNone;
    uint32_t value = AllDigits(text) ? uint16_t(converter_.ParseDecimal(text)) : 0;
    value = on ? value | (1u << bit) : value & ~(1u << bit);
    return SetCell(row, kColumnValue, Decimal(value));
}

bool PatternEditor::ToggleBit(size_t row, int bit) {
    if (row > rows_.size()) return false;
    return SetBit(row, bit, !(row < rows_.size() && Bit(row, bit).value_or(false)));
}

void PatternEditor::AddRow() {
    Change();
    rows_.emplace_back();
}

bool PatternEditor::InsertRow(size_t at) {
    if (at > rows_.size()) return false;
    Change();
    rows_.insert(rows_.begin() + std::ptrdiff_t(at), PatternEditorRow{});
    return true;
}

bool PatternEditor::RemoveRows(size_t first, size_t count) {
    if (count == 0 || first >= rows_.size() || count > rows_.size() - first) return false;
    Change();
    rows_.erase(rows_.begin() + std::ptrdiff_t(first), rows_.begin() + std::ptrdiff_t(first + count));
    return true;
}

bool PatternEditor::MoveRows(size_t first, size_t count, int delta) {
    if (count == 0 || first >= rows_.size() || count > rows_.size() - first || delta == 0) return false;
    if (delta < 0 && first == 0) return false;
    if (delta > 0 && first + count >= rows_.size()) return false;
    Change();
    const auto begin = rows_.begin() + std::ptrdiff_t(first);
    const auto end = begin + std::ptrdiff_t(count);
    if (delta < 0)
        std::rotate(begin - 1, begin, end);
    else
        std::rotate(begin, end, end + 1);
    return true;
}

void PatternEditor::Assign(std::vector<PatternEditorRow> rows) {
    rows_ = std::move(rows);
    undo_.clear();
    redo_.clear();
    revision_ = nextRevision_++;
    savedRevision_ = revision_;
    checked_ = false;
}

std::string PatternEditor::CopyRows(size_t first, size_t count) const {
    std::string text;
    for (size_t r = first; r < rows_.size() && r < first + count; ++r) {
        const auto& c = rows_[r].Cells;
        text += c[0] + '\t' + c[1] + '\t' + c[2] + "\r\n";
    }
    return text;
}

PatternEditor::PasteResult PatternEditor::PasteRows(size_t at, std::string_view text, size_t* pasted) {
    if (pasted) *pasted = 0;
    std::vector<std::string_view> lines;
    for (size_t i = 0; i <= text.size();) {
        size_t e = text.find_first_of("\r\n", i);
        if (e == std::string_view::npos) e = text.size();
        lines.push_back(text.substr(i, e - i));
        if (e == text.size()) break;
        i = e + (text.compare(e, 2, "\r\n") == 0 ? 2 : 1);
        if (i == text.size()) break;  // a final line break ends the last line, it starts none
    }
    std::vector<PatternEditorRow> rows;
    for (std::string_view line : lines) {
        PatternEditorRow row;
        size_t column = 0;
        for (size_t i = 0;; ++column) {
            size_t e = line.find('\t', i);
            if (e == std::string_view::npos) e = line.size();
            std::string_view cell = line.substr(i, e - i);
            while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
            while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
            if (column < size_t(kPatternFieldCount))
                row.Cells[column] = std::string(cell);
            else if (!cell.empty())
                return PasteResult::TooManyColumns;
            if (e == line.size()) break;
            i = e + 1;
        }
        rows.push_back(std::move(row));
    }
    if (std::all_of(rows.begin(), rows.end(), RowEmpty)) return PasteResult::Empty;
    at = std::min(at, rows_.size());
    Change();
    rows_.insert(rows_.begin() + std::ptrdiff_t(at), rows.begin(), rows.end());
    if (pasted) *pasted = rows.size();
    return PasteResult::Pasted;
}

bool PatternEditor::Undo() {
    if (undo_.empty()) return false;
    redo_.push_back({rows_, revision_});
    rows_ = std::move(undo_.back().rows);
    revision_ = undo_.back().revision;
    undo_.pop_back();
    checked_ = false;
    return true;
}

bool PatternEditor::Redo() {
    if (redo_.empty()) return false;
    undo_.push_back({rows_, revision_});
    rows_ = std::move(redo_.back().rows);
    revision_ = redo_.back().revision;
    redo_.pop_back();
    checked_ = false;
    return true;
}

std::string PatternEditor::FileText() const { return Serialize(rows_); }

const std::vector<PatternProblem>& PatternEditor::Problems() const {
    Check();
    return problems_;
}

// The load stops at its first problem; to show every one, each cell found at
// fault is taken as a plain 0 and the load's parse and checks run again.
void PatternEditor::Check() const {
    if (checked_) return;
    checked_ = true;
    problems_.clear();
    nextSteps_.clear();
    values_.clear();
    times_.clear();
    auto known = [&](size_t r, int c) {
        return std::any_of(problems_.begin(), problems_.end(),
                           [&](const PatternProblem& p) { return p.Row == r && p.Column == c; });
    };

    std::vector<PatternEditorRow> rows = rows_;
    // A cell is one field: any other byte in it is refused, as the load
    // refuses letters and punctuation (a separator inside would split it).
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kPatternFieldCount; ++c)
            if (!AllDigits(rows[r].Cells[size_t(c)])) {
                problems_.push_back({r, c, kPatternInvalidBytes});
                rows[r].Cells[size_t(c)] = Neutral(rows[r].Cells[size_t(c)]);
            }

    const size_t attempts = rows.size() * kPatternFieldCount + 1;
    PatternParse result = PatternParse::Ok;
    for (size_t k = 0; k < attempts; ++k) {
        PatternParseDetail detail;
        result = ParsePatternText(converter_, Serialize(rows), nextSteps_, values_, times_, &detail);
        if (result == PatternParse::Ok) break;
        if (detail.Row >= rows.size()) break;
        if (!known(detail.Row, detail.Field))
            problems_.push_back({detail.Row, detail.Field, PatternParseMessage(result)});
        std::string& cell = rows[detail.Row].Cells[size_t(detail.Field)];
        const std::string neutral = Neutral(cell);
        cell = cell != neutral ? neutral : cell == "0" ? "" : "0";
    }
    if (result != PatternParse::Ok) {
        nextSteps_.clear();
        values_.clear();
        times_.clear();
        return;
    }

    const PatternCheck check = CheckPatternTables(nextSteps_);
    if (check.kind == PatternCheck::Kind::TooFewRows) {
        problems_.push_back({npos, kColumnNextStep, PatternCheckMessage(check)});
        return;
    }
    if (check.kind == PatternCheck::Kind::NoJumpBack && !known(check.rows - 1, kColumnNextStep))
        problems_.push_back({check.rows - 1, kColumnNextStep, PatternCheckMessage(check)});
    for (size_t r : RowsWithStepBeyondEnd(nextSteps_)) {
        PatternCheck beyond = check;
        beyond.kind = PatternCheck::Kind::StepBeyondEnd;
        beyond.row = r;
        beyond.step = nextSteps_[r];
        if (!known(r, kColumnNextStep)) problems_.push_back({r, kColumnNextStep, PatternCheckMessage(beyond)});
    }
}

std::vector<PatternPassStep> PatternEditor::Pass() const {
    Check();
    std::vector<PatternPassStep> steps;
    if (nextSteps_.size() < 2) return steps;
    const size_t zeroEntry = nextSteps_.size() - 1;
    std::vector<bool> seen(nextSteps_.size(), false);
    size_t r = 0;
    while (true) {
        steps.push_back({r, values_[r], times_[r]});
        seen[r] = true;
        const size_t next = nextSteps_[r];
        if (next < r) break;                        // jumped back: one pass
        if (next > zeroEntry || seen[next]) break;  // beyond the end, or round without jumping back
        r = next;
    }
    return steps;
}

std::optional<PatternPassStep> PatternEditor::AfterPass() const {
    const std::vector<PatternPassStep> steps = Pass();
    if (steps.empty()) return std::nullopt;
    const size_t next = nextSteps_[steps.back().Row];
    if (next >= nextSteps_.size()) return std::nullopt;
    return PatternPassStep{next, values_[next], times_[next]};
}

bool PatternEditor::RowsFromFileText(std::string_view text, std::vector<PatternEditorRow>& rows,
                                     std::string& message) const {
    for (size_t p = 0; p < text.size(); ++p)
        if (!IsPatternByte(static_cast<unsigned char>(text[p]))) {
            message = kPatternInvalidBytes +
                      LineNote(size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(p), '\n')) + 1);
            return false;
        }
    std::vector<uint32_t> nextSteps, times;
    std::vector<uint16_t> values;
    PatternParseDetail detail;
    const PatternParse result = ParsePatternText(converter_, text, nextSteps, values, times, &detail);
    if (result == PatternParse::InvalidData) {
        message = kPatternInvalidData + LineNote(detail.Row + 1);
        return false;
    }
    // A missing value opens: the editor shows where it is missing.
    std::vector<PatternEditorRow> read;
    for (const auto& spans : detail.Rows) {
        PatternEditorRow row;
        for (size_t f = 0; f < spans.size(); ++f)
            row.Cells[f] = std::string(text.substr(spans[f].Start, spans[f].End - spans[f].Start));
        read.push_back(std::move(row));
    }
    while (!read.empty() && RowEmpty(read.back())) read.pop_back();
    rows = std::move(read);
    return true;
}

bool PatternEditor::OpenFile(const std::string& path, std::string& message) {
    std::string text;
    if (!ReadRegularFile(path, [&text](std::string_view piece) {
            text.append(piece);
            return true;
        })) {
        message = kPatternOpenError;
        return false;
    }
    std::vector<PatternEditorRow> rows;
    if (!RowsFromFileText(text, rows, message)) return false;
    Assign(std::move(rows));
    return true;
}

bool PatternEditor::SaveFile(const std::string& path) const {
    const std::string text = FileText();
    return WriteFileWhole(path, [&text](const FilePut& put) { return put(text); });
}
