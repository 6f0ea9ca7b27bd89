// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt host on the offscreen platform: windows built from the templates,
// the user's actions reaching the dialogs, the dialogs' changes shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "app/CCircuitCheckDialog.h"
#include "app/CConnectionDialog.h"
#include "app/CMainDialog.h"
#include "platform/LineStore.h"
#include "qt/Desktop.h"
#include "qt/DialogWindow.h"
#include "qt/Images.h"
#include "qt/QtHost.h"
#include "qt/TableView.h"
#include "qt/Translation.h"
#include "res/DialogTemplates.h"
#include "res/IconTables.h"
#include "res/ResourceIds.h"
#include "tests/MainProbe.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {

std::string FreshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir =
        std::filesystem::temp_directory_path() / ("quendrix-qt-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

// The main dialog on the Qt host, started without Settings.dat, every box
// answered with its first button and recorded.
class QtMainWindowTest : public ::testing::Test {
protected:
    QtMainWindowTest() {
        host.programFolder = folder;
        dlg = std::make_unique<CMainDialog>(host);
        window = host.Show(*dlg);
    }
    ~QtMainWindowTest() override {
        window.reset();  // the window goes before its dialog
        dlg.reset();
        std::filesystem::remove_all(folder);
    }
    QWidget* W(int id) const { return window->Widget(id); }
    template <class T>
    T* As(int id) const {
        auto* w = qobject_cast<T*>(W(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    std::string folder = FreshFolder();
    ScriptedDesktop desktop;
    std::vector<ScriptedDesktop::SeenBox>& boxes = desktop.boxes;
    QtHost host{&desktop};
    std::unique_ptr<CMainDialog> dlg;
    std::unique_ptr<DialogWindow> window;
};

TEST_F(QtMainWindowTest, StartsWithAWidgetForEveryControlMirroringTheDialog) {
    // the warning first, then the missing settings file
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "<<< !!! WICHTIGER HINWEIS !!! >>>");
    EXPECT_EQ(boxes[0].parent, window.get());  // owned by the main window, modal
    EXPECT_TRUE(boxes[0].modal);
    EXPECT_EQ(boxes[1].text, "Fehler beim Laden der Einstellungen");

    const DialogTemplate& tpl = MainDialogTemplate();
    EXPECT_EQ(window->windowTitle(), "Quendrix");
    for (const ControlTemplate& t : tpl.controls) {
        if (t.id < 0) continue;
        QWidget* w = W(t.id);
        ASSERT_NE(w, nullptr) << t.id;
        EXPECT_EQ(window->findChild<QWidget*>(QString::number(t.id)), w);
        EXPECT_EQ(w->isEnabled(), dlg->IsEnabled(t.id)) << t.id;
        const QRect r = window->ToPixels(t.x, t.y, t.w, t.h);
        EXPECT_EQ(w->pos(), r.topLeft()) << t.id;
        EXPECT_TRUE(window->rect().contains(w->geometry())) << t.id;
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
            EXPECT_EQ(b->isChecked(), dlg->GetCheck(t.id) != 0) << t.id;
        }
        if (t.kind == ControlKind::IconButton) {
            EXPECT_EQ(w->property("image").toInt(), dlg->GetIcon(t.id)) << t.id;
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(w)->icon().isNull()) << t.id;
        }
    }
    // fixed size: the template's client area under the menu bar
    const QSize client = window->ClientSize();
    ASSERT_NE(window->MenuBar(), nullptr);
    EXPECT_EQ(window->size(), QSize(client.width(), client.height() + window->MenuBar()->height()));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->MenuBar()->actions().size(), 5);
    EXPECT_EQ(window->ToPixels(0, 0, 496, 0).width(), client.width());
    // default icon set 0 shows A1 bits with the green round lamp, off
    EXPECT_EQ(W(IDC_A1_BIT0)->property("image").toInt(), IDI_ROUND_GREEN_OFF);
    EXPECT_EQ(window->property("image").toInt(), dlg->WindowIcon());
}

