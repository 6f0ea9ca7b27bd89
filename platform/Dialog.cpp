// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/DataExchange.h"
#include "platform/Utf8.h"

Dialog::Dialog(Host& host, const DialogTemplate& tpl) : host_(host), tpl_(&tpl) {
    controls_.reserve(tpl.controls.size());
    for (const auto& t : tpl.controls) {
        ControlState c;
        c.tpl = &t;
        c.enabled = !(t.style & Style::Disabled);
        c.icon = t.image;
        if (t.kind == ControlKind::Table) {
            c.table.headers = t.items;
            c.table.editable.assign(t.items.size(), 0);
            c.table.sortable = (t.style & Style::Sortable) != 0;
        } else {
            c.items = t.items;
        }
        if (t.kind != ControlKind::Edit && t.kind != ControlKind::Combo && t.kind != ControlKind::ComboList)
            c.text = t.caption;
        controls_.push_back(std::move(c));
    }
}

Dialog::~Dialog() { host_.DialogGone(*this); }

ControlState* Dialog::Find(int id) {
    if (id < 0) return nullptr;
    for (auto& c : controls_)
        if (c.tpl->id == id) return &c;
    return nullptr;
}
const ControlState* Dialog::Find(int id) const { return const_cast<Dialog*>(this)->Find(id); }

bool Dialog::Has(int id) const { return Find(id) != nullptr; }

ControlState& Dialog::MutableState(int id) {
    ControlState* c = Find(id);
    // A wrong number is a fault in the program, in every build type: stop
    // at once and say which, instead of working on some other control.
    if (!c) {
        const std::string message =
            "Quendrix: unknown control number " + std::to_string(id) + " in dialog " + std::to_string(tpl_->id) + "\n";
        std::fputs(message.c_str(), stderr);
        std::abort();
    }
    return *c;
}
const ControlState& Dialog::State(int id) const { return const_cast<Dialog*>(this)->MutableState(id); }

void Dialog::NotifyChange(int id, Change what, int index) {
    if (view_) view_->ControlChanged(id, what, index);
}

// ---------------------------------------------------------------- user actions

void Dialog::Click(int id) {
    if (!IsWindowEnabled()) return;
    ControlState* c = Find(id);
    if (c) {
        if (!c->enabled || ended_) return;
        switch (c->tpl->kind) {
        case ControlKind::CheckBox:
        case ControlKind::PushLikeCheckBox: SetCheck(id, c->checked ? 0 : 1); break;
        case ControlKind::RadioButton: {
            // check this one, clear the rest of its group
            size_t i = size_t(c - controls_.data());
            size_t start = i;
            while (start > 0 && !(controls_[start].tpl->style & Style::Group) &&
                   controls_[start - 1].tpl->kind == ControlKind::RadioButton)
                --start;
            for (size_t k = start; k < controls_.size(); ++k) {
                const auto& o = controls_[k];
                if (k > start && ((o.tpl->style & Style::Group) || o.tpl->kind != ControlKind::RadioButton)) break;
                SetCheck(o.tpl->id, k == i ? 1 : 0);
            }
            break;
        }
        case ControlKind::PushButton:
        case ControlKind::IconButton: break;
        default: return;  // nothing to click
        }
    } else if (id != IDOK && id != IDCANCEL) {
        return;
    }
    DispatchCommand(Notify::Clicked, id);
}

void Dialog::SelectItem(int id, int index) {
    ControlState* c = Find(id);
    if (!c || !c->enabled || ended_ || !IsWindowEnabled()) return;
    if (c->tpl->kind == ControlKind::ListBox) {
        SetListSelection(id, {index}, index);
        return;
    }
    if (index < 0 || index >= int(c->items.size())) return;
    ComboSelect(id, index);
    DispatchCommand(Notify::SelChange, id);
}

