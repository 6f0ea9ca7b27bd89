// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/DialogWindow.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <functional>

#include "qt/DrawnView.h"
#include "qt/Images.h"
#include "qt/ListBox.h"
#include "qt/PaintPacing.h"
#include "qt/TableView.h"

namespace {

// Buttons whose check state only the dialog sets: a click reports to the
// dialog, which toggles (or, for radio buttons, clears the group) itself.
template <class Button>
class CoreToggled : public Button {
public:
    using Button::Button;

protected:
    void nextCheckState() override {}
};

// What an edit takes from the user: only digits where the template says so,
// and at most the dialog's limit in characters (code points), as the dialog
// counts. QLineEdit's own maximum counts UTF-16 units and may cut a
// character in half. Of a paste that does not fit, the part that fits stays.
class EditRules : public QValidator {
public:
    EditRules(bool digitsOnly, std::function<QString()> previous, QObject* parent)
        : QValidator(parent), digitsOnly_(digitsOnly), previous_(std::move(previous)) {}
    void SetLimit(size_t limit) { limit_ = qsizetype(std::min<size_t>(limit, 1u << 30)); }

    State validate(QString& input, int& pos) const override {
        if (digitsOnly_)
            for (QChar c : input)
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        if (!limit_) return Acceptable;
        const qsizetype count = CodePoints(input);
        const qsizetype before = CodePoints(previous_());
        if (count <= limit_ || count <= before) return Acceptable;  // shortening is always allowed
        // What was just put in ends at the cursor: cut its end.
        const qsizetype excess = count - limit_;
        if (excess > count - before) return Invalid;
        qsizetype from = pos;
        for (qsizetype n = 0; n < excess && from > 0; ++n) {
            --from;
            if (from > 0 && input[from].isLowSurrogate() && input[from - 1].isHighSurrogate()) --from;
        }
        input.remove(from, pos - from);
        pos = int(from);
        return Acceptable;
    }

private:
    static qsizetype CodePoints(const QString& s) {
        qsizetype n = 0;
        for (qsizetype i = 0; i < s.size(); ++i, ++n)
            if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
        return n;
    }
    bool digitsOnly_;
    std::function<QString()> previous_;
    qsizetype limit_ = 0;
};

// Static texts show "&&" as "&" and hide a single "&".
QString StaticText(const std::string& s) {
    const QString in = QString::fromStdString(s);
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != QLatin1Char('&')) {
            out += in[i];
        } else if (i + 1 < in.size() && in[i + 1] == QLatin1Char('&')) {
            out += QLatin1Char('&');
            ++i;
        }
    }
    return out;
}

// A group box whose frame runs through the middle of its title, so the
// controls laid out inside by the template keep their room.
// (It holds no widgets: the dialog's controls are all its siblings.)
class GroupFrame : public QWidget {
public:
    GroupFrame(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks reach the window behind
    }
    void SetTitle(const QString& title) {
        title_ = title;
        update();
    }
    QString Title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* e) override {
        const QFontMetrics fm(font());
        // an etched line; a style's own group box would add margins the template lacks
        const QRect frame = rect().adjusted(0, fm.height() / 2, 0, 0);
        const int indent = fm.averageCharWidth();
        const QRect text(indent, 0, std::min(fm.horizontalAdvance(title_) + 2, width() - 2 * indent), fm.height());
        // A lamp inside the frame changes on every row: nothing of the frame there.
        if (frame.adjusted(2, 2, -2, -2).contains(e->rect()) && (title_.isEmpty() || !text.intersects(e->rect())))
            return;
        QPainter p(this);
        qDrawShadeRect(&p, frame, palette(), true, 1, 0);
        if (title_.isEmpty()) return;
        p.fillRect(text, palette().brush(QPalette::Window));
        style()->drawItemText(&p, text.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                              title_, QPalette::WindowText);
    }

private:
    QString title_;
};

bool IsButton(ControlKind k) {
    return k == ControlKind::PushButton || k == ControlKind::IconButton || k == ControlKind::CheckBox ||
           k == ControlKind::PushLikeCheckBox || k == ControlKind::RadioButton;
}

}  // namespace

// ---------------------------------------------------------------- building

QFont DialogWindow::DialogFont(const DialogTemplate& tpl) {
    // The platform's own sans font at the template's size: the template's
    // face names a font this system need not have.
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPointSizeF(std::clamp(tpl.pointSize, 6, 14) + 0.5);
    return f;
}

