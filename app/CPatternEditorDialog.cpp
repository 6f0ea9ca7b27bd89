// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CPatternEditorDialog.h"

#include <utility>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/FileChoice.h"
#include "platform/Path.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

namespace {
// Edits a pattern as a table: keys, clicks and buttons change the rows in editor_, then ShowAll or
// ShowRows brings the table, the preview and the buttons up to date. The table's cells and pass_
// are copies, so a handler that changes rows has to call one of the two. row_ may equal
// RowCount(), the empty row below the last, and code that needs a real row tests for that. Files
// and the clipboard go through the Host; a loadable table leaves through handOver_.
constexpr char kUnnamed[] = "Unbenannt.txt";

// One flag sets both the kind of dialog and fileMustExist: opening needs a file that is there,
// saving may name a new one.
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

CPatternEditorDialog::CPatternEditorDialog(Host& host, PatternHandOver handOver)
    : Dialog(host, PatternEditorTemplate()), handOver_(std::move(handOver)) {
    preview_.onChanged = [this] { Redraw(IDC_EDITOR_PREVIEW); };
    preview_.onLineClicked = [this](size_t line) {
        // A preview line is a position in the pass, not a row number, so it is translated through
        // pass_[line].Row before it becomes the current row.
        if (line >= pass_.size() || pass_[line].Row >= editor_.RowCount()) return;  // the zero entry is no row
        row_ = int(pass_[line].Row);
        ShowAll();
        // ShowTable chooses a row only when none is chosen, so an earlier choice has to be
        // replaced here.
        TableSelect(IDC_EDITOR_TABLE, {row_});
    };
    SetDrawn(IDC_EDITOR_PREVIEW, &preview_);
}

std::string CPatternEditorDialog::FileName() const { return path_.empty() ? kUnnamed : PathFileName(path_); }

std::string CPatternEditorDialog::RowProblems(int row) const {
    std::string text;
    for (const auto& p : editor_.Problems())
        if (p.Row == size_t(row)) text += (text.empty() ? "" : "\n") + p.Message;
    return text;
}

// True means the caller may drop the rows. The answer No leaves Dirty() set, which OnCancel uses
// to tell a refused save from a table without changes.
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
        // Without this the emptied table would still be shown and handed over under the old file's
        // name.
        path_.clear();
    }
    EndDialog(IDCANCEL);
}

void CPatternEditorDialog::OnOpen() {
    if (!ConfirmDiscard()) return;
    const auto chosen = ChooseFileWithExtension(GetHost(), this, PatternFileRequest(GetHost(), true), "TXT");
    if (!chosen) return;
    std::string message;
    // path_ and row_ change only after the file was read; a refused file leaves the name and the
    // current row as they were.
    if (!editor_.OpenFile(*chosen, message)) {
        MessageBox(message, "Fehler", MsgIcon::Error);
        return;
    }
    path_ = *chosen;
    row_ = 0;
    ShowAll();
    TableSelect(IDC_EDITOR_TABLE, {row_});
}

void CPatternEditorDialog::OnSaveAs() {
    FileDialogRequest req = PatternFileRequest(GetHost(), false);
    req.fileName = path_.empty() ? "" : PathFileName(path_);
    if (!path_.empty()) req.initialFolder = PathFolder(path_);
    const auto chosen = ChooseFileWithExtension(GetHost(), this, req, "TXT");
    if (!chosen) return;
    // On failure neither path_ nor the dirty state changes, and ConfirmDiscard relies on this: it
    // reads Dirty() to learn whether the save took place.
    if (!editor_.SaveFile(*chosen)) {
        MessageBox("Fehler beim Erstellen der Datei", "Fehler", MsgIcon::Error);
        return;
    }
    path_ = *chosen;
    editor_.MarkSaved();
    // The rows are the same as before, so only the file line and the buttons need to follow.
    ShowState();
}

void CPatternEditorDialog::OnHandOver() {
    if (!editor_.Loadable()) return;  // the button is off then; a key may still come
    // Asked at the moment of the click, because this window is not modal and the main window's
    // state can change while it is open.
    if (!handOver_.Offered()) {
        MessageBox("Das Hauptfenster nimmt gerade kein Muster an.\n\nEin Muster wird geladen, wenn unter "
                   "„Ausgangssignal“ „Automatik“ gewählt und kein Muster geladen ist; ein laufendes Muster läuft dabei "
                   "weiter.",
                   "Hinweis", MsgIcon::Information);
        return;
    }
    // The result is not used: whatever the load says, this window keeps its rows, its path and its
    // dirty state.
    handOver_.Load(editor_.FileText(), FileName());
}