TEST_F(QtMainWindowTest, ClicksAndChoicesReachTheDialogAndItsChangesComeBack) {
    auto* simulate = As<QAbstractButton>(IDC_SIMULATE);
    ASSERT_FALSE(probe::Simulated(*dlg));
    simulate->click();
    EXPECT_TRUE(probe::Simulated(*dlg));
    EXPECT_TRUE(simulate->isChecked());

    // choosing 888 opens the output side and closes the choice
    auto* lpt = As<QComboBox>(IDC_LPT_ADDRESS);
    ASSERT_EQ(lpt->itemText(1), "888");
    lpt->setCurrentIndex(1);
    emit lpt->activated(1);
    EXPECT_EQ(probe::LptAddressInUse(*dlg), 888);
    EXPECT_FALSE(lpt->isEnabled());
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(W(IDC_A1_BIT0 + i)->isEnabled()) << i;

    // radio buttons: the dialog checks one and clears the group
    As<QAbstractButton>(IDC_MODE_MANUAL)->click();
    EXPECT_EQ(probe::OutputSignalMode(*dlg), 2);
    EXPECT_TRUE(As<QAbstractButton>(IDC_MODE_MANUAL)->isChecked());
    EXPECT_FALSE(As<QAbstractButton>(IDC_MODE_OFF)->isChecked());

    // a bit button in "Manuell" sets the bit; its icon turns on
    As<QAbstractButton>(IDC_A1_BIT0 + 2)->click();
    EXPECT_EQ(probe::Registers(*dlg).A1, 0x04);
    EXPECT_EQ(W(IDC_A1_BIT0 + 2)->property("image").toInt(), probe::A1Icons(*dlg).On);
    EXPECT_EQ(W(IDC_A1_BIT0)->property("image").toInt(), probe::A1Icons(*dlg).Off);

    // a click the dialog ignores (disabled control) leaves the look unchanged
    auto* invertAll = As<QAbstractButton>(IDC_INVERT_ALL_INPUTS);
    ASSERT_FALSE(dlg->IsEnabled(IDC_INVERT_ALL_INPUTS));
    dlg->Click(IDC_INVERT_ALL_INPUTS);
    EXPECT_FALSE(invertAll->isChecked());
}

TEST(QtHostEdits, TypedTextReachesTheDialogCutAsTheDialogCutsIt) {
    // one digits-only edit with a limit, and one free edit
    DialogTemplate tpl;
    tpl.id = 900;
    tpl.caption = "Probe";
    tpl.w = 100;
    tpl.h = 40;
    tpl.controls = {ControlTemplate{10, ControlKind::Edit, "", 5, 5, 40, 13, Style::DigitsOnly, {}, 0},
                    ControlTemplate{11, ControlKind::Edit, "", 5, 20, 40, 13, Style::None, {}, 0}};
    QtHost host;
    Dialog dlg(host, tpl);
    auto window = host.Show(dlg);
    dlg.SetTextLimit(10, 3);
    auto* digits = qobject_cast<QLineEdit*>(window->Widget(10));
    auto* free = qobject_cast<QLineEdit*>(window->Widget(11));
    ASSERT_TRUE(digits && free);
    auto type = [](QWidget* w, Qt::Key key, const char* text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromUtf8(text));
        QCoreApplication::sendEvent(w, &e);
    };
    type(digits, Qt::Key_2, "2");
    type(digits, Qt::Key_X, "x");
    type(digits, Qt::Key_5, "5");
    type(digits, Qt::Key_7, "7");
    type(digits, Qt::Key_9, "9");  // over the limit
    EXPECT_EQ(dlg.GetText(10), "257");
    EXPECT_EQ(digits->text(), "257");
    type(free, Qt::Key_Adiaeresis, "ä");
    EXPECT_EQ(dlg.GetText(11), "ä");
    // the dialog's own changes show
    dlg.SetText(10, "100");
    EXPECT_EQ(digits->text(), "100");
    window.reset();
}

TEST(QtHostEdits, TextLimitCountsCharactersAndNeverSplitsOne) {
    DialogTemplate tpl;
    tpl.id = 901;
    tpl.caption = "Probe";
    tpl.w = 100;
    tpl.h = 40;
    tpl.controls = {ControlTemplate{11, ControlKind::Edit, "", 5, 5, 80, 13, Style::None, {}, 0}};
    QtHost host;
    Dialog dlg(host, tpl);
    auto window = host.Show(dlg);
    dlg.SetTextLimit(11, 3);
    auto* edit = qobject_cast<QLineEdit*>(window->Widget(11));
    ASSERT_NE(edit, nullptr);
    auto type = [&](const char* text) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text));
        QCoreApplication::sendEvent(edit, &e);
    };
    // A character outside the 16-bit plane is two UTF-16 units but one character.
    type("a");
    type("😀");
    type("b");
    type("c");  // over the limit
    EXPECT_EQ(dlg.GetText(11), "a😀b");
    EXPECT_EQ(edit->text(), QString::fromUtf8("a😀b"));

    // A paste that does not fit keeps the whole characters that fit.
    const std::pair<const char*, const char*> pastes[] = {{"x😀y😀z", "x😀y"},
                                                          {"xy😀z", "xy😀"},
                                                          {"ää😀", "ää😀"},
                                                          {"😀😀😀😀", "😀😀😀"}};
    for (const auto& [pasted, kept] : pastes) {
        SCOPED_TRACE(pasted);
        dlg.SetText(11, "");
        edit->insert(QString::fromUtf8(pasted));
        EXPECT_EQ(dlg.GetText(11), kept);
        EXPECT_EQ(edit->text(), QString::fromUtf8(kept));
    }

    // A text the dialog set longer than the limit shows whole; it takes no
    // more characters, but it can be shortened.
    dlg.SetText(11, "abcd");
    EXPECT_EQ(edit->text(), QStringLiteral("abcd"));
    edit->end(false);
    type("e");
    EXPECT_EQ(dlg.GetText(11), "abcd");
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &back);
    EXPECT_EQ(dlg.GetText(11), "abc");
    window.reset();
}