DialogWindow::DialogWindow(Dialog& dlg, QWidget* parent) : QDialog(parent), dlg_(&dlg) {
    const DialogTemplate& tpl = dlg.Template();
    font_ = DialogFont(tpl);
    setFont(font_);
    // Dialog units: a quarter of the average character width, an eighth of
    // the character height.
    const QFontMetricsF fm(font_);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    unitX_ = fm.horizontalAdvance(alphabet) / 52.0 / 4.0;
    unitY_ = fm.height() / 8.0;

    setWindowTitle(QString::fromStdString(tpl.caption));
    setObjectName(QString::number(tpl.id));
    Qt::WindowFlags flags =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A window that can be minimised is a main window to the window manager
    // (task bar entry); the others are dialogs over their owner.
    if (tpl.minimizeBox)
        flags |= Qt::Window | Qt::WindowMinimizeButtonHint;
    else if (tpl.resizable)
        flags |= Qt::Window | Qt::WindowMaximizeButtonHint;
    else
        flags |= Qt::Dialog;
    setWindowFlags(flags);
    setSizeGripEnabled(false);

    dlg.SetView(this);
    if (tpl.menu) BuildMenu(*tpl.menu);
    Build();
    const QSize client = ClientSize();
    if (ScrollIfLargerThanScreen(client)) {
        // resized in ScrollIfLargerThanScreen
    } else if (tpl.resizable) {
        resize(client.width(), client.height() + menuHeight_);
        setMinimumSize(client.width() / 3, client.height() / 3 + menuHeight_);
    } else {
        setFixedSize(client.width(), client.height() + menuHeight_);
    }
    if (menuBar_) menuBar_->setGeometry(0, 0, client.width(), menuHeight_);
    if (dlg.WindowIcon()) WindowChanged(Change::WindowIcon);
}

// A window larger than its screen's free room (a high scale factor on a
// small screen) would be cut off and could not shrink: its controls move onto
// a page in a scroll area below the menu, and the window takes what room there
// is, resizable up to its whole size.
bool DialogWindow::ScrollIfLargerThanScreen(const QSize& client) {
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return false;
    // the window manager's frame and title are not known before it shows
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    const QSize room = screen->availableGeometry().size() - QSize(8, title);
    const QSize whole(client.width(), client.height() + menuHeight_);
    if (whole.width() <= room.width() && whole.height() <= room.height()) return false;
    auto* page = new QWidget;
    page->setFont(font_);
    page->resize(client);
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == menuBar_) continue;
        const bool hidden = w->isHidden();
        const QRect r = w->geometry();
        w->setParent(page);
        w->setGeometry(r.translated(0, -menuHeight_));
        if (!hidden) w->show();
    }
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(page);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    setMinimumSize(std::min(whole.width(), room.width()) / 3, std::min(whole.height(), room.height()) / 3);
    setMaximumSize(whole.width() + bar, whole.height() + bar);
    resize(std::min(whole.width() + bar, room.width()), std::min(whole.height() + bar, room.height()));
    if (menuBar_) menuBar_->raise();
    return true;
}

DialogWindow::~DialogWindow() {
    if (dlg_ && dlg_->View() == this) dlg_->SetView(nullptr);
}

void DialogWindow::Detach() {
    for (LineModel* m : std::as_const(models_)) m->Detach();
    for (QWidget* w : std::as_const(widgets_))
        if (auto* v = dynamic_cast<DrawnView*>(w))
            v->Detach();
        else if (auto* t = dynamic_cast<CellTableView*>(w))
            t->Detach();
    if (dlg_ && dlg_->View() == this) dlg_->SetView(nullptr);
    dlg_ = nullptr;
}

QRect DialogWindow::ToPixels(int x, int y, int w, int h) const {
    // Both edges rounded on their own, so neighbouring controls stay flush.
    const int x0 = int(std::lround(x * unitX_)), x1 = int(std::lround((x + w) * unitX_));
    const int y0 = int(std::lround(y * unitY_)), y1 = int(std::lround((y + h) * unitY_));
    return QRect(x0, y0 + menuHeight_, x1 - x0, y1 - y0);
}

