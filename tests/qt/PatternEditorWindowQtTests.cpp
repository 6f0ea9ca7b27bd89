// The pattern editor on the Qt host: a real window beside the main window,
// the row list focused, typing into a real edit checks at once and the list
// line follows, a bit box sets the value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QKeyEvent>
#include <filesystem>
#include <memory>

#include "app/CMainDialog.h"
#include "app/CPatternEditorDialog.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "res/ResourceIds.h"
#include "tests/qt/QtWindowFixture.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {
// Keys as the user types them into a widget.
void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

class QtPatternEditorTest : public QtMainWindowTest<> {
protected:
    QtPatternEditorTest() : QtMainWindowTest("qt-editor") {}
};
}  // namespace

TEST_F(QtPatternEditorTest, TypingAndBitBoxesInTheRealWindow) {
    dlg->ChooseMenu(ID_PATTERN_EDIT);
    ASSERT_TRUE(dlg->PatternEditorWindow);
    CPatternEditorDialog& e = *dlg->PatternEditorWindow;
    auto* win = dynamic_cast<DialogWindow*>(e.View());
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // not modal
    EXPECT_EQ(e.FocusId(), IDC_EDITOR_TABLE);

    e.Click(IDC_EDITOR_ADD_ROW);
    auto* next = qobject_cast<QLineEdit*>(win->Widget(IDC_EDITOR_NEXT));
    auto* value = qobject_cast<QLineEdit*>(win->Widget(IDC_EDITOR_VALUE));
    auto* bit2 = qobject_cast<QCheckBox*>(win->Widget(IDC_EDITOR_BIT0 + 2));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(bit2, nullptr);
    next->setFocus();
    Type(next, "12");
    EXPECT_EQ(e.Editor().Cell(0, kColumnNextStep), "12");
    EXPECT_EQ(next->text(), "12");  // typing is not disturbed by the check
    EXPECT_EQ(std::string(e.ListLine(IDC_EDITOR_TABLE, 0)).substr(0, 5), "0\t12\t");

    bit2->click();
    EXPECT_EQ(value->text(), "4");
    EXPECT_EQ(e.Editor().Cell(0, kColumnValue), "4");
    auto* list = qobject_cast<QListView*>(win->Widget(IDC_EDITOR_TABLE));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 1);
}