TEST_F(QtMainWindowTest, ListShowsTheDialogsLinesAndPassesTheUsersSelection) {
    auto* list = qobject_cast<QListView*>(W(IDC_PROTOCOL_LIST));
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), 0);
    for (int i = 0; i < 5; ++i) dlg->ListAdd(IDC_PROTOCOL_LIST, "00000000\t0000\t0000000" + std::to_string(i));
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->data(model->index(3, 0)).toString(), "00000000\t0000\t00000003");

    // the user selects lines 1 and 3
    QItemSelection sel;
    sel.select(model->index(1, 0), model->index(1, 0));
    sel.select(model->index(3, 0), model->index(3, 0));
    list->selectionModel()->setCurrentIndex(model->index(3, 0), QItemSelectionModel::NoUpdate);
    list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(dlg->ListSelection(IDC_PROTOCOL_LIST), (std::vector<int>{1, 3}));
    EXPECT_EQ(dlg->ListCaret(IDC_PROTOCOL_LIST), 3);

    // the dialog's selection shows in the view
    dlg->ListSelect(IDC_PROTOCOL_LIST, 1, false);
    dlg->ListSelect(IDC_PROTOCOL_LIST, 4, true);
    EXPECT_FALSE(list->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(4, QModelIndex()));
    EXPECT_EQ(dlg->ListSelection(IDC_PROTOCOL_LIST), (std::vector<int>{3, 4}));

    dlg->ListReset(IDC_PROTOCOL_LIST);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(QtMainWindowTest, ListTakesABatchAndShowsTheProgramsCurrentLine) {
    auto* list = qobject_cast<QListView*>(W(IDC_PROTOCOL_LIST));
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* model = list->model();
    dlg->ListAdd(IDC_PROTOCOL_LIST, "erste");
    LineStore batch;
    for (int i = 0; i < 10000; ++i) batch.push_back("10000000 0000\t0000000" + std::to_string(i % 2));
    dlg->ListAddLines(IDC_PROTOCOL_LIST, std::move(batch));
    ASSERT_EQ(model->rowCount(), 10001);
    EXPECT_EQ(model->data(model->index(10000, 0)).toString(), "10000000 0000\t00000001");

    // a user's selection, then the program steps: one line more, a new current line
    QItemSelection sel;
    sel.select(model->index(2, 0), model->index(2, 0));
    list->selectionModel()->setCurrentIndex(model->index(2, 0), QItemSelectionModel::NoUpdate);
    list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(dlg->ListCaret(IDC_PROTOCOL_LIST), 2);
    dlg->ListSelect(IDC_PROTOCOL_LIST, 9000, true);
    dlg->ListSetCaret(IDC_PROTOCOL_LIST, 9000);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(2, QModelIndex()));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(9000, QModelIndex()));
    EXPECT_EQ(list->selectionModel()->currentIndex().row(), 9000);
    // mirrored, not reported back as the user's change
    EXPECT_EQ(dlg->ListSelection(IDC_PROTOCOL_LIST), (std::vector<int>{2, 9000}));
    EXPECT_EQ(dlg->ListCaret(IDC_PROTOCOL_LIST), 9000);
}

