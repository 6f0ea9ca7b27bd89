// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern editor on the Qt host: a real window beside the main window,
// the table focused; typing into a real cell checks it and marks a problem,
// a click on a bit cell sets the bit and the value follows, Ctrl+V pastes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <filesystem>
#include <memory>

#include "app/CMainDialog.h"
#include "app/CPatternEditorDialog.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "qt/TableView.h"
#include "res/ResourceIds.h"
#include "tests/MainProbe.h"
#include "tests/qt/QtWindowFixture.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {
void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

void Click(QWidget* viewport, const QPoint& at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

class QtPatternEditorTest : public QtMainWindowTest<> {
protected:
    QtPatternEditorTest() : QtMainWindowTest("qt-editor") {}
};
}  // namespace

TEST_F(QtPatternEditorTest, TypingClickingAndPastingInTheRealTable) {
    dlg->ChooseMenu(ID_PATTERN_EDIT);
    ASSERT_TRUE(probe::PatternEditor(*dlg));
    CPatternEditorDialog& e = *probe::PatternEditor(*dlg);
    auto* win = dynamic_cast<DialogWindow*>(e.View());
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // not modal
    auto* view = dynamic_cast<CellTableView*>(win->Widget(IDC_EDITOR_TABLE));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(e.FocusId(), IDC_EDITOR_TABLE);
    EXPECT_EQ(win->focusWidget(), view);
    QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->columnCount(), kEditorColumns);
    EXPECT_EQ(m->headerData(kEditorNext, Qt::Horizontal).toString(), QStringLiteral("Nächster Schritt"));
    EXPECT_EQ(m->headerData(kEditorBit0 + 8, Qt::Horizontal).toString(), QStringLiteral("A3.0"));
    EXPECT_EQ(m->rowCount(), 1);  // the empty row to type into
    QCoreApplication::processEvents();

    // typing into the current cell (row 0, "Nächster Schritt") opens its
    // editor; Enter ends it and the dialog checks the row at once
    Key(view, Qt::Key_1, QStringLiteral("1"));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, view);
    Key(editor, Qt::Key_2, QStringLiteral("2"));
    Key(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(e.Editor().Cell(0, kColumnNextStep), "12");
    EXPECT_EQ(m->rowCount(), 2);  // a row, and the empty one below it
    EXPECT_EQ(m->index(0, kEditorNext).data().toString(), QStringLiteral("12"));
    // the cell shows the dialog's mark (the lone row's problem is the table's, not the cell's)
    EXPECT_EQ(m->index(0, kEditorNext).data(Qt::BackgroundRole).isValid(),
              e.TableMark(IDC_EDITOR_TABLE, 0, kEditorNext).background.has_value());
    EXPECT_EQ(m->index(0, kEditorNext).data(Qt::ToolTipRole).toString().toStdString(),
              e.TableMark(IDC_EDITOR_TABLE, 0, kEditorNext).note);

    // a click on a bit cell sets it; the value follows
    Click(view->viewport(), view->visualRect(m->index(0, kEditorBit0 + 2)).center());
    EXPECT_EQ(m->index(0, kEditorValue).data().toString(), QStringLiteral("4"));
    EXPECT_EQ(m->index(0, kEditorBit0 + 2).data().toString(), QStringLiteral("1"));
    EXPECT_TRUE(m->index(0, kEditorBit0 + 2).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(e.Editor().Cell(0, kColumnValue), "4");

    // Ctrl+V: rows from the clipboard before the current row
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t1\t5\n0\t2\t5\n"));
    Key(view, Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
    EXPECT_EQ(e.Editor().FileText(), "1\t1\t5\r\n0\t2\t5\r\n12\t4\t\r\n");
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);
    // Ctrl+Z takes it back
    Key(view, Qt::Key_Z, QStringLiteral("z"), Qt::ControlModifier);
    EXPECT_EQ(m->rowCount(), 2);
}
