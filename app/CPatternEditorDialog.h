// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "Muster bearbeiten": a pattern as a table (next step, value with
// its twelve output bits, time), checked with the load's own rules as cells
// are typed, a preview of one pass, files in the load's format, and the
// hand-over to the main window. Beside the main window, not modal.
#include <functional>
#include <string>
#include <vector>

#include "pattern/PatternEditor.h"
#include "platform/Dialog.h"
#include "protocol/TimingChart.h"

// Where the editor hands its table over to: whether it takes a pattern now,
// and the load itself (text, file name).
struct PatternHandOver {
    std::function<bool()> Offered;
    std::function<bool(const std::string&, const std::string&)> Load;
};

// The table's columns: the step's number, the three cells of a row and the
// value's bits between value and time.
enum EditorColumn : int {
    kEditorStep = 0,
    kEditorNext = 1,
    kEditorValue = 2,
    kEditorBit0 = 3,  // A1.0..A1.7, A3.0..A3.3
    kEditorTime = kEditorBit0 + kPatternBitCount,
    kEditorColumns
};

class CPatternEditorDialog : public Dialog {
public:
    CPatternEditorDialog(Host& host, PatternHandOver handOver);

    const PatternEditor& Editor() const { return editor_; }
    const std::string& FilePath() const { return path_; }
    // The current row; RowCount() is the empty row below the last, where
    // typing makes a new row.
    int CurrentRow() const { return row_; }
    // The problems of a row, one per line (empty: none).
    std::string RowProblems(int row) const;

    // Shown again after it was closed: the table has the focus.
    void Reopened();
    // Asks about unsaved changes; false when the user keeps the window open.
    bool ConfirmDiscard();

    // The preview: the twelve outputs over one pass, the current row marked.
    const TimingChart& Preview() const { return preview_; }
    // The steps the preview draws: one pass, then the step the pattern goes
    // on with (when there is one).
    const std::vector<PatternPassStep>& PreviewPass() const { return pass_; }

protected:
    bool OnInitDialog() override;
    bool OnNotify(Notify code, int id) override;
    void OnOK() override {}  // Enter edits the table, it never closes
    void OnCancel() override;

private:
    // the table, as the user acts on it
    void OnCurrentMoved();
    void OnCellClicked();
    void OnCellEdited();
    void OnTableKey();
    // buttons
    void OnOpen();
    void OnSaveAs();
    void OnHandOver();
    void OnAddRow();
    void OnInsertRow();
    void OnRemoveRows();
    void OnMoveUp();
    void OnMoveDown();
    void OnCopy();
    void OnPaste();
    void OnUndo();
    void OnRedo();

    void Move(int delta);
    // The chosen rows when they follow each other, else the current row;
    // false when neither is a row.
    bool ChosenRows(size_t& first, size_t& count) const;
    // After a change of rows: these rows chosen, the first the current one.
    void ShowRows(size_t first, size_t count);
    // Everything the window shows follows the editor's rows.
    void ShowAll();
    void ShowTable();
    void ShowCurrent();
    void ShowState();
    void ShowPreview();
    void MarkPreviewRow();
    std::string FileName() const;

    PatternHandOver handOver_;
    PatternEditor editor_;
    std::string path_;
    int row_ = 0;
    int column_ = kEditorNext;
    TimingChart preview_{TimingChart::A1 | TimingChart::A3};
    std::vector<PatternPassStep> pass_;
};
