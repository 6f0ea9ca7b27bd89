// The main window as a new user sees it after a minute with simulated ports:
// the example pattern running, a protocol recording it. Saved as a PNG for the
// README and the software centre:  quendrix_screenshot EXAMPLE.txt OUT.png
// tools/screenshot.sh runs it under Xvfb, so the picture can be made again.
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/CMainDialog.h"
#include "qt/DialogWindow.h"
#include "qt/QtHost.h"
#include "res/Resource.h"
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
    if (argc != 3) {
        std::fputs("Aufruf: quendrix_screenshot BEISPIEL.txt BILD.png\n", stderr);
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
    dlg->Click(IDC_MODE_AUTOMATIC);
    nextFile = QString::fromStdString(example.filename().string());
    dlg->Click(IDC_PATTERN_LOAD);
    nextFile = QStringLiteral("Versuch.prt");
    dlg->Click(IDC_PROTOCOL_CREATE);
    dlg->Click(IDC_PROTOCOL_WITH_PATTERN);
    dlg->Click(IDC_PROTOCOL_RUN);
    dlg->Click(IDC_PATTERN_RUN);
    RunEventsFor(2600);

    const bool saved = window->grab().save(out, "PNG");
    window.reset();  // the window goes before its dialog
    dlg.reset();
    std::filesystem::remove_all(folder);
    if (!saved) {
        std::fprintf(stderr, "Das Bild %s wurde nicht geschrieben.\n", argv[2]);
        return 1;
    }
    return 0;
}
