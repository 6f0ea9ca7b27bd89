// SPDX-License-Identifier: GPL-3.0-or-later
// The program's windows as a new user sees them with simulated ports, saved
// as PNG for the README, the software centre and reviews:
//   quendrix_screenshot EXAMPLE.txt OUT.png [hauptfenster|zeitdiagramm|pruefung|muster|anschluss]
// hauptfenster: the example pattern running and recorded; zeitdiagramm: the
// recorded lines as waveforms; pruefung: a protocol with differing lines
// checked against the circuit; anschluss: the connection window on an Arduino. tools/screenshot.sh runs it under Xvfb.
#include <unistd.h>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CCircuitCheckDialog.h"
#include "app/CConnectionDialog.h"
#include "app/CMainDialog.h"
#include "app/CPatternEditorDialog.h"
#include "app/CTimingDiagram.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "res/ResourceIds.h"
#include "tests/qt/ScriptedDesktop.h"

namespace {

void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::string which = argc == 4 ? argv[3] : "hauptfenster";
    if ((argc != 3 && argc != 4) || (which != "hauptfenster" && which != "zeitdiagramm" && which != "pruefung" &&
                                     which != "muster" && which != "anschluss")) {
        std::fputs(
            "Aufruf: quendrix_screenshot BEISPIEL.txt BILD.png [hauptfenster|zeitdiagramm|pruefung|muster|anschluss]\n",
            stderr);
        return 2;
    }
    const std::filesystem::path example = argv[1];
    const QString out = QString::fromUtf8(argv[2]);

    // A folder of its own without Settings.dat: the defaults, as on a first start.
    const auto folder = std::filesystem::temp_directory_path() / ("quendrix-shot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The example lies beside the program, as in a build folder.
    std::filesystem::copy_file(example, folder / example.filename());

    ScriptedDesktop desktop;
    QString nextFile;  // what the user picks in the next file dialog
    desktop.answerFile = [&](QFileDialog& fd) { ScriptedDesktop::TypeAndAccept(fd, nextFile); };
    QtHost host(&desktop);
    host.programFolder = folder.string() + "/";
    auto dlg = std::make_unique<CMainDialog>(host);
    auto window = host.Show(*dlg);

    if (dlg->GetCheck(IDC_SIMULATE) == 0) dlg->Click(IDC_SIMULATE);
    dlg->SelectItem(IDC_LPT_ADDRESS, 0);
    dlg->SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    QWidget* shown = window.get();
    std::unique_ptr<CConnectionDialog> connection;
    std::unique_ptr<DialogWindow> connectionWindow;
    if (which == "anschluss") {
        ConnectionSetting arduino;
        arduino.Kind = ConnectionKind::Arduino;
        arduino.Arduino.Device = "/dev/ttyACM0";
        connection = std::make_unique<CConnectionDialog>(host, arduino);
        connectionWindow = host.Show(*connection, dlg.get());
        RunEventsFor(300);
        shown = connectionWindow.get();
    } else if (which == "muster") {
        // The example opened in the editor, a row with a wrong next step.
        dlg->ChooseMenu(ID_PATTERN_EDIT);
        if (auto* e = dlg->PatternEditorWindow()) {
            nextFile = QString::fromStdString(example.filename().string());
            e->Click(IDC_EDITOR_OPEN);
            e->EditCell(IDC_EDITOR_TABLE, 3, kEditorNext, "40");
            RunEventsFor(300);
            shown = dynamic_cast<QWidget*>(e->View());
        }
    } else if (which == "pruefung") {
        // Recorded on another board: lines 3 and 5 answer differently here.
        std::ofstream(folder / "Platine.prt", std::ios::binary)
            << "Register A1/3\tRegister E1\r\n"
               "10000000 0000\t10000000\r\n01000000 0000\t01000000\r\n11000000 1000\t11000100\r\n"
               "00100000 0000\t00100000\r\n10100000 0100\t10100001\r\n01100000 0000\t01100000\r\n";
        nextFile = QStringLiteral("Platine.prt");
        dlg->ChooseMenu(ID_PROTOCOL_CHECK);
        if (CCircuitCheckDialog* check = dlg->CheckWindow()) {
            check->Click(IDC_CHECK_START);
            RunEventsFor(1200);
            shown = dynamic_cast<QWidget*>(check->View());
        }
    } else {
        dlg->Click(IDC_MODE_AUTOMATIC);
        nextFile = QString::fromStdString(example.filename().string());
        dlg->Click(IDC_PATTERN_LOAD);
        nextFile = QStringLiteral("Versuch.prt");
        dlg->Click(IDC_PROTOCOL_CREATE);
        dlg->Click(IDC_PROTOCOL_WITH_PATTERN);
        dlg->Click(IDC_PROTOCOL_RUN);
        dlg->Click(IDC_PATTERN_RUN);
        RunEventsFor(which == "zeitdiagramm" ? 5200 : 2600);
        if (which == "zeitdiagramm") {
            dlg->ChooseMenu(ID_PROTOCOL_TIMING);
            RunEventsFor(300);
            if (CTimingDiagram* diagram = dlg->TimingDiagramWindow()) {
                // the two measuring cursors two lines apart, as a user sets them
                TimingChart& chart = diagram->Chart();
                if (chart.Model().LineCount() > 4) {
                    chart.SetMeasureCursor(0, double(chart.Model().LineStart(2)));
                    chart.SetMeasureCursor(1, double(chart.Model().LineStart(4)));
                }
                RunEventsFor(100);
                shown = dynamic_cast<QWidget*>(diagram->View());
            }
        }
    }

    const bool saved = shown && shown->grab().save(out, "PNG");
    connectionWindow.reset();  // each window goes before its dialog
    connection.reset();
    window.reset();
    dlg.reset();
    std::filesystem::remove_all(folder);
    if (!saved) {
        std::fprintf(stderr, "Das Bild %s wurde nicht geschrieben.\n", argv[2]);
        return 1;
    }
    return 0;
}
