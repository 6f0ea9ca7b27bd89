// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog framework: a dialog built from its template holds the state of
// every control. That state is the single truth; a host view mirrors it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Drawing.h"
#include "platform/Host.h"
#include "platform/LineStore.h"
#include "platform/TableState.h"
#include "platform/Template.h"

class DataExchange;

// Change: the user changed an edit's text (each keystroke, as typed).
// CellClick, CellEdited, HeaderClick and KeyDown come from tables:
// NoticeRow(), NoticeColumn(), NoticeKey() and NoticeModifiers() tell the
// details; a table's SelChange tells the current cell.
enum class Notify { Clicked, SelChange, Command, Change, CellClick, CellEdited, HeaderClick, KeyDown };

// Whether a box belongs to the dialog that shows it. A box of the dialog
// keeps the dialog from being used until it is closed; a box without owner
// leaves every window usable.
enum class Owner { Dialog, None };

// For tables: TableReset (headers, rows, order or flags: anything),
// TableInsert and TableRemove (index: the row), TableRow (index: the row
// whose cells or marks changed), TableSelection (selected rows, current cell).
enum class Change {
    Text,
    Enabled,
    Check,
    Icon,
    Items,
    Selection,
    ListReset,
    ListAppend,
    ListSelection,
    Focus,
    Limit,
    WindowIcon,
    Content,
    TableReset,
    TableInsert,
    TableRemove,
    TableRow,
    TableSelection
};

struct ControlState {
    const ControlTemplate* tpl = nullptr;
    std::string text;
    bool enabled = true;
    int checked = 0;
    int icon = 0;
    size_t textLimit = 0;  // characters; 0: no limit
    // combo boxes
    std::vector<std::string> items;
    int selection = -1;
    // list box: lines held compactly, selection as flags
    LineStore lines;
    std::vector<char> selected;
    int caret = -1;
    // drawn control: who paints it (none: the host leaves it blank)
    DrawnControl* drawn = nullptr;
    // table: headers from the template's items, sortable by Style::Sortable
    TableState table;
};

// A view mirrors a dialog's control state (the Qt host's widgets).
class DialogView {
public:
    virtual ~DialogView() = default;
    // For ListAppend, index is the first new line; for ListSelection the one
    // line whose selection or caret changed (-1: any may have); otherwise -1.
    virtual void ControlChanged(int id, Change what, int index) = 0;
    virtual void WindowChanged(Change what) = 0;
};

class Dialog {
public:
    Dialog(Host& host, const DialogTemplate& tpl);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // ---- acting as the user: change the control, then dispatch ----
    enum class Key { Enter, Escape };
    void Click(int id);
    void SelectItem(int id, int index);
    void TypeText(int id, const std::string& text);
    void SetListSelection(int id, const std::vector<int>& lines, int caret);
    void PressKey(Key key);
    void ChooseMenu(int command);
    void ChooseSystemMenu(unsigned code);
    void Close();
    // on a table, rows and columns counted as shown (sorted): a click into a
    // cell makes it the current one and its row the selection (Control adds
    // or removes the row, Shift selects from the current row on).
    void ClickCell(int id, int row, int column, unsigned modifiers = Modifier::None);
    // Types a text into a cell and ends the edit; false where the cell takes
    // no text (column not editable, out of range, control disabled).
    bool EditCell(int id, int row, int column, const std::string& text);
    // Sorts by the column where the table is sortable (again: the other way).
    void ClickHeader(int id, int column);
    // Selects rows with the keyboard or by dragging; the current cell moves.
    void SelectRows(int id, const std::vector<int>& rows, int currentRow, int currentColumn);
    // on a drawn control, in its pixels
    void MouseOn(int id, const MouseEvent& e);
    void WheelOn(int id, int steps, int x, int y, unsigned modifiers = Modifier::None);
    // Also on a table: a KeyDown notice; true when the dialog took the key.
    bool KeyOn(int id, KeyCode key, unsigned modifiers = Modifier::None);
    void ScrollOn(int id, int value);

