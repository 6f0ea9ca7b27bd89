// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/DrawnView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/Dialog.h"
#include "qt/QtPainter.h"

std::optional<KeyCode> ToKeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Left: return KeyCode::Left;
    case Qt::Key_Right: return KeyCode::Right;
    case Qt::Key_Up: return KeyCode::Up;
    case Qt::Key_Down: return KeyCode::Down;
    case Qt::Key_PageUp: return KeyCode::PageUp;
    case Qt::Key_PageDown: return KeyCode::PageDown;
    case Qt::Key_Home: return KeyCode::Home;
    case Qt::Key_End: return KeyCode::End;
    case Qt::Key_Delete: return KeyCode::Delete;
    case Qt::Key_Backspace: return KeyCode::Backspace;
    case Qt::Key_Insert: return KeyCode::Insert;
    case Qt::Key_Plus: return KeyCode::Plus;
    case Qt::Key_Minus: return KeyCode::Minus;
    case Qt::Key_Space: return KeyCode::Space;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyCode::Enter;
    case Qt::Key_Escape: return KeyCode::Escape;
    case Qt::Key_F2: return KeyCode::F2;
    default: break;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return CharKey(char(qtKey));
    return std::nullopt;
}

unsigned ToModifiers(Qt::KeyboardModifiers m) {
    unsigned out = Modifier::None;
    if (m & Qt::ShiftModifier) out |= Modifier::Shift;
    if (m & Qt::ControlModifier) out |= Modifier::Control;
    if (m & Qt::AltModifier) out |= Modifier::Alt;
    return out;
}

DrawnView::DrawnView(Dialog& dlg, int id, QWidget* parent)
    : QWidget(parent), dlg_(&dlg), id_(id), scroll_(new QScrollBar(Qt::Horizontal, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->hide();
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!settingScroll_ && dlg_) dlg_->ScrollOn(id_, value);
    });
}

DrawnControl* DrawnView::Owner() const { return dlg_ && dlg_->Has(id_) ? dlg_->Drawn(id_) : nullptr; }

QRect DrawnView::DrawingRect() const {
    return QRect(0, 0, width(), height() - (scroll_->isVisibleTo(this) ? scroll_->height() : 0));
}

void DrawnView::LayoutScrollBar() {
    const auto state = Owner() ? Owner()->HorizontalScroll() : std::nullopt;
    scroll_->setVisible(bool(state));
    if (!state) return;
    const int h = scroll_->sizeHint().height();
    scroll_->setGeometry(0, height() - h, width(), h);
    settingScroll_ = true;
    scroll_->setEnabled(state->enabled);
    scroll_->setRange(0, std::max(0, state->maximum));
    scroll_->setPageStep(state->page);
    scroll_->setValue(state->value);
    settingScroll_ = false;
}

void DrawnView::resizeEvent(QResizeEvent*) {
    LayoutScrollBar();
    const QRect r = DrawingRect();
    if (dlg_ && dlg_->Has(id_)) dlg_->ResizeDrawn(id_, r.width(), r.height(), QtMetrics(font()));
}

void DrawnView::Refresh() {
    const bool had = scroll_->isVisibleTo(this);
    LayoutScrollBar();
    if (had != scroll_->isVisibleTo(this)) resizeEvent(nullptr);
    update();
}

void DrawnView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = DrawingRect();
    DrawnControl* owner = Owner();
    if (!owner) {
        p.fillRect(r, palette().color(QPalette::Window));
        return;
    }
    QtPainter painter(p, palette());
    owner->Paint(painter, {r.x(), r.y(), r.width(), r.height()});
}

void DrawnView::SendMouse(QMouseEvent* e, MouseAction action) {
    if (!dlg_) return;
    MouseEvent m;
    m.action = action;
    const Qt::MouseButton b = action == MouseAction::Move ? ((e->buttons() & Qt::LeftButton)     ? Qt::LeftButton
                                                             : (e->buttons() & Qt::RightButton)  ? Qt::RightButton
                                                             : (e->buttons() & Qt::MiddleButton) ? Qt::MiddleButton
                                                                                                 : Qt::NoButton)
                                                          : e->button();
    m.button = b == Qt::LeftButton     ? MouseButton::Left
               : b == Qt::RightButton  ? MouseButton::Right
               : b == Qt::MiddleButton ? MouseButton::Middle
                                       : MouseButton::None;
    m.x = int(e->position().x());
    m.y = int(e->position().y());
    m.modifiers = ToModifiers(e->modifiers());
    dlg_->MouseOn(id_, m);
    e->accept();
}

void DrawnView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    SendMouse(e, MouseAction::Press);
}
void DrawnView::mouseMoveEvent(QMouseEvent* e) { SendMouse(e, MouseAction::Move); }
void DrawnView::mouseReleaseEvent(QMouseEvent* e) { SendMouse(e, MouseAction::Release); }
void DrawnView::mouseDoubleClickEvent(QMouseEvent* e) { SendMouse(e, MouseAction::DoubleClick); }

void DrawnView::wheelEvent(QWheelEvent* e) {
    if (!dlg_) return;
    wheelRest_ += e->angleDelta().y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (steps != 0)
        dlg_->WheelOn(id_, steps, int(e->position().x()), int(e->position().y()), ToModifiers(e->modifiers()));
    e->accept();
}

// The right button belongs to the drawing (a cursor), not to a menu of the window.
void DrawnView::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void DrawnView::keyPressEvent(QKeyEvent* e) {
    const auto key = ToKeyCode(e->key());
    if (dlg_ && key && dlg_->KeyOn(id_, *key, ToModifiers(e->modifiers() & ~Qt::KeypadModifier))) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