// ---------------------------------------------------------------------------
// rows

bool CPatternEditorDialog::ChosenRows(size_t& first, size_t& count) const {
    std::vector<int> rows = TableSelection(IDC_EDITOR_TABLE);
    // The empty row below the last can be chosen in the table but is no pattern row, so it does
    // not count.
    std::erase_if(rows, [&](int r) { return size_t(r) >= editor_.RowCount(); });
    // Rows without a gap span exactly their number: for 2, 3, 4 it is 4 - 2 + 1 = 3, the size. For
    // 2 and 4 it is 3 against a size of 2, so the current row is taken instead. The test needs the
    // selection in ascending order.
    if (!rows.empty() && rows.back() - rows.front() + 1 == int(rows.size())) {
        first = size_t(rows.front());
        count = rows.size();
        return true;
    }
    if (size_t(row_) >= editor_.RowCount()) return false;
    first = size_t(row_);
    count = 1;
    return true;
}

// Chooses the rows [first, first + count) after a change of rows.
void CPatternEditorDialog::ShowRows(size_t first, size_t count) {
    row_ = int(first);
    ShowAll();
    std::vector<int> rows;
    // The bound includes RowCount() so that the empty row can be chosen: after the last of five
    // rows is removed, first is 4 and RowCount() is 4, and the choice lands on the empty row.
    for (size_t r = first; r < first + count && r <= editor_.RowCount(); ++r) rows.push_back(int(r));
    // With a count of 0 nothing was collected; the current row, clamped by ShowAll, is chosen
    // then.
    if (rows.empty()) rows.push_back(row_);
    TableSelect(IDC_EDITOR_TABLE, rows);
    ShowState();  // the buttons follow the new choice
}

void CPatternEditorDialog::OnAddRow() {
    editor_.AddRow();
    ShowRows(editor_.RowCount() - 1, 1);
}

void CPatternEditorDialog::OnInsertRow() {
    // On the empty row this is RowCount(), so the new row goes to the end.
    const size_t at = std::min(size_t(row_), editor_.RowCount());
    editor_.InsertRow(at);
    ShowRows(at, 1);
}

void CPatternEditorDialog::OnRemoveRows() {
    size_t first = 0, count = 0;
    if (!ChosenRows(first, count) || !editor_.RemoveRows(first, count)) return;
    // After the removal, first is the index of the row that followed the removed ones, or of the
    // empty row if none did.
    ShowRows(first, 1);
}

void CPatternEditorDialog::OnMoveUp() { Move(-1); }
void CPatternEditorDialog::OnMoveDown() { Move(+1); }

void CPatternEditorDialog::Move(int delta) {
    size_t first = 0, count = 0;
    if (!ChosenRows(first, count) || !editor_.MoveRows(first, count, delta)) return;
    // The choice travels with the rows, so repeated moves carry the same block: rows 2 and 3 moved
    // up are chosen as 1 and 2. The sum is formed as int because delta may be -1.
    const size_t moved = size_t(int(first) + delta);
    ShowRows(moved, count);
}

// The chosen rows (else the current one), in their order, as a spreadsheet
// takes them.
void CPatternEditorDialog::OnCopy() {
    // Unlike ChosenRows, a choice with gaps is kept: rows 1 and 4 are copied one at a time and
    // follow each other in the text.
    std::vector<int> rows = TableSelection(IDC_EDITOR_TABLE);
    std::erase_if(rows, [&](int r) { return size_t(r) >= editor_.RowCount(); });
    if (rows.empty() && size_t(row_) < editor_.RowCount()) rows = {row_};
    // With no real row to copy, the clipboard keeps what it holds.
    if (rows.empty()) return;
    std::string text;
    for (int r : rows) text += editor_.CopyRows(size_t(r), 1);
    GetHost().SetClipboardText(text);
}

// Before the current row; into an empty table as its rows.
void CPatternEditorDialog::OnPaste() {
    const size_t at = std::min(size_t(row_), editor_.RowCount());
    size_t pasted = 0;
    switch (editor_.PasteRows(at, GetHost().ClipboardText(), &pasted)) {
    // The pasted rows become the choice: three rows pasted at row 2 choose 2, 3 and 4.
    case PatternEditor::PasteResult::Pasted: ShowRows(at, pasted); break;
    case PatternEditor::PasteResult::Empty: break;
    case PatternEditor::PasteResult::TooManyColumns:
        MessageBox("Die Zwischenablage enthält Zeilen mit mehr als drei Spalten.\n\nEine Musterzeile hat die Spalten "
                   "„Nächster Schritt“, „Wert“ und „Zeit“.",
                   "Hinweis", MsgIcon::Information);
        break;
    }
}