void Dialog::TypeText(int id, const std::string& text) {
    ControlState* c = Find(id);
    if (!c || !c->enabled || ended_ || !IsWindowEnabled()) return;
    auto kind = c->tpl->kind;
    if (kind != ControlKind::Edit && kind != ControlKind::Combo) return;
    std::string t;
    if (c->tpl->style & Style::DigitsOnly) {
        for (char ch : text)
            if (ch >= '0' && ch <= '9') t += ch;
    } else {
        t = text;
    }
    if (c->textLimit) t.resize(utf8::PrefixBytes(t, c->textLimit));
    if (kind == ControlKind::Combo && c->selection != -1) {
        c->selection = -1;  // a typed text is no item
        NotifyChange(id, Change::Selection);
    }
    SetText(id, t);
    SetFocus(id);
    DispatchCommand(Notify::Change, id);
}

void Dialog::SetListSelection(int id, const std::vector<int>& lines, int caret) {
    ControlState* c = Find(id);
    if (!c || !c->enabled || ended_ || !IsWindowEnabled() || c->tpl->kind != ControlKind::ListBox) return;
    std::fill(c->selected.begin(), c->selected.end(), 0);
    for (int i : lines)
        if (i >= 0 && i < int(c->lines.size())) c->selected[size_t(i)] = 1;
    c->caret = (caret >= 0 && caret < int(c->lines.size())) ? caret : -1;
    NotifyChange(id, Change::ListSelection);
    const int outer = noticeLine_;
    noticeLine_ = c->caret;
    DispatchCommand(Notify::SelChange, id);
    noticeLine_ = outer;
}

void Dialog::PressKey(Key key) {
    if (ended_ || !IsWindowEnabled()) return;
    if (key == Key::Escape) {
        DispatchCommand(Notify::Clicked, IDCANCEL);
        return;
    }
    // Enter presses the default button, or OK when there is none.
    for (const auto& c : controls_)
        if (c.tpl->kind == ControlKind::PushButton && (c.tpl->style & Style::Default)) {
            if (c.enabled) DispatchCommand(Notify::Clicked, c.tpl->id);
            return;
        }
    DispatchCommand(Notify::Clicked, IDOK);
}

void Dialog::ChooseMenu(int command) {
    if (ended_ || !IsWindowEnabled()) return;
    DispatchCommand(Notify::Command, command);
}

void Dialog::ChooseSystemMenu(unsigned code) {
    if (ended_ || !IsWindowEnabled()) return;
    OnSysCommand(code);
}

void Dialog::Close() {
    if (ended_ || !IsWindowEnabled()) return;
    OnCancel();
}

// A drawn control takes the user's input while it and its window are usable.
static DrawnControl* Usable(const ControlState* c) {
    return c && c->enabled && c->tpl->kind == ControlKind::Drawn ? c->drawn : nullptr;
}

void Dialog::MouseOn(int id, const MouseEvent& e) {
    if (ended_ || !IsWindowEnabled()) return;
    if (DrawnControl* d = Usable(Find(id))) {
        if (e.action == MouseAction::Press) SetFocus(id);
        d->Mouse(e);
    }
}

void Dialog::WheelOn(int id, int steps, int x, int y, unsigned modifiers) {
    if (ended_ || !IsWindowEnabled()) return;
    if (DrawnControl* d = Usable(Find(id))) d->Wheel(steps, x, y, modifiers);
}

bool Dialog::KeyOn(int id, KeyCode key, unsigned modifiers) {
    if (ended_ || !IsWindowEnabled()) return false;
    if (UsableTable(id)) return TableKey(id, key, modifiers);
    DrawnControl* d = Usable(Find(id));
    return d && d->Key(key, modifiers);
}

void Dialog::ScrollOn(int id, int value) {
    if (ended_ || !IsWindowEnabled()) return;
    if (DrawnControl* d = Usable(Find(id))) d->ScrollBarMoved(value);
}

void Dialog::DispatchCommand(Notify code, int id) {
    if (OnNotify(code, id)) return;
    if (code == Notify::Clicked || code == Notify::Command) {
        if (id == IDOK)
            OnOK();
        else if (id == IDCANCEL)
            OnCancel();
    }
}

// ---------------------------------------------------------------- life

int Dialog::DoModal(Dialog* owner) {
    ended_ = false;
    return host_.RunModal(*this, owner);
}

void Dialog::Create(Dialog* owner) {
    ended_ = false;
    modeless_ = true;
    host_.ShowModeless(*this, owner);
}