TEST_F(QtMainWindowTest, KeysAndCloseBoxGoToTheDialog) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(dlg->IsEnded());  // Enter does nothing here

    // an out-of-range field keeps the window open on Escape
    dlg->SetText(IDC_PATTERN_DURATION, "0");
    const size_t before = boxes.size();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(dlg->IsEnded());
    EXPECT_EQ(boxes.size(), before + 1);
    EXPECT_TRUE(window->isVisible());

    dlg->SetText(IDC_PATTERN_DURATION, "1000");
    window->close();  // the close box
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(QtMainWindowTest, AboutBoxOpensFromTheMenuAndFromTheWindowMenu) {
    // Answers whatever comes up: the window menu's About item, the About box's OK.
    int aboutShown = 0;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (a->text() == "&Info über Quendrix...") {
                    menu->setActiveAction(a);
                    QCoreApplication::sendEvent(menu, &enter);
                }
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Info über Quendrix") {
                ++aboutShown;
                EXPECT_EQ(w->parentWidget(), window.get());  // owned by the main window
                QCoreApplication::sendEvent(w, &enter);      // its default button OK
            }
    });
    answerer.start();

    QAction* help = window->MenuBar()->actions().back();
    ASSERT_EQ(help->text(), "Hilfe");
    QAction* about = help->menu()->actions().at(0);
    ASSERT_EQ(about->text(), "Info über Quendrix...");
    about->trigger();
    EXPECT_EQ(aboutShown, 1);

    // right click on the dialog's background: the system menu's extra items
    const QPoint at(3, window->height() - 3);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
    QCoreApplication::sendEvent(window.get(), &click);
    EXPECT_EQ(aboutShown, 2);
    EXPECT_FALSE(dlg->IsEnded());
}

// A window larger than its screen's room (twice the size on a 1400x1000
// screen) fits the screen and scrolls: every control of its right column and
// its foot lies on the page, and the scroll bars reach the whole page. On a
// screen with room it shows whole, without scroll bars.
TEST_F(QtMainWindowTest, AWindowLargerThanItsScreenScrolls) {
    const QRect room = window->screen()->availableGeometry();
    const QSize whole = window->ToPixels(0, 0, MainDialogTemplate().w, MainDialogTemplate().h).size() +
                        QSize(0, window->MenuBar()->height());
    if (whole.width() <= room.width() && whole.height() <= room.height()) {
        EXPECT_EQ(window->ScrollArea(), nullptr);
        GTEST_SKIP() << "the screen has room for the whole window";
    }
    QScrollArea* scroll = window->ScrollArea();
    ASSERT_NE(scroll, nullptr);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_LE(window->width(), room.width());
    EXPECT_LE(window->height(), room.height());
    EXPECT_TRUE(window->MenuBar()->isVisible());
    QWidget* page = scroll->widget();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), whole.width());
    for (const ControlTemplate& t : MainDialogTemplate().controls) {
        if (t.id < 0) continue;
        QWidget* w = W(t.id);
        ASSERT_NE(w, nullptr) << t.id;
        EXPECT_EQ(w->parentWidget(), page) << t.id;
        EXPECT_TRUE(page->rect().contains(w->geometry())) << t.id;
    }
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), page->width() - scroll->viewport()->width());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), page->height() - scroll->viewport()->height());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // the control furthest right and the one lowest down, each brought into
    // view, lie inside the window
    const ControlTemplate* right = nullptr;
    const ControlTemplate* low = nullptr;
    for (const ControlTemplate& t : MainDialogTemplate().controls) {
        if (t.id < 0 || !W(t.id)->isVisible()) continue;
        if (!right || t.x + t.w > right->x + right->w) right = &t;
        if (!low || t.y + t.h > low->y + low->h) low = &t;
    }
    ASSERT_TRUE(right && low);
    for (const ControlTemplate* t : {right, low}) {
        QWidget* w = W(t->id);
        scroll->ensureWidgetVisible(w, 0, 0);
        const QRect shown(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(scroll->geometry().contains(shown)) << t->id;
    }
}

