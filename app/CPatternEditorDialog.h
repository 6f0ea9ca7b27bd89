#pragma once
// The window "Muster bearbeiten": a pattern as a table (next step, value with
// its twelve output bits, time), checked while typing with the load's own
// rules, a preview of one pass, files in the load's format, and the hand-over
// to the main window. Beside the main window, not modal.
#include <string>
#include <vector>

#include "pattern/PatternEditor.h"
#include "platform/Dialog.h"
#include "protocol/TimingChart.h"

class CMainDialog;

class CPatternEditorDialog : public Dialog {
public:
    explicit CPatternEditorDialog(CMainDialog& main);

    const PatternEditor& Editor() const { return editor_; }
    const std::string& FilePath() const { return path_; }
    int CurrentRow() const { return row_; }
    // The problems of a row, one per line (empty: none).
    std::string RowProblems(int row) const;
    // A row as its line in the list.
    std::string RowLine(int row) const;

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
    // the rows and the current row's cells, as the user acts on them
    void OnRowChosen();
    void OnCellTyped(int id);
    void OnBit(int id);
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
    // Everything the window shows follows the editor's rows.
    // exceptEdit: the edit being typed in keeps its text.
    void ShowAll(int exceptEdit = 0);
    void ShowCurrent(int exceptEdit = 0);
    void ShowState();
    void ShowPreview();
    void MarkPreviewRow();
    std::string FileName() const;

    CMainDialog& main_;
    PatternEditor editor_;
    std::string path_;
    int row_ = 0;
    TimingChart preview_{TimingChart::A1 | TimingChart::A3};
    std::vector<PatternPassStep> pass_;
};
