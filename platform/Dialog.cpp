#include "platform/Dialog.h"

#include <algorithm>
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
        c.items = t.items;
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
        const std::string message = "Quendrix: unknown control number " + std::to_string(id) + " in dialog " +
                                    std::to_string(tpl_->id) + "\n";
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
        case ControlKind::PushLikeCheckBox:
            SetCheck(id, c->checked ? 0 : 1);
            break;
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
        case ControlKind::IconButton:
            break;
        default:
            return;  // nothing to click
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
        if (id == IDOK) OnOK();
        else if (id == IDCANCEL) OnCancel();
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
void Dialog::SetTimer(int id, unsigned ms) { host_.SetTimer(*this, id, std::max(ms, kShortestTimerMs)); }
void Dialog::KillTimer(int id) { host_.KillTimer(*this, id); }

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