void CPatternEditorDialog::OnUndo() {
    // Undoing can shorten the table, so row_ may lie past its end until ShowAll clamps it.
    if (editor_.Undo()) ShowAll();
}

void CPatternEditorDialog::OnRedo() {
    if (editor_.Redo()) ShowAll();
}

// ---------------------------------------------------------------------------
// the table and the preview

namespace {
constexpr Color kBitOnColor{170, 220, 170};    // a set output bit
constexpr Color kProblemColor{255, 200, 200};  // a cell the load would refuse

// The step number and the bit columns give -1: they are not typed as text, and OnCellEdited passes
// nothing on for them.
int PatternColumnOf(int tableColumn) {
    switch (tableColumn) {
    case kEditorNext: return kColumnNextStep;
    case kEditorValue: return kColumnValue;
    case kEditorTime: return kColumnTime;
    default: return -1;
    }
}
// The reverse of PatternColumnOf. It is indexed with the same c as editor_.Cell(r, c), so its
// entries must stand in the order of the pattern's column constants.
constexpr int kTableColumnOf[kPatternFieldCount] = {kEditorNext, kEditorValue, kEditorTime};

// No value means the bit cannot be told, which is shown differently from a cleared bit.
char BitText(std::optional<bool> bit) {
    if (!bit.has_value()) return '-';
    return bit.value() ? '1' : '0';
}

// Strips spaces only, no tabs. For "  12 " the first other character is at 2 and the last at 3, so
// 3 - 2 + 1 = 2 characters remain; text of spaces alone becomes empty.
std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

bool CPatternEditorDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    // Only next step, value and time take typing; bits change through ToggleBit.
    for (int c = 0; c < kPatternFieldCount; ++c) TableSetEditable(IDC_EDITOR_TABLE, kTableColumnOf[c], true);
    Reopened();
    return false;  // the focus is set
}

void CPatternEditorDialog::Reopened() {
    // Only the current cell goes back to the start; the rows and the path stay, so a closed window
    // comes back with its saved pattern.
    row_ = 0;
    column_ = kEditorNext;
    ShowAll();
    TableSelect(IDC_EDITOR_TABLE, {row_});
    SetFocus(IDC_EDITOR_TABLE);
}