    // ---- life ----
    int DoModal(Dialog* owner = nullptr);
    // A window of its own, without a modal run (EndDialog hides it).
    void Create(Dialog* owner = nullptr);
    bool IsModeless() const { return modeless_; }
    void InitDialog();  // the window exists: runs OnInitDialog
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    // A box or file dialog owned by this dialog disables it while open: user
    // actions do nothing then. Calls nest.
    void EnableWindow(bool on) { windowDisabled_ += on ? -1 : 1; }
    bool IsWindowEnabled() const { return windowDisabled_ <= 0; }
    int Result() const { return result_; }

    // ---- timers; the host delivers ticks through DeliverTimer ----
    static constexpr unsigned kShortestTimerMs = 1;
    void SetTimer(int id, unsigned ms);         // below the shortest period: the shortest
    void SetTimerFromDue(int id, unsigned ms);  // Host::SetTimerFromDue
    void KillTimer(int id);
    // Set by SetTimer until KillTimer: the one record of which timers run.
    bool TimerRunning(int id) const;
    void DeliverTimer(int id);
    // A tick of this timer is being handled (its handler waits in a box).
    bool TickRunning(int id) const;

    // ---- data exchange: true = validate and read, false = show ----
    bool UpdateData(bool saveAndValidate = true);

    // ---- control access for handlers and views ----
    const DialogTemplate& Template() const { return *tpl_; }
    Host& GetHost() const { return host_; }
    bool Has(int id) const;
    const ControlState& State(int id) const;
    const std::vector<ControlState>& Controls() const { return controls_; }

    std::string GetText(int id) const;
    void SetText(int id, const std::string& text);
    void SetTextLimit(int id, size_t limit);
    bool IsEnabled(int id) const;
    void Enable(int id, bool on);
    int GetCheck(int id) const;
    void SetCheck(int id, int check);
    int GetIcon(int id) const;
    void SetIcon(int id, int icon);
    int FocusId() const { return focus_; }
    void SetFocus(int id);
    int WindowIcon() const { return windowIcon_; }
    void SetWindowIcon(int icon);
    // What a drawn control shows has changed (Change::Content).
    void Redraw(int id);
    // Who paints a drawn control; it must outlive the dialog's window.
    void SetDrawn(int id, DrawnControl* owner);
    DrawnControl* Drawn(int id) const;
    // The host's drawing area changed size (not a user action: always passed on).
    void ResizeDrawn(int id, int width, int height, const TextMetrics& metrics);

    // combo boxes
    void ComboReset(int id);
    void ComboAdd(int id, const std::string& item);
    int ComboCount(int id) const;
    std::string ComboItem(int id, int index) const;
    int ComboSelection(int id) const;
    void ComboSelect(int id, int index);  // out of range: no selection

    // list box
    void ListReset(int id);
    int ListAdd(int id, std::string_view line);
    // Appends a batch of lines with one notice to the view (a loaded file).
    void ListAddLines(int id, LineStore&& lines);
    int ListCount(int id) const;
    std::string_view ListLine(int id, int index) const;
    bool ListIsSelected(int id, int index) const;
    std::vector<int> ListSelection(int id) const;
    int ListCaret(int id) const;
    void ListSelect(int id, int index, bool on);
    // Makes a line the current one (caret) without a selection notice to the
    // dialog's handlers: only the user's own changes dispatch.
    void ListSetCaret(int id, int index);
    // The line a list selection notice is about: the line the user has just
    // clicked or moved to (-1: none). Valid while the notice is handled.
    int NoticeLine() const { return noticeLine_; }