// Connecting to a board blocks the one thread for seconds: a bar across the
// window's foot says so and the pointer is busy, painted before the wait.
TEST_F(QtMainWindowTest, BusyShowsItsTextAcrossTheWindowAndABusyPointerUntilItEnds) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    host.ShowBusy("Verbinde mit der Platine an /dev/ttyACM0 (bis zu 4 s) ...");
    EXPECT_EQ(host.BusyText(), "Verbinde mit der Platine an /dev/ttyACM0 (bis zu 4 s) ...");
    QLabel* shown = nullptr;
    for (auto* l : window->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == host.BusyText()) shown = l;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->geometry().bottom(), window->height() - 1);
    EXPECT_EQ(shown->width(), window->width());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    host.ShowBusy("innen");
    EXPECT_EQ(host.BusyText(), "innen");
    host.EndBusy();
    EXPECT_EQ(host.BusyText(), "Verbinde mit der Platine an /dev/ttyACM0 (bis zu 4 s) ...");
    host.EndBusy();
    EXPECT_EQ(host.BusyText(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    host.EndBusy();  // one too many does nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtHostFilters, WindowsFiltersBecomeQtNameFilters) {
    struct Case {
        std::string in;
        QStringList out;
    } cases[] = {
        {"TXT Tabellen (*.txt)|*.txt||", {"TXT Tabellen (*.txt)"}},
        {"Protokolle|*.prt||", {"Protokolle (*.prt)"}},
        {"Tabellen (*.txt)|*.txt|Alle Dateien (*.*)|*.*||", {"Tabellen (*.txt)", "Alle Dateien (*.*)"}},
        {"Bilder|*.png;*.bmp||", {"Bilder (*.png *.bmp)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(QtHost::QtFilters(c.in), c.out) << c.in;
}

TEST(QtHostDocuments, OpenerGetsTheFullPathAndStartsInTheHomeFolder) {
    namespace fs = std::filesystem;
    const std::string dir = fs::canonical(FreshFolder()).string() + "/";
    const std::string record = dir + "opened.txt";
    const std::string opener = dir + "opener.sh";
    {
        std::ofstream f(opener);
        f << "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$@\"; } > '" << record << ".tmp' && mv '" << record << ".tmp' '"
          << record << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    std::ofstream(dir + "form.xls") << "x";

    Desktop desktop;
    desktop.opener = QString::fromStdString(opener);
    QtHost host{&desktop};
    std::string reason;
    // a relative path means ours, not the opener's folder
    const fs::path ours = fs::current_path();
    fs::current_path(dir);
    const bool opened = host.OpenDocument("form.xls", reason);
    fs::current_path(ours);
    EXPECT_TRUE(opened) << reason;
    for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, fs::canonical(QDir::homePath().toStdString()).string() + "\n" + dir + "form.xls\n");

    EXPECT_FALSE(host.OpenDocument(dir + "fehlt.xls", reason));
    EXPECT_EQ(reason, "Die Datei " + dir + "fehlt.xls ist nicht vorhanden.");
    fs::remove_all(dir);
}

class TickingDialog : public Dialog {
public:
    using Dialog::Dialog;
    int ticks = 0;
    int lastId = 0;
    std::function<void()> onTick;

protected:
    void OnTimer(int id) override {
        ++ticks;
        lastId = id;
        if (onTick) onTick();
    }
};

TEST(QtHostTimers, TicksArriveUntilKilledAndStopWithTheDialog) {
    QtHost host;
    auto dlg = std::make_unique<TickingDialog>(host, AboutDialogTemplate());
    QEventLoop loop;
    dlg->onTick = [&] {
        if (dlg->ticks == 3) {
            dlg->KillTimer(1);
            loop.quit();
        }
    };
    dlg->SetTimer(1, 1);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // never hang
    loop.exec();
    EXPECT_EQ(dlg->ticks, 3);
    EXPECT_FALSE(host.TimerArmed(*dlg, 1));
    dlg->SetTimer(2, 1);
    EXPECT_TRUE(host.TimerArmed(*dlg, 2));
    const Dialog* gone = dlg.get();
    dlg.reset();
    EXPECT_FALSE(host.TimerArmed(*gone, 2));
    QCoreApplication::processEvents();  // a stale tick would crash here
}

// A handler that waits in a loop of its own, as under a box: the other timer
// goes on, its own timer delivers nothing meanwhile and repeats afterwards.
TEST(QtHostTimers, ARepeatingTimerGoesOnAfterItsHandlerWaitedInANestedLoop) {
    QtHost host;
    auto dlg = std::make_unique<TickingDialog>(host, AboutDialogTemplate());
    int otherTicks = 0, otherTicksInHandler = 0, ownTicksInHandler = 0;
    QEventLoop outer;
    dlg->onTick = [&] {
        if (dlg->lastId == 2) {
            ++otherTicks;
            return;
        }
        if (dlg->ticks - otherTicks == 1) {
            const int own = dlg->ticks - otherTicks;
            QEventLoop nested;
            QTimer::singleShot(30, &nested, &QEventLoop::quit);
            const int otherBefore = otherTicks;
            nested.exec();
            otherTicksInHandler = otherTicks - otherBefore;
            ownTicksInHandler = dlg->ticks - otherTicks - own;
        } else if (dlg->ticks - otherTicks == 3) {
            outer.quit();
        }
    };
    dlg->SetTimer(1, 1);
    dlg->SetTimer(2, 1);
    QTimer::singleShot(10000, &outer, &QEventLoop::quit);  // never hang
    outer.exec();
    EXPECT_EQ(dlg->ticks - otherTicks, 3);
    EXPECT_GT(otherTicksInHandler, 0);
    EXPECT_EQ(ownTicksInHandler, 0);
    EXPECT_TRUE(host.TimerArmed(*dlg, 1));
}

TEST_F(QtMainWindowTest, ModelessWindowBesideTheMainWindowHidesOnCloseAndGoesWithItsDialog) {
    auto about = std::make_unique<TickingDialog>(host, AboutDialogTemplate());
    about->Create(dlg.get());
    auto* view = dynamic_cast<DialogWindow*>(about->View());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the main window stays usable
    about->Close();
    EXPECT_FALSE(view->isVisible());
    about->Create(dlg.get());  // shown again, the same window
    EXPECT_EQ(about->View(), view);
    EXPECT_TRUE(view->isVisible());
    about.reset();
    QCoreApplication::processEvents();  // the window went after its dialog, without a crash
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(QtHostModeless, AWindowBesideAnOwnerWhoseWindowWentFirstGoesQuietly) {
    QtHost host;
    TickingDialog owner(host, AboutDialogTemplate());
    auto ownerWindow = host.Show(owner);
    auto beside = std::make_unique<TickingDialog>(host, AboutDialogTemplate());
    beside->Create(&owner);
    ownerWindow.reset();  // takes the window beside it along
    EXPECT_EQ(beside->View(), nullptr);
    beside->Create(nullptr);  // shown again in a window of its own
    EXPECT_NE(beside->View(), nullptr);
    beside.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(QtHostModal, AWindowWithoutOwnerBlocksNothingSoBoxesWithoutOwnerCanBeAnswered) {
    QtHost host;
    TickingDialog main(host, AboutDialogTemplate());
    bool blocked = true;
    QTimer::singleShot(0, [&] {
        blocked = QApplication::activeModalWidget() != nullptr;
        main.EndDialog(IDOK);
    });
    QTimer::singleShot(10000, [&] { main.EndDialog(IDCANCEL); });  // never hang
    EXPECT_EQ(main.DoModal(), IDOK);
    EXPECT_FALSE(blocked);
}

TEST(QtHostBoxCopy, TextIsCaptionTextAndButtonsBetweenLinesOfDashes) {
    const QString dashes = "---------------------------\n";
    EXPECT_EQ(MessageBoxCopyText("Fehler", "Zeile 1\nZeile 2", {"OK", "Abbrechen"}),
              dashes + "Fehler\n" + dashes + "Zeile 1\nZeile 2\n" + dashes + "OK   Abbrechen\n" + dashes);
    EXPECT_EQ(MessageBoxCopyText("", "", {"OK"}), dashes + "\n" + dashes + "\n" + dashes + "OK\n" + dashes);
}

// The buttons speak German without Qt's translation (the tests install none).
TEST_F(QtMainWindowTest, BoxButtonsAreGermanWithoutQtsTranslation) {
    struct Case {
        MsgButtons buttons;
        QStringList captions;  // in the order Ok, Cancel, Yes, No of the standard buttons present
        int answer;            // what the default button returns
    } cases[] = {{MsgButtons::Ok, {"OK"}, IDOK},
                 {MsgButtons::OkCancel, {"OK", "Abbrechen"}, IDOK},
                 {MsgButtons::YesNo, {"Ja", "Nein"}, IDYES},
                 {MsgButtons::YesNoCancel, {"Abbrechen", "Ja", "Nein"}, IDYES}};
    for (const auto& c : cases) {
        QStringList seen;
        desktop.answerBox = [&](QMessageBox& box) {
            for (auto sb : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
                if (QAbstractButton* b = box.button(sb)) seen << b->text().remove(u'&');
            box.defaultButton()->click();
        };
        EXPECT_EQ(host.MessageBox(dlg.get(), "Frage?", "Frage", MsgIcon::Question, c.buttons), c.answer);
        EXPECT_EQ(seen, c.captions);
    }
}

// With Debian's translations, Qt's own file dialog speaks German too.
TEST_F(QtMainWindowTest, FileDialogIsGermanWithQtsTranslation) {
    QTranslator* german = InstallQtGerman();
    if (!german) GTEST_SKIP() << "qt6-translations-l10n is not installed";
    QStringList buttons;
    desktop.answerFile = [&](QFileDialog& fd) {
        for (auto* b : fd.findChildren<QPushButton*>())
            if (b->isVisible()) buttons << b->text().remove(u'&');
        fd.reject();
    };
    FileDialogRequest req;
    req.open = true;
    req.filter = "Protokoll (*.prt)|*.prt||";
    req.initialFolder = folder;
    EXPECT_FALSE(host.FileDialog(dlg.get(), req));
    QCoreApplication::removeTranslator(german);
    delete german;
    EXPECT_TRUE(buttons.contains("Öffnen")) << buttons.join(", ").toStdString();
    EXPECT_TRUE(buttons.contains("Abbrechen")) << buttons.join(", ").toStdString();
}

// Ctrl+C in a real box, with and without owner, while it is open.
TEST_F(QtMainWindowTest, CtrlCInAMessageBoxCopiesCaptionTextAndButtons) {
    desktop.answerBox = [](QMessageBox&) {};  // the test presses the keys itself
    const QString dashes = "---------------------------\n";
    struct Case {
        bool withOwner;
        MsgButtons buttons;
        std::vector<QMessageBox::StandardButton> standard;
        QStringList german;  // the captions, sorted
    } cases[] = {{true, MsgButtons::Ok, {QMessageBox::Ok}, {"OK"}},
                 {false,
                  MsgButtons::YesNoCancel,
                  {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
                  {"Abbrechen", "Ja", "Nein"}}};
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->clear();
        QString copied, expectedButtons;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            ASSERT_NE(box, nullptr);
            // the captions in on-screen order, without mnemonics
            std::vector<QAbstractButton*> shown;
            for (auto sb : c.standard) shown.push_back(box->button(sb));
            std::sort(shown.begin(), shown.end(), [&](QAbstractButton* a, QAbstractButton* b) {
                return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
            });
            QStringList captions;
            for (auto* b : shown) captions << b->text().remove(u'&');
            expectedButtons = captions.join("   ");
            QStringList sorted = captions;
            sorted.sort();
            EXPECT_EQ(sorted, c.german);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
            QApplication::sendEvent(box->button(c.standard.front()), &press);
            copied = QGuiApplication::clipboard()->text();
            box->button(c.standard.back())->click();
        });
        host.MessageBox(c.withOwner ? dlg.get() : nullptr, "Kein Zugriff.\n\nDie Ports werden jetzt simuliert.",
                        "Fehler", MsgIcon::Error, c.buttons);
        EXPECT_EQ(copied.toStdString(),
                  (dashes + "Fehler\n" + dashes + "Kein Zugriff.\n\nDie Ports werden jetzt simuliert.\n" + dashes +
                   expectedButtons + "\n" + dashes)
                      .toStdString());
    }
}

// The window icon sizes come drawn by the build: the pixels the window
// manager gets are those the SVG draws at that size, for every image.
TEST(QtImages, WindowIconSizesAreTheSvgsOwnDrawing) {
    for (const ImageFile& file : kImageFiles) {
        for (int side : {16, 32, 64, 128}) {
            SCOPED_TRACE(std::string(file.file) + " " + std::to_string(side));
            const QImage given = images::Icon(file.id)
                                     .pixmap(QSize(side, side))
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage drawn = images::Pixmap(file.id, QSize(side, side))
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_EQ(given.size(), QSize(side, side));
            EXPECT_TRUE(given == drawn);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QUENDRIX_TEST_PLATFORM);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The circuit check's window beside the main window, its run on real timers.
TEST_F(QtMainWindowTest, CircuitCheckWindowRunsOnRealTimers) {
    dlg->Click(IDC_SIMULATE);
    std::vector<RecordedLine> lines = {{0x01, 0, 0x01, {}}, {0x02, 1, 0x03, {}}, {0xF0, 0, 0xF0, {}}};
    probe::SetCheckWindow(*dlg, lines, "t.prt", false, 5);
    CCircuitCheckDialog& check = *probe::CheckWindow(*dlg);
    check.Create(dlg.get());
    auto* view = dynamic_cast<DialogWindow*>(check.View());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    for (const ControlState& c : check.Controls()) {
        if (c.tpl->id > 0) {
            EXPECT_NE(view->Widget(c.tpl->id), nullptr) << c.tpl->id;
        }
    }
    check.Click(IDC_CHECK_START);
    for (int i = 0; i < 200 && check.Running(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(check.Running());
    EXPECT_EQ(check.GetText(IDC_CHECK_SUMMARY), "2 von 3 Zeilen stimmen überein");
    EXPECT_TRUE(dlg->IsWindowEnabled());

    // The result table: every header and every text fits its column (at
    // the font and scale this runs with), the header over its column.
    auto* table = qobject_cast<QTableView*>(view->Widget(IDC_CHECK_LIST));
    ASSERT_NE(table, nullptr);
    QAbstractItemModel* m = table->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 6);
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("E1 aufgezeichnet"));
    QHeaderView* header = table->horizontalHeader();
    EXPECT_TRUE(header->isVisible());
    for (int c = 0; c < m->columnCount(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(header->sectionViewportPosition(c), table->columnViewportPosition(c));
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title));
        for (int r = 0; r < m->rowCount(); ++r)
            EXPECT_GE(table->columnWidth(c), table->fontMetrics().horizontalAdvance(m->index(r, c).data().toString()))
                << r;
    }
    // the differing bits of line 2 marked on their characters
    const CheckRow& second = check.Check().Result().Rows[1];
    EXPECT_EQ(m->index(1, 5).data().toString(), QString::fromStdString(DifferingBitsText(second)));
    QVariantList bits;
    for (int bit = 0; bit < 8; ++bit)
        if ((second.DifferingBits() >> bit) & 1) bits << bit;
    ASSERT_FALSE(bits.isEmpty());
    EXPECT_EQ(m->index(1, 4).data(CellModel::MarkedCharsRole).toList(), bits);
    EXPECT_FALSE(m->index(0, 4).data(CellModel::MarkedCharsRole).isValid());
    // the row heights take the font's height
    EXPECT_GE(table->rowHeight(0), table->fontMetrics().height());
    probe::DropCheckWindow(*dlg);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window "Anschluss" on real widgets: each button, label and cell shows
// its whole text.
TEST_F(QtMainWindowTest, TheConnectionWindowShowsEveryTextWhole) {
    ConnectionSetting arduino;
    arduino.Kind = ConnectionKind::Arduino;
    arduino.Arduino.Device = "/dev/ttyACM0";
    auto choice = std::make_unique<CConnectionDialog>(host, arduino);
    auto view = host.Show(*choice, dlg.get());
    QCoreApplication::processEvents();
    for (const ControlState& c : choice->Controls()) {
        QWidget* w = c.tpl->id > 0 ? view->Widget(c.tpl->id) : nullptr;
        if (!w) continue;
        SCOPED_TRACE(c.tpl->caption);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GE(b->width(), b->sizeHint().width());
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const bool fits =
                l->wordWrap() ? l->height() >= l->heightForWidth(l->width()) : l->width() >= l->sizeHint().width();
            EXPECT_TRUE(fits) << l->width() << "x" << l->height();
        }
    }
    auto* table = qobject_cast<QTableView*>(view->Widget(IDC_CONN_MAPPING));
    ASSERT_NE(table, nullptr);
    QAbstractItemModel* m = table->model();
    ASSERT_EQ(m->rowCount(), 20);
    for (int c = 0; c < m->columnCount(); ++c) {
        SCOPED_TRACE(c);
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(table->horizontalHeader()->sectionSize(c),
                  table->horizontalHeader()->fontMetrics().horizontalAdvance(title));
        for (int r = 0; r < m->rowCount(); ++r)
            EXPECT_GE(table->columnWidth(c), table->fontMetrics().horizontalAdvance(m->index(r, c).data().toString()))
                << r;
    }
    view.reset();  // the window goes before its dialog
    choice.reset();
    QCoreApplication::processEvents();
}

// Counts a widget's paints and keeps what a label showed at its last one.
class PaintWatcher : public QObject {
public:
    int paints = 0;
    QString lastText;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            if (auto* label = qobject_cast<QLabel*>(o)) lastText = label->text();
        }
        return false;
    }
};

// A check at 1 ms lines changes its window on every tick; the window paints
// at most once per frame, and what it shows in the end is the last state.
TEST_F(QtMainWindowTest, ACheckAtOneMsLinesPaintsItsWindowOncePerFrameAndShowsTheEnd) {
    dlg->Click(IDC_SIMULATE);
    constexpr int kLines = 300;
    std::vector<RecordedLine> lines(kLines, RecordedLine{0x01, 0, 0x00, {}});
    probe::SetCheckWindow(*dlg, lines, "t.prt", false, 1);
    CCircuitCheckDialog& check = *probe::CheckWindow(*dlg);
    check.Create(dlg.get());
    auto* view = dynamic_cast<DialogWindow*>(check.View());
    ASSERT_NE(view, nullptr);
    auto* table = qobject_cast<QTableView*>(view->Widget(IDC_CHECK_LIST));
    auto* summary = qobject_cast<QLabel*>(view->Widget(IDC_CHECK_SUMMARY));
    ASSERT_TRUE(table && summary);
    QCoreApplication::processEvents();
    PaintWatcher rows, text;
    table->viewport()->installEventFilter(&rows);
    summary->installEventFilter(&text);
    check.Click(IDC_CHECK_START);
    for (int i = 0; i < 2000 && check.Running(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(check.Running());
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(table->model()->rowCount(), kLines);
    EXPECT_GT(rows.paints, 0);
    EXPECT_LT(rows.paints, kLines / 2);
    EXPECT_LT(text.paints, kLines / 2);
    EXPECT_EQ(text.lastText.toStdString(), check.GetText(IDC_CHECK_SUMMARY));
    probe::DropCheckWindow(*dlg);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
