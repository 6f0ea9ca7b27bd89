// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt host's real boxes, file dialogs and document opening, with a
// scripted user in front of them; its timers against the test host's model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/Dialog.h"
#include "platform/testing/TestHost.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "res/DialogTemplates.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {

std::string TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir =
        std::filesystem::temp_directory_path() / ("quendrix-qtd-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

// Ticks cost what a row says: a sleep on every tick, a longer one on the first.
class Ticker : public Dialog {
public:
    explicit Ticker(Host& h) : Dialog(h, AboutDialogTemplate()) {}
    unsigned costMs = 0, firstSleepMs = 0;
    int ticks = 0;

protected:
    void OnTimer(int) override {
        if (++ticks == 1 && firstSleepMs) GetHost().SleepMs(firstSleepMs);
        if (costMs) GetHost().SleepMs(costMs);
    }
};

void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST(QtDesktop, BoxWithoutOwnerLeavesTheWindowUsableWhileTimersTick) {
    ScriptedDesktop desktop;
    QtHost host(&desktop);
    Ticker dlg(host);
    auto window = host.Show(dlg);
    dlg.SetTimer(1, 10);

    struct Seen {
        int ticks = 0;
        QWidget* modalWidget = nullptr;
        bool windowEnabled = false;
    } seen[2];
    int which = 0;
    int ticksAtOpen = 0;
    desktop.answerDelayMs = 150;
    desktop.answerBox = [&](QMessageBox& box) {
        seen[which] = {dlg.ticks - ticksAtOpen, QApplication::activeModalWidget(), window->isEnabled()};
        box.defaultButton()->click();
    };

    ticksAtOpen = dlg.ticks;
    EXPECT_EQ(dlg.MessageBox(Owner::None, "frei", "Hinweis", MsgIcon::Information), IDOK);
    which = 1;
    ticksAtOpen = dlg.ticks;
    EXPECT_EQ(dlg.MessageBox("eigen", "Hinweis", MsgIcon::Information, MsgButtons::YesNo), IDYES);

    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[0].parent, nullptr);
    EXPECT_FALSE(desktop.boxes[0].modal);
    EXPECT_EQ(seen[0].modalWidget, nullptr);  // nothing blocks the main window
    EXPECT_TRUE(seen[0].windowEnabled);
    EXPECT_GE(seen[0].ticks, 1);  // the timer went on under the box

    EXPECT_EQ(desktop.boxes[1].parent, window.get());
    EXPECT_TRUE(desktop.boxes[1].modal);
    EXPECT_NE(seen[1].modalWidget, nullptr);  // the owned box blocks the rest
    EXPECT_GE(seen[1].ticks, 1);
    dlg.KillTimer(1);
    window.reset();
}

TEST(QtDesktop, FileDialogAddsTheDefaultExtensionToATypedName) {
    const std::string folder = TempFolder();
    std::ofstream(folder + "muster.txt") << "1\t2\t3\r\n";
    ScriptedDesktop desktop;
    QtHost host(&desktop);
    struct Case {
        bool open;
        const char* ext;
        bool mustExist;
        const char* typed;
        std::optional<std::string> result;
    } cases[] = {
        {false, "prt", false, "Versuch", "Versuch.prt"},
        {false, "prt", false, "Versuch.txt", "Versuch.txt"},
        {true, "txt", true, "muster", "muster.txt"},
        {true, "", false, "muster.txt", "muster.txt"},
    };
    for (const Case& c : cases) {
        FileDialogRequest req;
        req.open = c.open;
        req.defaultExt = c.ext;
        req.fileMustExist = c.mustExist;
        req.filter = "Protokoll (*.prt)|*.prt|Tabellen (*.txt)|*.txt||";
        req.initialFolder = folder;
        const QString typed = QString::fromUtf8(c.typed);
        desktop.answerFile = [&](QFileDialog& fd) { ScriptedDesktop::TypeAndAccept(fd, typed); };
        EXPECT_EQ(host.FileDialog(nullptr, req), folder + *c.result) << c.typed;
    }
    desktop.answerFile = [](QFileDialog& fd) { fd.reject(); };
    EXPECT_EQ(host.FileDialog(nullptr, FileDialogRequest{}), std::nullopt);
    std::filesystem::remove_all(folder);
}

TEST(QtDesktop, OpenDocumentAsksTheDesktopOnlyForAFileThatExists) {
    const std::string folder = TempFolder();
    const std::string form = folder + "Form.xls";
    std::ofstream(form) << "x";
    ScriptedDesktop desktop;
    QtHost host(&desktop);
    std::string reason;
    EXPECT_TRUE(host.OpenDocument(form, reason));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QString::fromStdString(form)));

    EXPECT_FALSE(host.OpenDocument(folder + "fehlt.xls", reason));
    EXPECT_EQ(reason, "Die Datei " + folder + "fehlt.xls ist nicht vorhanden.");
    EXPECT_EQ(desktop.opened.size(), 1u);

    desktop.openSucceeds = false;
    EXPECT_FALSE(host.OpenDocument(form, reason));
    EXPECT_EQ(reason, "Kein Programm zum Öffnen von " + form + " gefunden.");
    std::filesystem::remove_all(folder);
}

TEST(QtDesktop, TimersTickAsTheTestHostsModelSays) {
    // Real time: the counts are loose. The model's count for the time that
    // really passed is the most a real timer can give (no burst, no busy
    // loop); a loaded machine may give fewer.
    struct Row {
        const char* what;
        unsigned period, costMs, firstSleepMs;
        int runMs;
    } rows[] = {
        {"period 0 runs as 1 ms", 0, 0, 0, 200},
        {"cheap handler", 10, 0, 0, 300},
        {"handler costs 2.5 periods", 10, 25, 0, 300},
        {"first tick sleeps 100 ms", 10, 0, 100, 300},
    };
    for (const Row& r : rows) {
        QtHost host;
        Ticker dlg(host);
        dlg.costMs = r.costMs;
        dlg.firstSleepMs = r.firstSleepMs;
        QElapsedTimer clock;
        clock.start();
        dlg.SetTimer(1, r.period);
        RunEventsFor(r.runMs);
        dlg.KillTimer(1);
        const int64_t elapsed = clock.elapsed();

        TestHost model;
        Ticker modelled(model);
        modelled.costMs = r.costMs;
        modelled.firstSleepMs = r.firstSleepMs;
        modelled.SetTimer(1, r.period);
        model.AdvanceMs(elapsed);
        const int expected = modelled.ticks;
        EXPECT_LE(dlg.ticks, expected + 2) << r.what << ", " << elapsed << " ms";
        EXPECT_GE(dlg.ticks, std::max(1, expected / 10)) << r.what << ", " << elapsed << " ms";
    }
}