    // table: rows and columns counted as shown (sorted)
    // New headers empty the table.
    void TableSetColumns(int id, const std::vector<std::string>& headers);
    void TableReset(int id);  // removes every row; the sort stays
    // A row; a short one is filled up with empty cells. data: the dialog's
    // own key of the row. In a sorted table the row goes where the sort puts
    // it; returns where it went.
    int TableAddRow(int id, std::vector<std::string> cells, int64_t data = 0);
    int TableAddRow(int id, TableRow row);  // with its marks
    // Many rows with one notice to the view (marks and data included).
    void TableAddRows(int id, std::vector<TableRow> rows);
    void TableRemoveRow(int id, int row);
    // Changing a cell does not sort again.
    void TableSetCell(int id, int row, int column, const std::string& text);
    void TableMarkCell(int id, int row, int column, const CellMark& mark);
    void TableSetSortable(int id, bool on);
    void TableSetEditable(int id, int column, bool on);
    // Numbers by value and before texts, texts by their bytes; stable.
    void TableSort(int id, int column, bool ascending);
    // The program's own moves: no notice to the handlers.
    void TableSetCurrent(int id, int row, int column);
    void TableSelect(int id, const std::vector<int>& rows);
    const TableState& Table(int id) const;
    int TableRowCount(int id) const;
    int TableColumnCount(int id) const;
    std::string TableCell(int id, int row, int column) const;  // "" out of range
    CellMark TableMark(int id, int row, int column) const;
    int64_t TableRowData(int id, int row) const;
    int TableFindRow(int id, int64_t data) const;  // -1: none
    std::vector<int> TableSelection(int id) const;
    int TableCurrentRow(int id) const { return Table(id).currentRow; }
    int TableCurrentColumn(int id) const { return Table(id).currentColumn; }
    bool TableIsEditable(int id, int column) const;
    // The cell or header a table notice is about (-1: none); for KeyDown the
    // current cell. Valid while the notice is handled.
    int NoticeRow() const { return noticeRow_; }
    int NoticeColumn() const { return noticeColumn_; }
    KeyCode NoticeKey() const { return noticeKey_; }
    unsigned NoticeModifiers() const { return noticeModifiers_; }
    // A KeyDown handler that leaves the key to the control (moving, editing).
    void LeaveKey() { keyTaken_ = false; }

    // A box owned by this dialog.
    int MessageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons = MsgButtons::Ok);
    int MessageBox(Owner owner, const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons = MsgButtons::Ok);

    void SetView(DialogView* view) { view_ = view; }
    DialogView* View() const { return view_; }

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange&) {}
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnTimer(int) {}
    virtual void OnSysCommand(unsigned code);
    // The class's message map; returns false when nothing is bound.
    virtual bool OnNotify(Notify, int) { return false; }

    // One row of a message map: a handler for one number, or one that takes
    // the number for a range of controls.
    template <class D>
    struct MapEntry {
        Notify code;
        int first;
        int last;
        void (D::*handler)() = nullptr;
        void (D::*rangeHandler)(int) = nullptr;
    };
    template <class D>
    static constexpr MapEntry<D> On(Notify code, int id, void (D::*fn)()) {
        return {code, id, id, fn, nullptr};
    }
    template <class D>
    static constexpr MapEntry<D> OnRange(Notify code, int first, int last, void (D::*fn)(int)) {
        return {code, first, last, nullptr, fn};
    }
    template <class D>
    static bool Dispatch(D* self, std::span<const MapEntry<D>> map, Notify code, int id) {
        for (const auto& e : map)
            if (e.code == code && id >= e.first && id <= e.last) {
                if (e.handler)
                    (self->*e.handler)();
                else
                    (self->*e.rangeHandler)(id);
                return true;
            }
        return false;
    }

    // Extra items of the system menu (the Qt host offers them in a context menu).
    void AppendSystemMenu(const std::string& text, unsigned code) { systemMenu_.push_back({text, int(code)}); }

public:
    const std::vector<MenuItem>& SystemMenuExtras() const { return systemMenu_; }

private:
    friend class DataExchange;
    ControlState& MutableState(int id);
    ControlState* Find(int id);
    const ControlState* Find(int id) const;
    void NotifyChange(int id, Change what, int index = -1);
    void DispatchCommand(Notify code, int id);
    TableState& TableOf(int id);
    TableState* UsableTable(int id);
    void DispatchCell(Notify code, int id, int row, int column);
    bool TableKey(int id, KeyCode key, unsigned modifiers);

    Host& host_;
    const DialogTemplate* tpl_;
    std::vector<ControlState> controls_;
    DialogView* view_ = nullptr;
    int focus_ = -1;
    int noticeLine_ = -1;
    int noticeRow_ = -1;
    int noticeColumn_ = -1;
    KeyCode noticeKey_ = KeyCode::Escape;
    unsigned noticeModifiers_ = 0;
    bool keyTaken_ = false;
    int windowIcon_ = 0;
    bool ended_ = false;
    bool modeless_ = false;
    int windowDisabled_ = 0;
    int result_ = 0;
    std::vector<int> timersInTick_;
    std::vector<int> runningTimers_;
    std::vector<MenuItem> systemMenu_;
};

// Selection of the system menu's Close.
constexpr unsigned SC_CLOSE = 0xF060;