bool CPatternEditorDialog::OnNotify(Notify code, int id) {
    using D = CPatternEditorDialog;
    // The handlers take no arguments; those for the table fetch row, column or key through the
    // Notice functions while the notice is being handled.
    static constexpr MapEntry<D> map[] = {
        On<D>(Notify::SelChange, IDC_EDITOR_TABLE, &D::OnCurrentMoved),
        On<D>(Notify::CellClick, IDC_EDITOR_TABLE, &D::OnCellClicked),
        On<D>(Notify::CellEdited, IDC_EDITOR_TABLE, &D::OnCellEdited),
        On<D>(Notify::KeyDown, IDC_EDITOR_TABLE, &D::OnTableKey),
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

void CPatternEditorDialog::OnCurrentMoved() {
    // A negative row means the notice names none; the old current row stays, since row_ is used as
    // an index elsewhere.
    if (NoticeRow() < 0) return;
    row_ = NoticeRow();
    column_ = NoticeColumn();
    ShowCurrent();
}

// A click on a bit sets or clears it; the value follows. A click that adds
// rows to the choice (Control, Shift) only chooses.
void CPatternEditorDialog::OnCellClicked() {
    row_ = NoticeRow();
    column_ = NoticeColumn();
    // Subtracting kEditorBit0 turns a table column into a bit number: column 3 is bit 0 (A1.0),
    // column 11 is bit 8 (A3.0).
    const bool bit = column_ >= kEditorBit0 && column_ < kEditorBit0 + kPatternBitCount;
    if (bit && TableSelection(IDC_EDITOR_TABLE) == std::vector<int>{row_} &&
        editor_.ToggleBit(size_t(row_), column_ - kEditorBit0)) {
        ShowAll();
        return;
    }
    ShowCurrent();
}

// A typed cell is checked at once; in the row below the last it makes a row.
void CPatternEditorDialog::OnCellEdited() {
    row_ = NoticeRow();
    column_ = NoticeColumn();
    const int column = PatternColumnOf(column_);
    // The value goes into editor_ first; ShowAll then writes the cells from there, so the table
    // does not keep text the pattern does not hold.
    if (column >= 0) editor_.SetCell(size_t(row_), column, Trimmed(TableCell(IDC_EDITOR_TABLE, row_, column_)));
    ShowAll();
}

// Keys as in a spreadsheet: Ctrl+C, Ctrl+V, Ctrl+Z, Ctrl+Y; Space sets or
// clears the current bit. Any other key is the table's (moving, typing).
void CPatternEditorDialog::OnTableKey() {
    const KeyCode key = NoticeKey();
    const unsigned mods = NoticeModifiers();
    // Modifiers are compared for equality, so Ctrl+Shift+C is not a copy and goes on to the table.
    if (mods == Modifier::Control && key == CharKey('C'))
        OnCopy();
    else if (mods == Modifier::Control && key == CharKey('V'))
        OnPaste();
    else if (mods == Modifier::Control && key == CharKey('Z'))
        OnUndo();
    else if ((mods == Modifier::Control && key == CharKey('Y')) ||
             (mods == (Modifier::Control | Modifier::Shift) && key == CharKey('Z')))
        OnRedo();
    else if (mods == Modifier::None && key == KeyCode::Space && column_ >= kEditorBit0 &&
             column_ < kEditorBit0 + kPatternBitCount) {
        // On a bit column Space is used up even when no bit could be changed; only the last branch
        // leaves a key to the table.
        if (editor_.ToggleBit(size_t(row_), column_ - kEditorBit0)) ShowAll();
    } else
        LeaveKey();
}

void CPatternEditorDialog::ShowAll() {
    // The upper limit is RowCount() and not one less, because the empty row is a valid current
    // row.
    row_ = std::clamp(row_, 0, int(editor_.RowCount()));
    column_ = std::clamp(column_, int(kEditorNext), kEditorColumns - 1);
    ShowTable();
    // Has to come before ShowCurrent, which looks up the current row in the pass_ filled here.
    ShowPreview();
    ShowCurrent();
}

// One table row per pattern row and an empty one below them for the next;
// a set bit is filled, a cell the load would refuse marked with its message.
void CPatternEditorDialog::ShowTable() {
    const int id = IDC_EDITOR_TABLE;
    // The table grows and shrinks only at its end, and the loop below rewrites all cells, so a row
    // inserted in the middle just shifts the contents down.
    const size_t count = editor_.RowCount();
    while (size_t(TableRowCount(id)) > count + 1) TableRemoveRow(id, TableRowCount(id) - 1);
    while (size_t(TableRowCount(id)) < count + 1) TableAddRow(id, std::vector<std::string>(kEditorColumns));

    std::vector<std::array<std::string, kPatternFieldCount>> notes(count);
    for (const PatternProblem& p : editor_.Problems()) {
        // Problems that belong to no cell, such as those of the whole pattern, are left out here;
        // ShowState can still show them below the table.
        if (p.Row >= count || p.Column < 0 || p.Column >= kPatternFieldCount) continue;
        std::string& note = notes[p.Row][size_t(p.Column)];
        note += (note.empty() ? "" : "\n") + p.Message;
    }
    for (size_t r = 0; r <= count; ++r) {
        const int row = int(r);
        // notes has count entries, so the extra pass for the empty row must not index it.
        const bool real = r < count;
        TableSetCell(id, row, kEditorStep, real ? std::to_string(r) : "");
        for (int c = 0; c < kPatternFieldCount; ++c) {
            TableSetCell(id, row, kTableColumnOf[c], real ? editor_.Cell(r, c) : "");
            const std::string& note = real ? notes[r][size_t(c)] : std::string();
            // An empty mark is written as well, so that a cell loses its colour and message once
            // its problem is solved.
            TableMarkCell(id, row, kTableColumnOf[c],
                          note.empty() ? CellMark{} : CellMark{kProblemColor, std::nullopt, note, {}});
        }
        for (int b = 0; b < kPatternBitCount; ++b) {
            // '-': the value is no number
            const char state = real ? BitText(editor_.Bit(r, b)) : '\0';
            // The zero character stands for the empty row and must become an empty string, not a
            // string holding one zero character.
            TableSetCell(id, row, kEditorBit0 + b, state ? std::string(1, state) : std::string());
            TableMarkCell(id, row, kEditorBit0 + b,
                          state == '1' ? CellMark{kBitOnColor, std::nullopt, "", {}} : CellMark{});
        }
    }
    TableSetCurrent(id, row_, column_);
    if (TableSelection(id).empty()) TableSelect(id, {row_});
}

// The current row's problems below the table; else where the first one is.
void CPatternEditorDialog::ShowCurrent() {
    // Enough when only the current cell moved: the cells and pass_ stay valid and are not built
    // again.
    MarkPreviewRow();
    ShowState();
}

void CPatternEditorDialog::ShowState() {
    const size_t count = editor_.RowCount();
    std::string problem = size_t(row_) < count ? RowProblems(row_) : "";
    if (problem.empty() && !editor_.Problems().empty()) {
        const PatternProblem& p = editor_.Problems().front();
        // A problem without a row concerns the whole pattern and gets no step number. Otherwise
        // the number counts from 0 like the step column, so row 3 reads "Schritt 3".
        problem = p.Row == PatternEditor::npos ? p.Message : "Schritt " + std::to_string(p.Row) + ": " + p.Message;
    }
    SetText(IDC_EDITOR_PROBLEM, problem);
    SetText(IDC_EDITOR_FILE, "Datei: " + FileName() + (editor_.Dirty() ? " (geändert)" : ""));
    // Follows the table only; whether the main window takes a pattern now is asked in OnHandOver.
    Enable(IDC_EDITOR_HAND_OVER, editor_.Loadable());
    Enable(IDC_EDITOR_UNDO, editor_.CanUndo());
    Enable(IDC_EDITOR_REDO, editor_.CanRedo());
    size_t first = 0, chosen = 0;
    const bool any = ChosenRows(first, chosen);
    for (int id : {IDC_EDITOR_REMOVE_ROWS, IDC_EDITOR_COPY}) Enable(id, any);
    Enable(IDC_EDITOR_MOVE_UP, any && first > 0);
    // Of five rows, 2 and 3 can move down since 2 + 2 = 4 is below 5; 3 and 4 cannot, since 3 + 2
    // = 5.
    Enable(IDC_EDITOR_MOVE_DOWN, any && first + chosen < count);
}

// One pass as the main window would run it: each step holds its outputs for
// its time, a time below the step timer's shortest period for that period.
void CPatternEditorDialog::ShowPreview() {
    pass_ = editor_.Pass();
    if (const auto after = editor_.AfterPass()) pass_.push_back(*after);
    std::vector<OutputRow> lines;
    lines.reserve(pass_.size());
    // Microseconds in 64 bits: the steps' times are 32-bit milliseconds, and their product with
    // 1000 could overflow 32 bits.
    int64_t us = 0;
    for (const PatternPassStep& s : pass_) {
        // A line carries its step's start, so us grows only afterwards: times of 100 and 250 ms,
        // if not below the shortest period, put the lines at 0, 100000 and 350000. The value 0x3F1
        // splits into 0xF1 for A1 and 0x3 for A3.
        lines.push_back({us, uint8_t(s.Value & 0xFF), uint8_t((s.Value >> 8) & 0x0F)});
        us += int64_t(std::max<uint32_t>(s.Time, Dialog::kShortestTimerMs)) * 1000;
    }
    preview_.AssignOutputs(lines);
}

// The mark follows the current row; a zoomed preview scrolls to it.
void CPatternEditorDialog::MarkPreviewRow() {
    int line = -1;
    // The first match wins, so a row that occurs twice in the pass is marked at its first step. A
    // row the pass does not reach, or the empty row, leaves -1 and no mark.
    for (size_t k = 0; k < pass_.size() && line < 0 && size_t(row_) < editor_.RowCount(); ++k)
        if (pass_[k].Row == size_t(row_)) line = int(k);
    preview_.SetCurrentLine(line);
    if (line < 0) return;
    const auto column = preview_.CursorColumn();
    // Scrolls only when the line lies outside the view, so moving within it keeps the picture
    // still. The line then lands a quarter of the way in: with 800 columns of 50 units, the view
    // starts 10000 units, or 200 columns, before it.
    const TimingView& view = preview_.ViewRange();
    if (column && (*column < 0 || *column >= view.Columns))
        preview_.ScrollTo(double(preview_.Model().LineStart(size_t(line))) - view.Columns * view.UnitsPerColumn / 4);
}
