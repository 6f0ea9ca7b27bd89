#include <QApplication>
#include <csignal>
#include <iostream>

#include "app/CMainApp.h"
#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "qt/ConsoleHost.h"
#include "qt/QtHost.h"
#include "res/Resources.h"

namespace {
volatile std::sig_atomic_t g_stopCheck = 0;
extern "C" void RequestCheckStop(int) { g_stopCheck = 1; }

// Ctrl+C or a kill ends the run between two lines, with the outputs at 0.
int RunCheck(const CommandLine& cmd) {
    std::signal(SIGINT, RequestCheckStop);
    std::signal(SIGTERM, RequestCheckStop);
    ConsoleHost host(std::cerr);
    host.SetProgramName(kProgramName);
    return RunCheckCommand(cmd, host, std::cout, std::cerr, &g_stopCheck);
}
}  // namespace

int main(int argc, char** argv) {
    const CommandLineParse parsed = ParseCommandLine(argc, argv);
    if (!parsed.Ok) {
        std::cerr << parsed.Error;
        return parsed.ExitStatus;
    }
    switch (parsed.Command.Action) {
    case CommandLine::Mode::Check:
        return RunCheck(parsed.Command);
    default:
        break;
    }

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProgramName));
    // Lets the desktop match the windows to quendrix.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quendrix"));
    QtHost host;
    CMainApp app;
    return app.InitInstance(host);
}