void Dialog::InitDialog() {
    if (OnInitDialog()) {
        // focus to the first enabled control that takes it
        for (const auto& c : controls_) {
            auto k = c.tpl->kind;
            if (c.enabled && k != ControlKind::Label && k != ControlKind::GroupBox && k != ControlKind::EtchedLine &&
                k != ControlKind::Bitmap) {
                SetFocus(c.tpl->id);
                break;
            }
        }
    }
}

void Dialog::EndDialog(int result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
    host_.EndModal(*this, result);
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::OnSysCommand(unsigned code) {
    if ((code & 0xFFF0) == SC_CLOSE) OnCancel();
}

// ---------------------------------------------------------------- timers

// Both hosts get the same period: 0 would be a busy loop on a real event loop.
void Dialog::SetTimer(int id, unsigned ms) {
    host_.SetTimer(*this, id, std::max(ms, kShortestTimerMs));
    if (!TimerRunning(id)) runningTimers_.push_back(id);
}

void Dialog::SetTimerFromDue(int id, unsigned ms) {
    host_.SetTimerFromDue(*this, id, std::max(ms, kShortestTimerMs));
    if (!TimerRunning(id)) runningTimers_.push_back(id);
}

void Dialog::KillTimer(int id) {
    host_.KillTimer(*this, id);
    std::erase(runningTimers_, id);
}

bool Dialog::TimerRunning(int id) const {
    return std::find(runningTimers_.begin(), runningTimers_.end(), id) != runningTimers_.end();
}

bool Dialog::TickRunning(int id) const {
    return std::find(timersInTick_.begin(), timersInTick_.end(), id) != timersInTick_.end();
}

void Dialog::DeliverTimer(int id) {
    // A tick whose previous tick of the same timer is still being handled
    // (waiting in a box) is dropped, so nesting stays bounded.
    if (TickRunning(id)) return;
    timersInTick_.push_back(id);
    OnTimer(id);
    timersInTick_.erase(std::find(timersInTick_.begin(), timersInTick_.end(), id));
}

// ---------------------------------------------------------------- exchange

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

// ---------------------------------------------------------------- controls

std::string Dialog::GetText(int id) const { return State(id).text; }

void Dialog::SetText(int id, const std::string& text) {
    auto& c = MutableState(id);
    if (c.text == text) return;
    c.text = text;
    NotifyChange(id, Change::Text);
}

void Dialog::SetTextLimit(int id, size_t limit) {
    auto& c = MutableState(id);
    if (c.textLimit == limit) return;
    c.textLimit = limit;
    NotifyChange(id, Change::Limit);
}

bool Dialog::IsEnabled(int id) const { return State(id).enabled; }

void Dialog::Enable(int id, bool on) {
    auto& c = MutableState(id);
    if (c.enabled == on) return;
    c.enabled = on;
    NotifyChange(id, Change::Enabled);
}

int Dialog::GetCheck(int id) const { return State(id).checked; }

void Dialog::SetCheck(int id, int check) {
    auto& c = MutableState(id);
    if (c.checked == check) return;
    c.checked = check;
    NotifyChange(id, Change::Check);
}

int Dialog::GetIcon(int id) const { return State(id).icon; }

void Dialog::SetIcon(int id, int icon) {
    auto& c = MutableState(id);
    if (c.icon == icon) return;
    c.icon = icon;
    NotifyChange(id, Change::Icon);
}

void Dialog::SetFocus(int id) {
    if (focus_ == id) return;
    focus_ = id;
    NotifyChange(id, Change::Focus);
}

void Dialog::SetWindowIcon(int icon) {
    if (windowIcon_ == icon) return;
    windowIcon_ = icon;
    if (view_) view_->WindowChanged(Change::WindowIcon);
}

void Dialog::Redraw(int id) {
    MutableState(id);
    NotifyChange(id, Change::Content);
}

void Dialog::SetDrawn(int id, DrawnControl* owner) {
    auto& c = MutableState(id);
    if (c.tpl->kind != ControlKind::Drawn) {
        std::fprintf(stderr, "Quendrix: control %d of dialog %d is not drawn\n", id, tpl_->id);
        std::abort();
    }
    c.drawn = owner;
    NotifyChange(id, Change::Content);
}

DrawnControl* Dialog::Drawn(int id) const { return State(id).drawn; }

void Dialog::ResizeDrawn(int id, int width, int height, const TextMetrics& metrics) {
    if (DrawnControl* d = State(id).drawn) d->Resized(std::max(width, 1), std::max(height, 1), metrics);
}

void Dialog::ComboReset(int id) {
    auto& c = MutableState(id);
    c.items.clear();
    c.selection = -1;
    c.text.clear();
    NotifyChange(id, Change::Items);
}

void Dialog::ComboAdd(int id, const std::string& item) {
    MutableState(id).items.push_back(item);
    NotifyChange(id, Change::Items);
}

int Dialog::ComboCount(int id) const { return int(State(id).items.size()); }

std::string Dialog::ComboItem(int id, int index) const {
    const auto& c = State(id);
    return (index >= 0 && index < int(c.items.size())) ? c.items[size_t(index)] : std::string();
}

int Dialog::ComboSelection(int id) const { return State(id).selection; }

void Dialog::ComboSelect(int id, int index) {
    auto& c = MutableState(id);
    if (index < 0 || index >= int(c.items.size())) index = -1;
    std::string text = index >= 0 ? c.items[size_t(index)] : std::string();
    if (c.selection == index && c.text == text) return;
    c.selection = index;
    c.text = std::move(text);
    NotifyChange(id, Change::Selection);
}

void Dialog::ListReset(int id) {
    auto& c = MutableState(id);
    c.lines.clear();
    c.selected.clear();
    c.selected.shrink_to_fit();
    c.caret = -1;
    NotifyChange(id, Change::ListReset);
}

int Dialog::ListAdd(int id, std::string_view line) {
    auto& c = MutableState(id);
    c.lines.push_back(line);
    c.selected.push_back(0);
    int index = int(c.lines.size()) - 1;
    NotifyChange(id, Change::ListAppend, index);
    return index;
}

void Dialog::ListAddLines(int id, LineStore&& lines) {
    auto& c = MutableState(id);
    if (lines.empty()) return;
    const int first = int(c.lines.size());
    if (c.lines.empty())
        c.lines = std::move(lines);
    else
        c.lines.append(lines);
    c.selected.resize(c.lines.size(), 0);
    NotifyChange(id, Change::ListAppend, first);
}

int Dialog::ListCount(int id) const { return int(State(id).lines.size()); }

std::string_view Dialog::ListLine(int id, int index) const {
    const auto& c = State(id);
    return (index >= 0 && size_t(index) < c.lines.size()) ? c.lines[size_t(index)] : std::string_view();
}

bool Dialog::ListIsSelected(int id, int index) const {
    const auto& c = State(id);
    return index >= 0 && index < int(c.selected.size()) && c.selected[size_t(index)];
}

std::vector<int> Dialog::ListSelection(int id) const {
    const auto& c = State(id);
    std::vector<int> out;
    for (size_t i = 0; i < c.selected.size(); ++i)
        if (c.selected[i]) out.push_back(int(i));
    return out;
}

int Dialog::ListCaret(int id) const { return State(id).caret; }

void Dialog::ListSelect(int id, int index, bool on) {
    auto& c = MutableState(id);
    if (index < 0 || index >= int(c.lines.size())) return;
    if (c.selected[size_t(index)] == (on ? 1 : 0)) return;
    c.selected[size_t(index)] = on ? 1 : 0;
    NotifyChange(id, Change::ListSelection, index);
}

void Dialog::ListSetCaret(int id, int index) {
    auto& c = MutableState(id);
    if (index < 0 || index >= int(c.lines.size())) index = -1;
    if (c.caret == index) return;
    c.caret = index;
    NotifyChange(id, Change::ListSelection, index);
}

int Dialog::MessageBox(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons) {
    return MessageBox(Owner::Dialog, text, caption, icon, buttons);
}

int Dialog::MessageBox(Owner owner, const std::string& text, const std::string& caption, MsgIcon icon,
                       MsgButtons buttons) {
    return host_.MessageBox(owner == Owner::Dialog ? this : nullptr, text, caption, icon, buttons);
}

// ---------------------------------------------------------------- tables

namespace {
std::optional<long long> WholeNumber(const std::string& s) {
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Numbers by value and before texts; texts by their bytes.
bool CellLess(const std::string& a, const std::string& b) {
    const auto na = WholeNumber(a), nb = WholeNumber(b);
    if (na && nb) return *na < *nb;
    if (na || nb) return bool(na);
    return a < b;
}

bool RowBefore(const TableState& t, const TableRow& a, const TableRow& b) {
    const auto c = size_t(t.sortColumn);
    return t.sortAscending ? CellLess(a.cells[c], b.cells[c]) : CellLess(b.cells[c], a.cells[c]);
}

bool InTable(const TableState& t, int row, int column) {
    return row >= 0 && row < int(t.rows.size()) && column >= 0 && column < int(t.headers.size());
}

void FitRow(const TableState& t, TableRow& row) {
    row.cells.resize(t.headers.size());
    if (!row.marks.empty()) row.marks.resize(t.headers.size());
    row.selected = false;
}
}  // namespace

TableState& Dialog::TableOf(int id) {
    auto& c = MutableState(id);
    if (c.tpl->kind != ControlKind::Table) {
        std::fprintf(stderr, "Quendrix: control %d of dialog %d is no table\n", id, tpl_->id);
        std::abort();
    }
    return c.table;
}

const TableState& Dialog::Table(int id) const { return const_cast<Dialog*>(this)->TableOf(id); }

// A table takes the user's input while it and its window are usable.
TableState* Dialog::UsableTable(int id) {
    ControlState* c = Find(id);
    if (ended_ || !IsWindowEnabled() || !c || !c->enabled || c->tpl->kind != ControlKind::Table) return nullptr;
    return &c->table;
}

void Dialog::DispatchCell(Notify code, int id, int row, int column) {
    const int outerRow = noticeRow_, outerColumn = noticeColumn_;
    noticeRow_ = row;
    noticeColumn_ = column;
    DispatchCommand(code, id);
    noticeRow_ = outerRow;
    noticeColumn_ = outerColumn;
}

bool Dialog::TableKey(int id, KeyCode key, unsigned modifiers) {
    const TableState& t = TableOf(id);
    const int outerRow = noticeRow_, outerColumn = noticeColumn_;
    const KeyCode outerKey = noticeKey_;
    const unsigned outerModifiers = noticeModifiers_;
    const bool outerTaken = keyTaken_;
    noticeRow_ = t.currentRow;
    noticeColumn_ = t.currentColumn;
    noticeKey_ = key;
    noticeModifiers_ = modifiers;
    keyTaken_ = true;
    const bool taken = OnNotify(Notify::KeyDown, id) && keyTaken_;
    noticeRow_ = outerRow;
    noticeColumn_ = outerColumn;
    noticeKey_ = outerKey;
    noticeModifiers_ = outerModifiers;
    keyTaken_ = outerTaken;
    return taken;
}

void Dialog::ClickCell(int id, int row, int column, unsigned modifiers) {
    TableState* t = UsableTable(id);
    if (!t || !InTable(*t, row, column)) return;
    if (modifiers & Modifier::Control) {
        t->rows[size_t(row)].selected = !t->rows[size_t(row)].selected;
    } else {
        const bool range = (modifiers & Modifier::Shift) && t->currentRow >= 0;
        const int from = range ? std::min(t->currentRow, row) : row;
        const int to = range ? std::max(t->currentRow, row) : row;
        for (int k = 0; k < int(t->rows.size()); ++k) t->rows[size_t(k)].selected = k >= from && k <= to;
    }
    t->currentRow = row;
    t->currentColumn = column;
    NotifyChange(id, Change::TableSelection);
    SetFocus(id);
    DispatchCell(Notify::CellClick, id, row, column);
}

bool Dialog::EditCell(int id, int row, int column, const std::string& text) {
    TableState* t = UsableTable(id);
    if (!t || !InTable(*t, row, column) || !TableIsEditable(id, column)) return false;
    std::string& cell = t->rows[size_t(row)].cells[size_t(column)];
    if (cell != text) {
        cell = text;
        NotifyChange(id, Change::TableRow, row);
    }
    if (t->currentRow != row || t->currentColumn != column) {
        t->currentRow = row;
        t->currentColumn = column;
        NotifyChange(id, Change::TableSelection);
    }
    DispatchCell(Notify::CellEdited, id, row, column);
    return true;
}

void Dialog::ClickHeader(int id, int column) {
    TableState* t = UsableTable(id);
    if (!t || column < 0 || column >= int(t->headers.size())) return;
    if (t->sortable) TableSort(id, column, t->sortColumn == column ? !t->sortAscending : true);
    DispatchCell(Notify::HeaderClick, id, -1, column);
}

void Dialog::SelectRows(int id, const std::vector<int>& rows, int currentRow, int currentColumn) {
    TableState* t = UsableTable(id);
    if (!t) return;
    for (auto& r : t->rows) r.selected = false;
    for (int k : rows)
        if (k >= 0 && k < int(t->rows.size())) t->rows[size_t(k)].selected = true;
    const bool valid = InTable(*t, currentRow, currentColumn);
    t->currentRow = valid ? currentRow : -1;
    t->currentColumn = valid ? currentColumn : -1;
    NotifyChange(id, Change::TableSelection);
    DispatchCell(Notify::SelChange, id, t->currentRow, t->currentColumn);
}

void Dialog::TableSetColumns(int id, const std::vector<std::string>& headers) {
    TableState& t = TableOf(id);
    t.headers = headers;
    t.rows.clear();
    t.editable.assign(headers.size(), 0);
    t.sortColumn = -1;
    t.currentRow = t.currentColumn = -1;
    NotifyChange(id, Change::TableReset);
}

void Dialog::TableReset(int id) {
    TableState& t = TableOf(id);
    t.rows.clear();
    t.rows.shrink_to_fit();
    t.currentRow = t.currentColumn = -1;
    NotifyChange(id, Change::TableReset);
}

int Dialog::TableAddRow(int id, std::vector<std::string> cells, int64_t data) {
    return TableAddRow(id, TableRow{std::move(cells), {}, data, false});
}

int Dialog::TableAddRow(int id, TableRow row) {
    TableState& t = TableOf(id);
    FitRow(t, row);
    auto at = t.rows.end();
    if (t.sortColumn >= 0)
        at = std::upper_bound(t.rows.begin(), t.rows.end(), row,
                              [&t](const TableRow& a, const TableRow& b) { return RowBefore(t, a, b); });
    const int index = int(at - t.rows.begin());
    t.rows.insert(at, std::move(row));
    if (t.currentRow >= index) ++t.currentRow;
    NotifyChange(id, Change::TableInsert, index);
    return index;
}

void Dialog::TableAddRows(int id, std::vector<TableRow> rows) {
    TableState& t = TableOf(id);
    if (rows.empty()) return;
    for (auto& r : rows) {
        FitRow(t, r);
        t.rows.push_back(std::move(r));
    }
    if (t.sortColumn >= 0) {
        TableSort(id, t.sortColumn, t.sortAscending);  // says TableReset
        return;
    }
    NotifyChange(id, Change::TableReset);
}

void Dialog::TableRemoveRow(int id, int row) {
    TableState& t = TableOf(id);
    if (row < 0 || row >= int(t.rows.size())) return;
    t.rows.erase(t.rows.begin() + row);
    if (t.currentRow == row)
        t.currentRow = t.currentColumn = -1;
    else if (t.currentRow > row)
        --t.currentRow;
    NotifyChange(id, Change::TableRemove, row);
}

void Dialog::TableSetCell(int id, int row, int column, const std::string& text) {
    TableState& t = TableOf(id);
    if (!InTable(t, row, column)) return;
    std::string& cell = t.rows[size_t(row)].cells[size_t(column)];
    if (cell == text) return;
    cell = text;
    NotifyChange(id, Change::TableRow, row);
}

void Dialog::TableMarkCell(int id, int row, int column, const CellMark& mark) {
    TableState& t = TableOf(id);
    if (!InTable(t, row, column)) return;
    auto& marks = t.rows[size_t(row)].marks;
    if (marks.size() < t.headers.size()) marks.resize(t.headers.size());
    if (marks[size_t(column)] == mark) return;
    marks[size_t(column)] = mark;
    NotifyChange(id, Change::TableRow, row);
}

void Dialog::TableSetSortable(int id, bool on) {
    TableState& t = TableOf(id);
    if (t.sortable == on) return;
    t.sortable = on;
    NotifyChange(id, Change::TableReset);
}

void Dialog::TableSetEditable(int id, int column, bool on) {
    TableState& t = TableOf(id);
    if (column < 0 || column >= int(t.headers.size())) return;
    t.editable.resize(t.headers.size(), 0);
    if (t.editable[size_t(column)] == (on ? 1 : 0)) return;
    t.editable[size_t(column)] = on ? 1 : 0;
    NotifyChange(id, Change::TableReset);
}

void Dialog::TableSort(int id, int column, bool ascending) {
    TableState& t = TableOf(id);
    if (column < 0 || column >= int(t.headers.size())) return;
    t.sortColumn = column;
    t.sortAscending = ascending;
    std::vector<size_t> order(t.rows.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&t](size_t a, size_t b) { return RowBefore(t, t.rows[a], t.rows[b]); });
    std::vector<TableRow> sorted;
    sorted.reserve(t.rows.size());
    int current = -1;
    for (size_t k = 0; k < order.size(); ++k) {
        if (int(order[k]) == t.currentRow) current = int(k);
        sorted.push_back(std::move(t.rows[order[k]]));
    }
    t.rows = std::move(sorted);
    t.currentRow = current;
    if (current < 0) t.currentColumn = -1;
    NotifyChange(id, Change::TableReset);
}

void Dialog::TableSetCurrent(int id, int row, int column) {
    TableState& t = TableOf(id);
    if (!InTable(t, row, column)) row = column = -1;
    if (t.currentRow == row && t.currentColumn == column) return;
    t.currentRow = row;
    t.currentColumn = column;
    NotifyChange(id, Change::TableSelection);
}

void Dialog::TableSelect(int id, const std::vector<int>& rows) {
    TableState& t = TableOf(id);
    for (auto& r : t.rows) r.selected = false;
    for (int k : rows)
        if (k >= 0 && k < int(t.rows.size())) t.rows[size_t(k)].selected = true;
    NotifyChange(id, Change::TableSelection);
}

int Dialog::TableRowCount(int id) const { return int(Table(id).rows.size()); }
int Dialog::TableColumnCount(int id) const { return int(Table(id).headers.size()); }

std::string Dialog::TableCell(int id, int row, int column) const {
    const TableState& t = Table(id);
    return InTable(t, row, column) ? t.rows[size_t(row)].cells[size_t(column)] : std::string();
}

CellMark Dialog::TableMark(int id, int row, int column) const {
    const TableState& t = Table(id);
    if (!InTable(t, row, column) || size_t(column) >= t.rows[size_t(row)].marks.size()) return {};
    return t.rows[size_t(row)].marks[size_t(column)];
}

int64_t Dialog::TableRowData(int id, int row) const {
    const TableState& t = Table(id);
    return row >= 0 && row < int(t.rows.size()) ? t.rows[size_t(row)].data : 0;
}

int Dialog::TableFindRow(int id, int64_t data) const {
    const TableState& t = Table(id);
    for (size_t k = 0; k < t.rows.size(); ++k)
        if (t.rows[k].data == data) return int(k);
    return -1;
}

std::vector<int> Dialog::TableSelection(int id) const {
    const TableState& t = Table(id);
    std::vector<int> out;
    for (size_t k = 0; k < t.rows.size(); ++k)
        if (t.rows[k].selected) out.push_back(int(k));
    return out;
}

bool Dialog::TableIsEditable(int id, int column) const {
    const TableState& t = Table(id);
    return column >= 0 && size_t(column) < t.editable.size() && t.editable[size_t(column)];
}
