// SPDX-License-Identifier: GPL-3.0-or-later
// A 1 ms pattern on the Qt host's real timers keeps running while the user
// answers a box and a file dialog, and both work as they do without a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CMainDialog.h"
#include "platform/PortIo.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "qt/Translation.h"
#include "res/ResourceIds.h"
#include "tests/qt/QtWindowFixture.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {

// The parallel port as the circuit sees it: every write to the data register.
class WatchedPorts : public PortIo {
public:
    uint8_t ReadPort(uint16_t) override { return 0xFF; }
    void WritePort(uint16_t port, uint8_t value) override {
        if (port == dataPort) {
            ++dataWrites;
            lastData = value;
        }
    }
    bool Claim(PortUse, uint16_t, uint16_t, std::string&) override { return true; }
    void Release() override {}
    uint16_t dataPort = 888;
    long dataWrites = 0;
    uint8_t lastData = 0;
};

class WatchedHost : public QtHost {
public:
    using QtHost::QtHost;
    PortIo& Ports() override { return ports; }
    WatchedPorts ports;
};

class QtPatternRunTest : public QtMainWindowTest<WatchedHost> {
protected:
    QtPatternRunTest() : QtMainWindowTest<WatchedHost>("qtrun") {}

    // The user picks the first LPT address, "Automatik", loads a pattern of
    // two 1 ms rows through the file dialog, "endlos", "Ausführen".
    void RunOneMsPattern() {
        const std::string pattern = folder + "Muster.txt";
        std::ofstream(pattern, std::ios::binary) << "1\t1\t1\r\n0\t2\t1\r\n";
        dlg->SelectItem(IDC_LPT_ADDRESS, 1);
        dlg->Click(IDC_MODE_AUTOMATIC);
        desktop.answerFile = [&](QFileDialog& fd) {
            ScriptedDesktop::TypeAndAccept(fd, QString::fromStdString(pattern));
        };
        dlg->Click(IDC_PATTERN_LOAD);
        dlg->Click(IDC_PATTERN_ENDLESS);
        ASSERT_TRUE(dlg->IsEnabled(IDC_PATTERN_RUN));
        dlg->Click(IDC_PATTERN_RUN);
    }

    // Waits in the open window until the pattern has made `steps` steps,
    // then answers; false when they did not come within the safety limit.
    template <class Answer>
    void AnswerAfterSteps(QWidget& window, long steps, bool& stepsCame, Answer answer) {
        const long from = host.ports.dataWrites;
        auto* poll = new QTimer(&window);
        auto* limit = new QTimer(&window);
        limit->setSingleShot(true);
        QObject::connect(poll, &QTimer::timeout, &window, [=, this, &stepsCame] {
            if (host.ports.dataWrites - from < steps) return;
            stepsCame = true;
            poll->stop();
            limit->stop();
            answer();
        });
        QObject::connect(limit, &QTimer::timeout, &window, [=] {  // never hang
            poll->stop();
            answer();
        });
        poll->start(1);
        limit->start(20000);
    }
};

TEST_F(QtPatternRunTest, BoxAndFileDialogWorkWhileAOneMsPatternRuns) {
    QTranslator* german = InstallQtGerman();
    RunOneMsPattern();
    constexpr long kStepsWhileOpen = 20;

    // a question with owner: the steps go on behind it, and "Nein" is the answer
    bool stepsBehindBox = false;
    QString boxButtons;
    desktop.answerBox = [&](QMessageBox& box) {
        AnswerAfterSteps(box, kStepsWhileOpen, stepsBehindBox, [&box, &boxButtons] {
            for (auto* b : box.buttons()) boxButtons += b->text().remove(u'&') + u' ';
            box.button(QMessageBox::No)->click();
        });
    };
    EXPECT_EQ(host.MessageBox(dlg.get(), "Weiter?", "Frage", MsgIcon::Question, MsgButtons::YesNo), IDNO);
    EXPECT_TRUE(stepsBehindBox);
    EXPECT_TRUE(boxButtons.contains("Ja") && boxButtons.contains("Nein")) << boxButtons.toStdString();

    // the same for a box without owner
    stepsBehindBox = false;
    EXPECT_EQ(host.MessageBox(nullptr, "Weiter?", "Frage", MsgIcon::Question, MsgButtons::YesNo), IDNO);
    EXPECT_TRUE(stepsBehindBox);

    // a save dialog: German with Qt's translation, the typed name comes back with its extension
    bool stepsBehindDialog = false;
    QStringList dialogButtons;
    desktop.answerFile = [&](QFileDialog& fd) {
        AnswerAfterSteps(fd, kStepsWhileOpen, stepsBehindDialog, [&fd, &dialogButtons, this] {
            for (auto* b : fd.findChildren<QPushButton*>())
                if (b->isVisible()) dialogButtons << b->text().remove(u'&');
            ScriptedDesktop::TypeAndAccept(fd, QString::fromStdString(folder + "Aufnahme"));
        });
    };
    FileDialogRequest req;
    req.open = false;
    req.defaultExt = "prt";
    req.filter = "Protokoll (*.prt)|*.prt||";
    req.initialFolder = folder;
    EXPECT_EQ(host.FileDialog(dlg.get(), req), folder + "Aufnahme.prt");
    EXPECT_TRUE(stepsBehindDialog);
    if (german) {
        EXPECT_TRUE(dialogButtons.contains("Speichern")) << dialogButtons.join(", ").toStdString();
        EXPECT_TRUE(dialogButtons.contains("Abbrechen")) << dialogButtons.join(", ").toStdString();
        QCoreApplication::removeTranslator(german);
        delete german;
    }

    // still running afterwards; "Stopp" leaves the outputs at 0
    bool stepsAfter = false;
    QEventLoop loop;
    AnswerAfterSteps(*window, kStepsWhileOpen, stepsAfter, [&loop] { loop.quit(); });
    loop.exec();
    EXPECT_TRUE(stepsAfter);
    dlg->Click(IDC_PATTERN_STOP);
    EXPECT_EQ(host.ports.lastData, 0);
    const long stopped = host.ports.dataWrites;
    QCoreApplication::processEvents();
    EXPECT_EQ(host.ports.dataWrites, stopped);
}

}  // namespace