QSize DialogWindow::ClientSize() const {
    const DialogTemplate& tpl = dlg_->Template();
    return QSize(int(std::lround(tpl.w * unitX_)), int(std::lround(tpl.h * unitY_)));
}

void DialogWindow::BuildMenu(const MenuTemplate& m) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    for (const auto& popup : m.popups) {
        QMenu* menu = menuBar_->addMenu(QString::fromStdString(popup.text));
        for (const auto& item : popup.items) {
            if (item.text.empty()) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromStdString(item.text));
            const int command = item.command;
            connect(a, &QAction::triggered, this, [this, command] {
                if (dlg_) dlg_->ChooseMenu(command);
            });
        }
    }
    menuHeight_ = menuBar_->sizeHint().height();
}

void DialogWindow::Build() {
    const DialogTemplate& tpl = dlg_->Template();
    // Group boxes first, so the controls inside them lie on top.
    for (int pass = 0; pass < 2; ++pass)
        for (const ControlTemplate& t : tpl.controls) {
            if ((t.kind == ControlKind::GroupBox) != (pass == 0)) continue;
            QWidget* w = MakeWidget(t);
            if (!w) continue;
            if (t.id >= 0) {
                w->setObjectName(QString::number(t.id));
                widgets_.insert(t.id, w);
            }
        }
    // Tab order follows the order of the controls in the template.
    QWidget* previous = nullptr;
    for (const ControlTemplate& t : tpl.controls) {
        QWidget* w = Widget(t.id);
        if (!w || w->focusPolicy() == Qt::NoFocus) continue;
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
    for (const ControlTemplate& t : tpl.controls)
        if (t.id >= 0) ApplyAll(t.id);
}

QWidget* DialogWindow::MakeWidget(const ControlTemplate& t) {
    QRect r = ToPixels(t.x, t.y, t.w, t.h);
    const ControlState* state = dlg_->Has(t.id) ? &dlg_->State(t.id) : nullptr;
    QWidget* w = nullptr;
    switch (t.kind) {
    case ControlKind::PushButton:
    case ControlKind::IconButton:
    case ControlKind::PushLikeCheckBox: w = MakePushButton(t, r); break;
    case ControlKind::CheckBox: w = MakeCheckBox(t); break;
    case ControlKind::RadioButton: w = MakeRadioButton(t); break;
    case ControlKind::Edit: w = MakeEdit(t); break;
    case ControlKind::Combo:
    case ControlKind::ComboList: w = MakeCombo(t, r); break;
    case ControlKind::ListBox: w = MakeListBox(t); break;
    case ControlKind::Label: w = MakeLabel(t, r, state != nullptr); break;
    case ControlKind::GroupBox: w = new GroupFrame(StaticText(t.caption), this); break;
    case ControlKind::EtchedLine: w = MakeEtchedLine(r); break;
    case ControlKind::Drawn: w = MakeDrawn(t); break;
    case ControlKind::Table: w = MakeTable(t); break;
    case ControlKind::Bitmap: w = MakeBitmap(t, r, state); break;
    }
    if (!w) return nullptr;
    w->setGeometry(r);
    if (!state && (t.style & Style::Disabled)) w->setEnabled(false);
    if (!state && IsButton(t.kind) && t.kind != ControlKind::IconButton)
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(QString::fromStdString(t.caption));
    if (!state) FitText(w, t.kind, StaticText(t.caption));
    return w;
}

QWidget* DialogWindow::MakePushButton(const ControlTemplate& t, const QRect& r) {
    const int id = t.id;
    QPushButton* b =
        t.kind == ControlKind::PushLikeCheckBox ? new CoreToggled<QPushButton>(this) : new QPushButton(this);
    // Enter belongs to the dialog, never to whichever button has the focus.
    b->setAutoDefault(false);
    b->setDefault(t.kind == ControlKind::PushButton && (t.style & Style::Default));
    if (t.kind == ControlKind::PushLikeCheckBox) b->setCheckable(true);
    if (t.kind == ControlKind::IconButton) {
        const int side = std::max(8, std::min(r.width(), r.height()) - 6);
        b->setIconSize(QSize(side, side));
    }
    connect(b, &QAbstractButton::clicked, this, [this, id] { UserClicked(id); });
    return b;
}

QWidget* DialogWindow::MakeCheckBox(const ControlTemplate& t) {
    const int id = t.id;
    auto* b = new CoreToggled<QCheckBox>(this);
    connect(b, &QAbstractButton::clicked, this, [this, id] { UserClicked(id); });
    return b;
}

QWidget* DialogWindow::MakeRadioButton(const ControlTemplate& t) {
    const int id = t.id;
    auto* b = new CoreToggled<QRadioButton>(this);
    b->setAutoExclusive(false);  // the dialog clears the group
    connect(b, &QAbstractButton::clicked, this, [this, id] { UserClicked(id); });
    return b;
}

QWidget* DialogWindow::MakeEdit(const ControlTemplate& t) {
    const int id = t.id;
    if (t.style & Style::MultiLine) {
        auto* e = new QPlainTextEdit(this);
        e->setTabChangesFocus(true);
        connect(e, &QPlainTextEdit::textChanged, this, [this, id, e] {
            if (!mirroring_) UserTyped(id, e->toPlainText());
        });
        return e;
    }
    auto* e = new QLineEdit(this);
    if (t.style & Style::DigitsOnly) e->setValidator(MakeEditRules(id, true, e));
    if (t.style & Style::RightAlign) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(e, &QLineEdit::textEdited, this, [this, id](const QString& s) { UserTyped(id, s); });
    return e;
}

QWidget* DialogWindow::MakeCombo(const ControlTemplate& t, QRect& r) {
    const int id = t.id;
    auto* c = new QComboBox(this);
    c->setMaxVisibleItems(std::max(1, t.h / 10));
    if (t.kind == ControlKind::Combo) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, id](const QString& s) { UserTyped(id, s); });
    }
    connect(c, &QComboBox::activated, this, [this, id](int index) { UserChose(id, index); });
    // The template's height is the dropped-down list; the closed box
    // takes the height the style wants.
    r.setHeight(std::max(c->sizeHint().height(), ToPixels(0, 0, 0, 12).height()));
    return c;
}

