// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pattern being written in the editor window: rows of three cell texts,
// every change undoable, checked with the load's own parser and checks, and
// kept as the bytes of a pattern file. No dialog here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/PatternFormat.h"
#include "ports/ValueConverter.h"

// The columns of a pattern row, as in the file.
enum PatternColumn : int { kColumnNextStep = 0, kColumnValue = 1, kColumnTime = 2 };
// Output bits of a value: 0..7 are A1.0..A1.7, 8..11 A3.0..A3.3.
constexpr int kPatternBitCount = 12;

struct PatternEditorRow {
    std::array<std::string, kPatternFieldCount> Cells;
    bool operator==(const PatternEditorRow&) const = default;
};

// One problem the load would report, at the cell it lies in. Row is npos for
// a problem of the whole table (too few rows).
struct PatternProblem {
    size_t Row = 0;
    int Column = 0;
    std::string Message;
    bool operator==(const PatternProblem&) const = default;
};

// One step of a pass through the pattern, for the preview.
struct PatternPassStep {
    size_t Row = 0;  // the row output; the zero entry is the row count
    uint16_t Value = 0;
    uint32_t Time = 0;
};

class PatternEditor {
public:
    static constexpr size_t npos = size_t(-1);

    // ---- content ----
    size_t RowCount() const { return rows_.size(); }
    const std::vector<PatternEditorRow>& Rows() const { return rows_; }
    const std::string& Cell(size_t row, int column) const { return rows_.at(row).Cells.at(size_t(column)); }
    // The value's bit as the load reads the cell; none when the cell holds
    // anything but digits.
    std::optional<bool> Bit(size_t row, int bit) const;

    // ---- changes; each is one step of undo; false when nothing changed ----
    // Typing into the row past the last (row == RowCount()) makes it a row,
    // as a spreadsheet's next line becomes one.
    bool SetCell(size_t row, int column, std::string text);
    // Sets a bit of the value; the value's text follows as a decimal number
    // (a cell that is no number starts from 0). Past the last row as SetCell.
    bool SetBit(size_t row, int bit, bool on);
    bool ToggleBit(size_t row, int bit);
    void AddRow();
    bool InsertRow(size_t at);  // an empty row before row at (at == RowCount(): at the end)
    bool RemoveRows(size_t first, size_t count);
    // Moves rows [first, first + count) up (delta < 0) or down by one.
    bool MoveRows(size_t first, size_t count, int delta);
    // Replaces everything (a file was opened): not undoable, nothing unsaved.
    void Assign(std::vector<PatternEditorRow> rows);

    // ---- the clipboard: tab-separated rows, as a spreadsheet copies them ----
    std::string CopyRows(size_t first, size_t count) const;
    enum class PasteResult { Pasted, Empty, TooManyColumns };
    // Inserts the rows of text before row at. Lines end with CR LF, LF or CR;
    // a cell's surrounding spaces are dropped; empty columns past the third
    // are allowed, filled ones refuse the whole paste. pasted is the count.
    PasteResult PasteRows(size_t at, std::string_view text, size_t* pasted = nullptr);

    // ---- undo ----
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    bool Undo();
    bool Redo();
    // Changes since the last save or open (an undo back to it clears it).
    bool Dirty() const { return revision_ != savedRevision_; }
    void MarkSaved() { savedRevision_ = revision_; }

    // ---- the load's view of the table ----
    // The bytes of the pattern file: each row "next\tvalue\ttime\r\n"; rows
    // without any text at the end are left out, as the load ignores them.
    std::string FileText() const;
    // Every problem the load would find, in the order the load meets them;
    // empty when the load would take the pattern.
    const std::vector<PatternProblem>& Problems() const;
    bool Loadable() const { return Problems().empty(); }
    // One pass from row 0 until the pattern jumps back (or comes round
    // without jumping back), with the rows as the load reads them.
    std::vector<PatternPassStep> Pass() const;
    // The step the pattern goes on with after that pass; none when the pass
    // is empty or ends beyond the zero entry.
    std::optional<PatternPassStep> AfterPass() const;

    // ---- files ----
    // The rows of a pattern file's text as the load splits it, cell texts
    // kept (leading zeros too). Fails with the load's message, and "Zeile n"
    // of the file where it knows it, when bytes are refused or the text ends
    // or breaks inside a field; then rows is untouched.
    bool RowsFromFileText(std::string_view text, std::vector<PatternEditorRow>& rows, std::string& message) const;
    // Reads a file (a regular one, read to its end) into the editor.
    bool OpenFile(const std::string& path, std::string& message);
    // Writes FileText() whole or not at all (a temporary file renamed).
    bool SaveFile(const std::string& path) const;

private:
    void Change();  // before a change: the current rows go on the undo stack
    void Check() const;

    struct Snapshot {
        std::vector<PatternEditorRow> rows;
        uint64_t revision;
    };
    std::vector<PatternEditorRow> rows_;
    std::vector<Snapshot> undo_, redo_;
    uint64_t revision_ = 0, nextRevision_ = 1, savedRevision_ = 0;
    ValueConverter converter_;

    mutable bool checked_ = false;
    mutable std::vector<PatternProblem> problems_;
    mutable std::vector<uint32_t> nextSteps_;
    mutable std::vector<uint16_t> values_;
    mutable std::vector<uint32_t> times_;
};
