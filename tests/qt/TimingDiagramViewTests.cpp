// SPDX-License-Identifier: GPL-3.0-or-later
// The timing diagram window on the Qt host: it fills its window when resized,
// and clicks, the wheel and keys reach the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QSvgRenderer>
#include <QWheelEvent>
#include <filesystem>
#include <memory>

#include "app/CMainDialog.h"
#include "app/CTimingDiagram.h"
#include "protocol/RecordedLine.h"
#include "qt/DialogWindow.h"
#include "qt/DrawnView.h"
#include "qt/QtHost.h"
#include "res/ResourceIds.h"
#include "tests/MainProbe.h"
#include "tests/qt/QtWindowFixture.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {
class QtTimingDiagramTest : public QtMainWindowTest<> {
protected:
    QtTimingDiagramTest() : QtMainWindowTest("qt-diagram") {}
    // A recorded line of the list, written as the list shows it.
    void AddListLine(const char* text) {
        const RecordedLine v = ParseRecordedLine(text).value();
        probe::AddListLine(*dlg, v.A1, v.A3, v.E1);
    }
};
}  // namespace

TEST_F(QtTimingDiagramTest, FillsItsWindowAndPassesClicksWheelAndKeys) {
    // lines on the real clock, far enough apart to be thirds of the drawing
    for (const char* line : {"10000000 0000\t00000000", "00000000 0001\t11111111", "11111111 1111\t10000001"}) {
        AddListLine(line);
        host.SleepMs(50);
    }
    dlg->ChooseMenu(ID_PROTOCOL_TIMING);
    ASSERT_TRUE(probe::TimingDiagram(*dlg));
    CTimingDiagram& dialog = *probe::TimingDiagram(*dlg);
    TimingChart& diagram = dialog.Chart();
    auto* win = dynamic_cast<DialogWindow*>(dialog.View());
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* view = dynamic_cast<DrawnView*>(win->Widget(IDC_TIMING_DIAGRAM));
    ASSERT_NE(view, nullptr);

    win->resize(800, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->width(), 800);
    EXPECT_EQ(view->geometry().bottom(), 499);    // below the button row, to the window's edge
    EXPECT_EQ(view->DrawingRect().width(), 800);  // the scroll bar lies below the drawing
    const int columns = 800 - diagram.DrawingLeft();
    EXPECT_EQ(diagram.ViewRange().Columns, columns);
    EXPECT_FALSE(view->grab().toImage().isNull());  // paints without a fault

    // a click in the middle of line 2
    ASSERT_TRUE(diagram.Model().TimeAxis());
    const double column =
        (diagram.Model().ColumnOfLine(1, diagram.ViewRange()) + diagram.Model().ColumnOfLine(2, diagram.ViewRange())) /
        2.0;
    const QPointF middle(diagram.DrawingLeft() + column, 100);
    QMouseEvent press(QEvent::MouseButtonPress, middle, view->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    EXPECT_EQ(dlg->ListCaret(IDC_PROTOCOL_LIST), 1);
    ASSERT_TRUE(diagram.CursorColumn());

    const double units = diagram.ViewRange().UnitsPerColumn;
    QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_DOUBLE_EQ(diagram.ViewRange().UnitsPerColumn, units / 2);
    const double offset = diagram.ViewRange().Offset;
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &right);
    EXPECT_GT(diagram.ViewRange().Offset, offset);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &minus);
    EXPECT_DOUBLE_EQ(diagram.ViewRange().UnitsPerColumn, units);
    EXPECT_FALSE(view->grab().toImage().isNull());

    // N and Shift+N reach the chart: the next and the previous marked line
    diagram.SetMarks({{0, 0x01}, {2, 0x80}});
    QKeyEvent next(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &next);
    EXPECT_EQ(dlg->ListCaret(IDC_PROTOCOL_LIST), 2);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_N, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &back);
    EXPECT_EQ(dlg->ListCaret(IDC_PROTOCOL_LIST), 0);
    const QImage marked = view->grab().toImage();
    const QColor band(TimingChart::kMarkColor.r, TimingChart::kMarkColor.g, TimingChart::kMarkColor.b);
    bool seen = false;
    for (int y = 0; y < marked.height() && !seen; y += 2)
        seen = marked.pixelColor(diagram.DrawingLeft() + 1, y) == band;
    EXPECT_TRUE(seen);  // line 1's span, painted

    // Escape hides it; the menu shows the same window again
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &escape);
    EXPECT_FALSE(win->isVisible());
    dlg->ChooseMenu(ID_PROTOCOL_TIMING);
    EXPECT_EQ(dialog.View(), win);
    EXPECT_TRUE(win->isVisible());
}