QWidget* DialogWindow::MakeListBox(const ControlTemplate& t) {
    const int id = t.id;
    auto* view = new LineListView(this);
    auto* model = new LineModel(*dlg_, id, view);
    view->setItemDelegate(new TabStopDelegate(int(std::lround(8 * unitX_ * 4)), view));
    view->setModel(model);
    view->onUserSelection = [this, id] { UserSelectedLines(id); };
    models_.insert(id, model);
    return view;
}

QWidget* DialogWindow::MakeLabel(const ControlTemplate& t, const QRect& r, bool hasState) {
    auto* l = new QLabel(this);
    l->setTextFormat(Qt::PlainText);
    // Texts wrap where they have room for more than one line; a one-line
    // label that wrapped would lose its second half.
    const bool oneLine = r.height() < 2 * QFontMetrics(font_).height() && t.caption.find('\n') == std::string::npos;
    l->setWordWrap(!oneLine);
    Qt::Alignment a = (t.style & Style::RightAlign) ? Qt::AlignRight
                      : (t.style & Style::Center)   ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
    if (t.style & Style::Sunken) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setLineWidth(1);
        l->setWordWrap(false);
        a |= Qt::AlignVCenter;
    } else {
        a |= Qt::AlignTop;
    }
    l->setAlignment(a);
    if (!hasState) l->setText(StaticText(t.caption));
    return l;
}

QWidget* DialogWindow::MakeEtchedLine(QRect& r) {
    auto* f = new QFrame(this);
    f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    r.setHeight(std::max(r.height(), 2));
    return f;
}

QWidget* DialogWindow::MakeDrawn(const ControlTemplate& t) {
    if (t.id < 0) return new QWidget(this);  // nobody could paint it
    return new DrawnView(*dlg_, t.id, this);
}

QWidget* DialogWindow::MakeTable(const ControlTemplate& t) {
    if (t.id < 0) return new QWidget(this);  // a table without number holds nothing
    return new CellTableView(*dlg_, t.id, this);
}

QWidget* DialogWindow::MakeBitmap(const ControlTemplate& t, const QRect& r, const ControlState* state) {
    auto* l = new QLabel(this);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int side = std::min(r.width(), r.height());
    l->setPixmap(images::Pixmap(state ? state->icon : t.image, QSize(side, side), devicePixelRatioF()));
    l->setProperty("image", state ? state->icon : t.image);
    return l;
}

// ---------------------------------------------------------------- mirroring

