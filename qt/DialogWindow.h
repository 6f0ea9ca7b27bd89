// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window of one dialog: widgets built from its template, mirroring the
// dialog's control state at once and passing the user's actions to it.
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QScrollArea>

#include "platform/Dialog.h"

class LineModel;
class LineListView;
class QMenuBar;
class QValidator;

class DialogWindow : public QDialog, public DialogView {
public:
    DialogWindow(Dialog& dlg, QWidget* parent);
    ~DialogWindow() override;

    // ---- DialogView ----
    void ControlChanged(int id, Change what, int index) override;
    void WindowChanged(Change what) override;

    // The dialog went away; the window stays inert until destroyed.
    void Detach();
    // The next repaint is not held for the frame: the thread is about to
    // wait without painting (a device connecting).
    void PaintNow() { lastPaint_.invalidate(); }
    Dialog* Model() const { return dlg_; }

    // The widget of a numbered control (also found by objectName = number).
    QWidget* Widget(int id) const { return widgets_.value(id, nullptr); }
    QMenuBar* MenuBar() const { return menuBar_; }
    // The scroll area of a window larger than its screen (null otherwise).
    QScrollArea* ScrollArea() const { return scroll_; }
    // Dialog units to pixels of the dialog's font.
    QRect ToPixels(int x, int y, int w, int h) const;
    QSize ClientSize() const;  // the template's size, without the menu bar

    // The font dialog units are measured in.
    static QFont DialogFont(const DialogTemplate& tpl);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QElapsedTimer lastPaint_;  // paced to the screen's frames
    void Build();
    void BuildMenu(const MenuTemplate& m);
    // One factory per control kind; the ones that take r may change the
    // geometry the template gives.
    bool ScrollIfLargerThanScreen(const QSize& client);
    QWidget* MakeWidget(const ControlTemplate& t);
    QWidget* MakePushButton(const ControlTemplate& t, const QRect& r);
    QWidget* MakeCheckBox(const ControlTemplate& t);
    QWidget* MakeRadioButton(const ControlTemplate& t);
    QWidget* MakeEdit(const ControlTemplate& t);
    QWidget* MakeCombo(const ControlTemplate& t, QRect& r);
    QWidget* MakeListBox(const ControlTemplate& t);
    QWidget* MakeLabel(const ControlTemplate& t, const QRect& r, bool hasState);
    QWidget* MakeEtchedLine(QRect& r);
    QWidget* MakeDrawn(const ControlTemplate& t);
    QWidget* MakeTable(const ControlTemplate& t);
    QWidget* MakeBitmap(const ControlTemplate& t, const QRect& r, const ControlState* state);
    void ApplyAll(int id);
    void ApplyText(int id);
    void ApplyCheck(int id);
    void ApplyIcon(int id);
    void ApplyItems(int id);
    void ApplySelection(int id);
    void ApplyLimit(int id);
    QValidator* MakeEditRules(int id, bool digitsOnly, QObject* parent);
    void ApplyListSelection(int id);
    void FitText(QWidget* w, ControlKind kind, const QString& text);

    // user actions
    void UserClicked(int id);
    void UserTyped(int id, const QString& text);
    void UserChose(int id, int index);
    void UserSelectedLines(int id);

    Dialog* dlg_;
    QFont font_;
    double unitX_ = 1.5;  // pixels per horizontal dialog unit
    double unitY_ = 1.5;
    int menuHeight_ = 0;
    QMenuBar* menuBar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QHash<int, QWidget*> widgets_;
    QHash<int, LineModel*> models_;
    bool mirroring_ = false;  // widget changes from the dialog: not the user's
};