// "Als Bild speichern...": the picture as the window shows it, as a PNG a
// viewer loads and an SVG; the filter chosen gives a bare name its extension.
TEST_F(QtTimingDiagramTest, SavesThePictureAsPngAndSvg) {
    for (const char* line : {"10000000 0000\t00000000", "00000000 0001\t11111111", "11111111 1111\t10000001"}) {
        AddListLine(line);
        host.SleepMs(20);
    }
    dlg->ChooseMenu(ID_PROTOCOL_TIMING);
    ASSERT_TRUE(probe::TimingDiagram(*dlg));
    CTimingDiagram& dialog = *probe::TimingDiagram(*dlg);
    auto* win = dynamic_cast<DialogWindow*>(dialog.View());
    ASSERT_NE(win, nullptr);
    auto* view = dynamic_cast<DrawnView*>(win->Widget(IDC_TIMING_DIAGRAM));
    auto* button = dynamic_cast<QPushButton*>(win->Widget(IDC_TIMING_SAVE_IMAGE));
    ASSERT_TRUE(view && button);
    win->resize(700, 450);
    QCoreApplication::processEvents();
    dialog.Chart().SetMeasureCursor(0, dialog.Chart().Model().LineStart(0));
    dialog.Chart().SetMeasureCursor(1, dialog.Chart().Model().LineStart(2));

    const QString png = QString::fromStdString(folder + "bild.png");
    desktop.answerFile = [&](QFileDialog& fd) { ScriptedDesktop::TypeAndAccept(fd, png); };
    button->click();
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    const QSize drawn = view->DrawingRect().size() * view->devicePixelRatioF();
    EXPECT_EQ(image.size(), drawn);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3);  // background, traces, grid, cursors
    ASSERT_FALSE(desktop.boxes.empty());
    EXPECT_EQ(desktop.boxes.back().text, "Die Daten wurden erfolgreich gespeichert");
    EXPECT_FALSE(QFileInfo::exists(png + QStringLiteral(".tmp")));
    for (const QString& f : QDir(QString::fromStdString(folder)).entryList(QDir::Files))
        EXPECT_TRUE(f == QStringLiteral("bild.png") || !f.startsWith(QStringLiteral("bild"))) << f.toStdString();

    // the SVG filter chosen, a name without extension typed
    desktop.answerFile = [&](QFileDialog& fd) {
        fd.selectNameFilter(QStringLiteral("SVG-Bild (*.svg)"));
        ScriptedDesktop::TypeAndAccept(fd, QString::fromStdString(folder + "bild2"));
    };
    button->click();
    QFile svg(QString::fromStdString(folder + "bild2.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray bytes = svg.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml") || bytes.startsWith("<svg")) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.contains("A1.0"));
    QSvgRenderer renderer(bytes);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox().size(), view->DrawingRect().size());
}

// The drawing has the keys as soon as the window opens, and again when it is
// shown once more after the user had moved the focus to its button: N jumps at
// once, without a click into the drawing first.
TEST_F(QtTimingDiagramTest, TheDrawingHasTheKeysWhenTheWindowOpens) {
    for (const char* line : {"10000000 0000\t00000000", "00000000 0001\t11111111", "11111111 1111\t10000001"})
        AddListLine(line);
    dlg->ChooseMenu(ID_PROTOCOL_TIMING);
    ASSERT_TRUE(probe::TimingDiagram(*dlg));
    CTimingDiagram& dialog = *probe::TimingDiagram(*dlg);
    auto* win = dynamic_cast<DialogWindow*>(dialog.View());
    ASSERT_NE(win, nullptr);
    auto* view = dynamic_cast<DrawnView*>(win->Widget(IDC_TIMING_DIAGRAM));
    auto* button = dynamic_cast<QPushButton*>(win->Widget(IDC_TIMING_SAVE_IMAGE));
    ASSERT_TRUE(view && button);
    QCoreApplication::processEvents();
    dialog.Chart().SetMarks({{1, 0x01}, {2, 0x80}});
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(win->focusWidget(), view);
        QWidget* keys = win->focusWidget() ? win->focusWidget() : win;
        QKeyEvent next(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier);
        QCoreApplication::sendEvent(keys, &next);
        EXPECT_EQ(dlg->ListCaret(IDC_PROTOCOL_LIST), 1);
        // the focus to the button, the window closed and opened again
        button->setFocus(Qt::TabFocusReason);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(win, &escape);
        ASSERT_FALSE(win->isVisible());
        dlg->SetListSelection(IDC_PROTOCOL_LIST, {0}, 0);
        dlg->ChooseMenu(ID_PROTOCOL_TIMING);
        QCoreApplication::processEvents();
    }
}
