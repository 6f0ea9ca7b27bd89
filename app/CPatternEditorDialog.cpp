#include "app/CPatternEditorDialog.h"

#include <algorithm>

#include "app/CMainDialog.h"
#include "platform/FileChoice.h"
#include "platform/Path.h"
#include "res/ResourceIds.h"
#include "res/DialogTemplates.h"

namespace {
constexpr char kUnnamed[] = "Unbenannt.txt";

FileDialogRequest PatternFileRequest(Host& host, bool open) {
    FileDialogRequest req;
    req.open = open;
    req.defaultExt = "txt";
    req.filter = "TXT Tabellen (*.txt)|*.txt||";
    req.initialFolder = host.ExecutableFolder();
    req.fileMustExist = open;
    req.hideReadOnly = true;
    return req;
}
}  // namespace

CPatternEditorDialog::CPatternEditorDialog(CMainDialog& main)
    : Dialog(main.GetHost(), PatternEditorTemplate()), main_(main) {
    preview_.onChanged = [this] { Redraw(IDC_EDITOR_PREVIEW); };
    preview_.onLineClicked = [this](size_t line) {
        if (line >= pass_.size() || pass_[line].Row >= editor_.RowCount()) return;  // the zero entry is no row
        row_ = int(pass_[line].Row);
        ShowAll();
    };
    SetDrawn(IDC_EDITOR_PREVIEW, &preview_);
}

std::string CPatternEditorDialog::FileName() const { return path_.empty() ? kUnnamed : PathFileName(path_); }

namespace {
constexpr int kCellEdits[kPatternFieldCount] = {IDC_EDITOR_NEXT, IDC_EDITOR_VALUE, IDC_EDITOR_TIME};
}  // namespace

std::string CPatternEditorDialog::RowProblems(int row) const {
    std::string text;
    for (const auto& p : editor_.Problems())
        if (p.Row == size_t(row)) text += (text.empty() ? "" : "\n") + p.Message;
    return text;
}

std::string CPatternEditorDialog::RowLine(int row) const {
    const auto& cells = editor_.Rows().at(size_t(row)).Cells;
    std::string bits;
    for (int b = 0; b < kPatternBitCount; ++b) {
        if (b == 8) bits += ' ';
        const auto bit = editor_.Bit(size_t(row), b);
        bits += bit ? (*bit ? '1' : '0') : '-';
    }
    std::string line = std::to_string(row) + "\t" + cells[0] + "\t" + cells[1] + "\t" + bits + "\t" + cells[2];
    if (!RowProblems(row).empty()) line += "\t← Fehler";
    return line;
}

bool CPatternEditorDialog::ConfirmDiscard() {
    if (!editor_.Dirty()) return true;
    const int answer = MessageBox("Das Muster wurde geändert.\n\nSollen die Änderungen gespeichert werden?", "Frage",
                                  MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) {
        OnSaveAs();
        return !editor_.Dirty();  // a cancelled or failed save keeps the window
    }
    return true;
}

void CPatternEditorDialog::OnCancel() {
    if (!ConfirmDiscard()) return;
    if (editor_.Dirty()) {
        // not saved on purpose: the next opening starts empty
        editor_.Assign({});
        path_.clear();
    }
    EndDialog(IDCANCEL);
}

void CPatternEditorDialog::OnOpen() {
    if (!ConfirmDiscard()) return;
    const auto chosen = ChooseFileWithExtension(GetHost(), this, PatternFileRequest(GetHost(), true), "TXT");
    if (!chosen) return;
    std::string message;
    if (!editor_.OpenFile(*chosen, message)) {
        MessageBox(message, "Fehler", MsgIcon::Error);
        return;
    }
    path_ = *chosen;
    row_ = 0;
    ShowAll();
}

void CPatternEditorDialog::OnSaveAs() {
    FileDialogRequest req = PatternFileRequest(GetHost(), false);
    req.fileName = path_.empty() ? "" : PathFileName(path_);
    if (!path_.empty()) req.initialFolder = PathFolder(path_);
    const auto chosen = ChooseFileWithExtension(GetHost(), this, req, "TXT");
    if (!chosen) return;
    if (!editor_.SaveFile(*chosen)) {
        MessageBox("Fehler beim Erstellen der Datei", "Fehler", MsgIcon::Error);
        return;
    }
    path_ = *chosen;
    editor_.MarkSaved();
    ShowState();
}

void CPatternEditorDialog::OnHandOver() {
    if (!editor_.Loadable()) return;  // the button is off then; a key may still come
    if (!main_.PatternLoadOffered()) {
        MessageBox(
            "Das Hauptfenster nimmt gerade kein Muster an.\n\nEin Muster wird geladen, wenn unter "
            "„Ausgangssignal“ „Automatik“ gewählt und kein Muster geladen ist; ein laufendes Muster läuft dabei "
            "weiter.",
            "Hinweis", MsgIcon::Information);
        return;
    }
    main_.LoadPatternText(editor_.FileText(), FileName());
}

