// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drawn control's widget: the owner paints it through the platform's
// painter; mouse, wheel, keys and the scroll bar go to the dialog.
#include <QWidget>

#include "platform/Drawing.h"

class Dialog;
class QScrollBar;

class DrawnView : public QWidget {
public:
    DrawnView(Dialog& dlg, int id, QWidget* parent);
    // The owner changed what it shows.
    void Refresh();
    void Detach() { dlg_ = nullptr; }
    // The drawing's area, without the scroll bar.
    QRect DrawingRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    DrawnControl* Owner() const;
    void SendMouse(QMouseEvent* e, MouseAction action);
    void LayoutScrollBar();

    Dialog* dlg_;
    int id_;
    QScrollBar* scroll_;
    bool settingScroll_ = false;
    int wheelRest_ = 0;  // eighths of a degree not yet a step (fine wheels)
};

// The platform's key for a Qt key, if it has one.
std::optional<KeyCode> ToKeyCode(int qtKey);
unsigned ToModifiers(Qt::KeyboardModifiers m);