void DialogWindow::ApplyAll(int id) {
    if (!dlg_ || !dlg_->Has(id)) return;
    QWidget* w = Widget(id);
    if (!w) return;
    mirroring_ = true;
    w->setEnabled(dlg_->State(id).enabled);
    mirroring_ = false;
    ApplyItems(id);
    ApplyText(id);
    ApplyCheck(id);
    ApplyIcon(id);
    ApplyLimit(id);
    ApplyListSelection(id);
}

void DialogWindow::ControlChanged(int id, Change what, int index) {
    if (!dlg_ || !dlg_->Has(id)) return;
    QWidget* w = Widget(id);
    if (!w) return;
    switch (what) {
    case Change::Text: ApplyText(id); break;
    case Change::Enabled: w->setEnabled(dlg_->State(id).enabled); break;
    case Change::Check: ApplyCheck(id); break;
    case Change::Icon: ApplyIcon(id); break;
    case Change::Items: ApplyItems(id); break;
    case Change::Selection: ApplySelection(id); break;
    case Change::ListReset:
        if (LineModel* m = models_.value(id)) m->Reset();
        break;
    case Change::ListAppend:
        if (LineModel* m = models_.value(id)) m->Appended(index);
        break;
    case Change::ListSelection:
        if (index >= 0) {
            const ControlState& c = dlg_->State(id);
            auto* v = dynamic_cast<LineListView*>(w);
            if (v && size_t(index) < c.selected.size()) {
                v->MirrorLine(index, c.selected[size_t(index)] != 0, c.caret);
                break;
            }
        }
        ApplyListSelection(id);
        break;
    case Change::Focus:
        if (w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
        break;
    case Change::Limit: ApplyLimit(id); break;
    case Change::WindowIcon: break;
    case Change::TableReset:
    case Change::TableInsert:
    case Change::TableRemove:
    case Change::TableRow:
    case Change::TableSelection:
        if (auto* v = dynamic_cast<CellTableView*>(w)) {
            if (what == Change::TableReset)
                v->Reset();
            else if (what == Change::TableInsert)
                v->Inserted(index);
            else if (what == Change::TableRemove)
                v->Removed(index);
            else if (what == Change::TableRow)
                v->RowChanged(index);
            else
                v->MirrorSelection();
        }
        break;
    case Change::Content:
        if (auto* v = dynamic_cast<DrawnView*>(w))
            v->Refresh();
        else
            w->update();
        break;
    }
}

void DialogWindow::WindowChanged(Change what) {
    if (!dlg_ || what != Change::WindowIcon) return;
    const QIcon icon = images::Icon(dlg_->WindowIcon());
    setWindowIcon(icon);
    setProperty("image", dlg_->WindowIcon());
    // The main window's icon is the program's (task bar, other windows).
    if (!parentWidget()) QApplication::setWindowIcon(icon);
}

void DialogWindow::ApplyText(int id) {
    const ControlState& c = dlg_->State(id);
    QWidget* w = Widget(id);
    const QString text = QString::fromStdString(c.text);
    mirroring_ = true;
    switch (c.tpl->kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::PushLikeCheckBox:
    case ControlKind::RadioButton:
        static_cast<QAbstractButton*>(w)->setText(text);
        FitText(w, c.tpl->kind, StaticText(c.text));
        break;
    case ControlKind::GroupBox:
        static_cast<GroupFrame*>(w)->SetTitle(StaticText(c.text));
        FitText(w, c.tpl->kind, StaticText(c.text));
        break;
    case ControlKind::Label:
        static_cast<QLabel*>(w)->setText(StaticText(c.text));
        FitText(w, c.tpl->kind, StaticText(c.text));
        break;
    case ControlKind::Edit:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text() != text) {
                const int pos = e->cursorPosition();
                e->setText(text);
                e->setCursorPosition(std::min(pos, int(text.size())));
            }
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            if (p->toPlainText() != text) p->setPlainText(text);
        }
        break;
    case ControlKind::Combo: {
        auto* cb = static_cast<QComboBox*>(w);
        if (cb->currentText() != text) cb->setEditText(text);
        break;
    }
    default: break;
    }
    mirroring_ = false;
}

void DialogWindow::ApplyCheck(int id) {
    const ControlState& c = dlg_->State(id);
    if (auto* b = qobject_cast<QAbstractButton*>(Widget(id)); b && b->isCheckable()) {
        mirroring_ = true;
        b->setChecked(c.checked != 0);
        mirroring_ = false;
    }
}