void CPatternEditorDialog::OnAddRow() {
    editor_.AddRow();
    row_ = int(editor_.RowCount()) - 1;
    ShowAll();
}

void CPatternEditorDialog::OnInsertRow() {
    const size_t at = std::min(size_t(std::max(row_, 0)), editor_.RowCount());
    editor_.InsertRow(at);
    row_ = int(at);
    ShowAll();
}

void CPatternEditorDialog::OnRemoveRows() {
    if (editor_.RowCount() == 0) return;
    editor_.RemoveRows(size_t(row_), 1);
    row_ = std::min(row_, int(editor_.RowCount()) - 1);
    ShowAll();
}

void CPatternEditorDialog::OnMoveUp() { Move(-1); }
void CPatternEditorDialog::OnMoveDown() { Move(+1); }

void CPatternEditorDialog::Move(int delta) {
    if (!editor_.MoveRows(size_t(row_), 1, delta)) return;
    row_ += delta;
    ShowAll();
}

// The chosen rows (else the current one), in their order, as a spreadsheet
// takes them.
void CPatternEditorDialog::OnCopy() {
    if (editor_.RowCount() == 0) return;
    std::vector<int> rows = ListSelection(IDC_EDITOR_TABLE);
    if (rows.empty()) rows = {row_};
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (int r : rows) text += editor_.CopyRows(size_t(r), 1);
    GetHost().SetClipboardText(text);
}

void CPatternEditorDialog::OnPaste() {
    const size_t at = std::min(size_t(std::max(row_, 0)), editor_.RowCount());
    switch (editor_.PasteRows(at, GetHost().ClipboardText())) {
    case PatternEditor::PasteResult::Pasted:
        row_ = int(at);
        ShowAll();
        break;
    case PatternEditor::PasteResult::Empty:
        break;
    case PatternEditor::PasteResult::TooManyColumns:
        MessageBox("Die Zwischenablage enthält Zeilen mit mehr als drei Spalten.\n\nEine Musterzeile hat die Spalten "
                   "„Nächster Schritt“, „Wert“ und „Zeit“.",
                   "Hinweis", MsgIcon::Information);
        break;
    }
}

void CPatternEditorDialog::OnUndo() {
    if (editor_.Undo()) ShowAll();
}

void CPatternEditorDialog::OnRedo() {
    if (editor_.Redo()) ShowAll();
}

// ---------------------------------------------------------------------------
// the table and the preview

bool CPatternEditorDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    Reopened();
    return false;  // the focus is set
}

void CPatternEditorDialog::Reopened() {
    ShowAll();
    SetFocus(IDC_EDITOR_TABLE);
}

bool CPatternEditorDialog::OnNotify(Notify code, int id) {
    using D = CPatternEditorDialog;
    static constexpr MapEntry<D> map[] = {
        On<D>(Notify::SelChange, IDC_EDITOR_TABLE, &D::OnRowChosen),
        OnRange<D>(Notify::Change, IDC_EDITOR_NEXT, IDC_EDITOR_NEXT, &D::OnCellTyped),
        OnRange<D>(Notify::Change, IDC_EDITOR_VALUE, IDC_EDITOR_TIME, &D::OnCellTyped),
        OnRange<D>(Notify::Clicked, IDC_EDITOR_BIT0, IDC_EDITOR_BIT0 + kPatternBitCount - 1, &D::OnBit),
        On<D>(Notify::Clicked, IDC_EDITOR_OPEN, &D::OnOpen),
        On<D>(Notify::Clicked, IDC_EDITOR_SAVE_AS, &D::OnSaveAs),
        On<D>(Notify::Clicked, IDC_EDITOR_HAND_OVER, &D::OnHandOver),
        On<D>(Notify::Clicked, IDC_EDITOR_ADD_ROW, &D::OnAddRow),
        On<D>(Notify::Clicked, IDC_EDITOR_INSERT_ROW, &D::OnInsertRow),
        On<D>(Notify::Clicked, IDC_EDITOR_REMOVE_ROWS, &D::OnRemoveRows),
        On<D>(Notify::Clicked, IDC_EDITOR_MOVE_UP, &D::OnMoveUp),
        On<D>(Notify::Clicked, IDC_EDITOR_MOVE_DOWN, &D::OnMoveDown),
        On<D>(Notify::Clicked, IDC_EDITOR_COPY, &D::OnCopy),
        On<D>(Notify::Clicked, IDC_EDITOR_PASTE, &D::OnPaste),
        On<D>(Notify::Clicked, IDC_EDITOR_UNDO, &D::OnUndo),
        On<D>(Notify::Clicked, IDC_EDITOR_REDO, &D::OnRedo),
    };
    return Dispatch<D>(this, std::span<const MapEntry<D>>(map), code, id);
}