void DialogWindow::ApplyIcon(int id) {
    const ControlState& c = dlg_->State(id);
    QWidget* w = Widget(id);
    if (c.tpl->kind == ControlKind::IconButton) {
        static_cast<QPushButton*>(w)->setIcon(images::Icon(c.icon));
        w->setProperty("image", c.icon);
    } else if (c.tpl->kind == ControlKind::Bitmap) {
        const int side = std::min(w->width(), w->height());
        static_cast<QLabel*>(w)->setPixmap(images::Pixmap(c.icon, QSize(side, side), devicePixelRatioF()));
        w->setProperty("image", c.icon);
    }
}

void DialogWindow::ApplyItems(int id) {
    const ControlState& c = dlg_->State(id);
    auto* cb = qobject_cast<QComboBox*>(Widget(id));
    if (!cb) return;
    mirroring_ = true;
    cb->clear();
    for (const std::string& item : c.items) cb->addItem(QString::fromStdString(item));
    mirroring_ = false;
    ApplySelection(id);
}

void DialogWindow::ApplySelection(int id) {
    const ControlState& c = dlg_->State(id);
    auto* cb = qobject_cast<QComboBox*>(Widget(id));
    if (!cb) return;
    mirroring_ = true;
    const int sel = c.selection >= 0 && c.selection < cb->count() ? c.selection : -1;
    if (cb->currentIndex() != sel) cb->setCurrentIndex(sel);
    if (cb->isEditable() && cb->currentText() != QString::fromStdString(c.text))
        cb->setEditText(QString::fromStdString(c.text));
    mirroring_ = false;
}

void DialogWindow::ApplyLimit(int id) {
    const ControlState& c = dlg_->State(id);
    QLineEdit* e = qobject_cast<QLineEdit*>(Widget(id));
    if (!e)
        if (auto* cb = qobject_cast<QComboBox*>(Widget(id))) e = cb->lineEdit();
    if (!e) return;
    auto* rules = dynamic_cast<EditRules*>(const_cast<QValidator*>(e->validator()));
    if (!rules) {
        if (!c.textLimit) return;
        rules = static_cast<EditRules*>(MakeEditRules(id, false, e));
        e->setValidator(rules);
    }
    rules->SetLimit(c.textLimit);
}

QValidator* DialogWindow::MakeEditRules(int id, bool digitsOnly, QObject* parent) {
    return new EditRules(
        digitsOnly,
        [this, id] { return dlg_ && dlg_->Has(id) ? QString::fromStdString(dlg_->State(id).text) : QString(); },
        parent);
}

void DialogWindow::ApplyListSelection(int id) {
    const ControlState& c = dlg_->State(id);
    if (c.tpl->kind != ControlKind::ListBox) return;
    if (auto* v = dynamic_cast<LineListView*>(Widget(id))) v->MirrorSelection(c.selected, c.caret);
}

// Fonts differ in how wide their text runs for the same average character;
// a text that does not fit its control is set a little smaller rather than
// cut off or run into its neighbour.
void DialogWindow::FitText(QWidget* w, ControlKind kind, const QString& text) {
    int availW = w->width(), availH = w->height();
    bool wrap = false;
    switch (kind) {
    case ControlKind::Label: {
        auto* l = static_cast<QLabel*>(w);
        wrap = l->wordWrap();
        availW -= 2 * l->frameWidth() + 2 * l->margin() + (l->frameWidth() ? 2 : 0);
        availH -= 2 * l->frameWidth();
        break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        const bool check = kind == ControlKind::CheckBox;
        availW -= w->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                          nullptr, w) +
                  w->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
                                          nullptr, w) +
                  2;
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::PushLikeCheckBox: availW -= 6; break;
    case ControlKind::GroupBox: availW -= 14; break;
    default: return;
    }
    const qreal base = font_.pointSizeF();
    QFont chosen = font_;
    if (!text.isEmpty())
        for (qreal pt = base; pt >= base * 0.8; pt -= 0.25) {
            QFont f = font_;
            f.setPointSizeF(pt);
            chosen = f;
            const QFontMetrics fm(f);
            bool fits = true;
            if (wrap) {
                fits = fm.boundingRect(QRect(0, 0, std::max(1, availW), 1 << 20), Qt::TextWordWrap, text).height() <=
                       availH;
                // a wrapped word that is wider than the line does not fit either
                for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    fits = fits && fm.horizontalAdvance(word) <= availW;
            } else {
                for (const QString& line : text.split(QLatin1Char('\n')))
                    fits = fits && fm.horizontalAdvance(line) <= availW;
            }
            if (fits) break;
        }
    if (w->font() != chosen) w->setFont(chosen);
}

// ---------------------------------------------------------------- the user

void DialogWindow::UserClicked(int id) {
    if (mirroring_ || !dlg_) return;
    dlg_->Click(id);
    // A refused click (ended dialog) leaves the look as the dialog has it.
    if (dlg_ && dlg_->Has(id)) ApplyCheck(id);
}

void DialogWindow::UserTyped(int id, const QString& text) {
    if (mirroring_ || !dlg_) return;
    dlg_->TypeText(id, text.toStdString());
    // The dialog may have cut the text (digits only, limit).
    if (dlg_ && dlg_->Has(id)) ApplyText(id);
}

void DialogWindow::UserChose(int id, int index) {
    if (mirroring_ || !dlg_) return;
    dlg_->SelectItem(id, index);
    if (dlg_ && dlg_->Has(id)) ApplySelection(id);
}

void DialogWindow::UserSelectedLines(int id) {
    if (!dlg_) return;
    auto* v = dynamic_cast<LineListView*>(Widget(id));
    if (!v || !v->selectionModel()) return;
    std::vector<int> rows;
    for (const QItemSelectionRange& range : v->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const QModelIndex current = v->selectionModel()->currentIndex();
    dlg_->SetListSelection(id, rows, current.isValid() ? current.row() : -1);
}

// ---------------------------------------------------------------- window events

void DialogWindow::keyPressEvent(QKeyEvent* e) {
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (dlg_ && mods == Qt::NoModifier) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            dlg_->PressKey(Dialog::Key::Enter);
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            dlg_->PressKey(Dialog::Key::Escape);
            e->accept();
            return;
        }
    }
    // Not QDialog's own handling: it would press buttons and reject.
    QWidget::keyPressEvent(e);
}

// A resizable window: controls that reach its right or bottom edge in the
// template keep reaching it.
bool DialogWindow::event(QEvent* e) {
    if (e->type() == QEvent::UpdateRequest && paint_pacing::Hold(*this, lastPaint_)) return true;
    return QDialog::event(e);
}

void DialogWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (menuBar_) menuBar_->setGeometry(0, 0, width(), menuHeight_);
    if (scroll_) {
        scroll_->setGeometry(0, menuHeight_, width(), height() - menuHeight_);
        return;  // the page keeps the template's size
    }
    if (!dlg_ || !dlg_->Template().resizable) return;
    const DialogTemplate& tpl = dlg_->Template();
    for (const ControlTemplate& t : tpl.controls) {
        QWidget* w = Widget(t.id);
        if (!w) continue;
        QRect r = ToPixels(t.x, t.y, t.w, t.h);
        if (t.x + t.w >= tpl.w) r.setRight(width() - 1);
        if (t.y + t.h >= tpl.h) r.setBottom(height() - 1);
        w->setGeometry(r);
    }
}

void DialogWindow::closeEvent(QCloseEvent* e) {
    // The close box asks the dialog; it ends itself (EndDialog) if it agrees.
    if (dlg_) {
        e->ignore();
        dlg_->Close();
        return;
    }
    QDialog::closeEvent(e);
}

void DialogWindow::reject() {
    if (dlg_)
        dlg_->PressKey(Dialog::Key::Escape);
    else
        QDialog::reject();
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* e) {
    // Window managers take no items into their window menu; the dialog's own
    // system menu items are offered here.
    if (!dlg_ || dlg_->SystemMenuExtras().empty()) {
        QDialog::contextMenuEvent(e);
        return;
    }
    QMenu menu(this);
    for (const MenuItem& item : dlg_->SystemMenuExtras()) {
        if (item.text.empty()) {
            if (!menu.isEmpty()) menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromStdString(item.text));
        a->setData(item.command);
    }
    QAction* chosen = menu.exec(e->globalPos());
    if (chosen && dlg_) dlg_->ChooseSystemMenu(unsigned(chosen->data().toInt()));
}