void CPatternEditorDialog::OnRowChosen() {
    const int line = ListCaret(IDC_EDITOR_TABLE);
    if (line < 0 || size_t(line) >= editor_.RowCount()) return;
    row_ = line;
    MarkPreviewRow();
    ShowCurrent();
}

// Into an empty table the typing makes its first row.
void CPatternEditorDialog::OnCellTyped(int id) {
    const int column = id == IDC_EDITOR_NEXT ? kColumnNextStep : id == IDC_EDITOR_VALUE ? kColumnValue : kColumnTime;
    if (!editor_.SetCell(size_t(row_), column, GetText(id))) return;
    ShowAll(id);
}

void CPatternEditorDialog::OnBit(int id) {
    editor_.SetBit(size_t(row_), id - IDC_EDITOR_BIT0, GetCheck(id) != 0);
    ShowAll();
}

// The list shows every row; the edits and bits below it the current one.
void CPatternEditorDialog::ShowAll(int exceptEdit) {
    const int count = int(editor_.RowCount());
    row_ = std::clamp(row_, 0, std::max(count - 1, 0));
    ListReset(IDC_EDITOR_TABLE);
    for (int r = 0; r < count; ++r) ListAdd(IDC_EDITOR_TABLE, RowLine(r));
    if (count > 0) {
        ListSelect(IDC_EDITOR_TABLE, row_, true);
        ListSetCaret(IDC_EDITOR_TABLE, row_);
    }
    ShowPreview();
    ShowCurrent(exceptEdit);
}

void CPatternEditorDialog::ShowCurrent(int exceptEdit) {
    const bool any = editor_.RowCount() > 0;
    for (int c = 0; c < kPatternFieldCount; ++c) {
        // the edit being typed in keeps its text and caret
        if (kCellEdits[c] != exceptEdit) SetText(kCellEdits[c], any ? editor_.Cell(size_t(row_), c) : "");
    }
    for (int b = 0; b < kPatternBitCount; ++b) {
        const auto bit = any ? editor_.Bit(size_t(row_), b) : std::nullopt;
        SetCheck(IDC_EDITOR_BIT0 + b, bit.value_or(false) ? 1 : 0);
    }
    ShowState();
}

// One pass as the main window would run it: each step holds its outputs for
// its time, a time below the step timer's shortest period for that period.
void CPatternEditorDialog::ShowPreview() {
    pass_ = editor_.Pass();
    if (const auto after = editor_.AfterPass()) pass_.push_back(*after);
    std::vector<OutputRow> lines;
    lines.reserve(pass_.size());
    int64_t us = 0;
    for (const PatternPassStep& s : pass_) {
        lines.push_back({us, uint8_t(s.Value & 0xFF), uint8_t((s.Value >> 8) & 0x0F)});
        us += int64_t(std::max<uint32_t>(s.Time, Dialog::kShortestTimerMs)) * 1000;
    }
    preview_.AssignOutputs(lines);
    MarkPreviewRow();
}

// The mark follows the current row; a zoomed preview scrolls to it.
void CPatternEditorDialog::MarkPreviewRow() {
    int line = -1;
    for (size_t k = 0; k < pass_.size() && line < 0; ++k)
        if (pass_[k].Row == size_t(row_)) line = int(k);
    preview_.SetCurrentLine(line);
    if (line < 0) return;
    const auto column = preview_.CursorColumn();
    const TimingView& view = preview_.ViewRange();
    if (column && (*column < 0 || *column >= view.Columns))
        preview_.ScrollTo(double(preview_.Model().LineStart(size_t(line))) - view.Columns * view.UnitsPerColumn / 4);
}

void CPatternEditorDialog::ShowState() {
    const size_t count = editor_.RowCount();
    // the current row's problems first; else where the first one is
    std::string problem = count ? RowProblems(row_) : "";
    if (problem.empty() && !editor_.Problems().empty()) {
        const PatternProblem& p = editor_.Problems().front();
        problem = p.Row == PatternEditor::npos ? p.Message : "Schritt " + std::to_string(p.Row) + ": " + p.Message;
    }
    SetText(IDC_EDITOR_PROBLEM, problem);
    SetText(IDC_EDITOR_FILE, "Datei: " + FileName() + (editor_.Dirty() ? " (geändert)" : ""));
    Enable(IDC_EDITOR_HAND_OVER, editor_.Loadable());
    Enable(IDC_EDITOR_UNDO, editor_.CanUndo());
    Enable(IDC_EDITOR_REDO, editor_.CanRedo());
    for (int id : {IDC_EDITOR_REMOVE_ROWS, IDC_EDITOR_COPY}) Enable(id, count > 0);
    Enable(IDC_EDITOR_MOVE_UP, count > 0 && row_ > 0);
    Enable(IDC_EDITOR_MOVE_DOWN, count > 0 && size_t(row_) + 1 < count);
}
