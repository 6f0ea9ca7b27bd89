#include <QApplication>
#include <csignal>
#include <cstdio>
#include <iostream>

#include <unistd.h>

#include "app/CMainApp.h"
#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "protocol/ConvertProtocol.h"
#include "qt/ConsoleHost.h"
#include "qt/QtHost.h"
#include "qt/Translation.h"
#include "res/Resources.h"

namespace {
volatile std::sig_atomic_t g_stopCheck = 0;
extern "C" void RequestCheckStop(int) { g_stopCheck = 1; }

// Ctrl+C or a kill ends the run between two lines, with the outputs at 0.
int RunCheck(const CommandLine& cmd) {
    std::signal(SIGINT, RequestCheckStop);
    std::signal(SIGTERM, RequestCheckStop);
    // A closed pipe is a failed write the run reports, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    ConsoleHost host(std::cerr);
    host.SetProgramName(kProgramName);
    return RunCheckCommand(cmd, host, std::cout, std::cerr, &g_stopCheck, ::isatty(STDERR_FILENO) == 1);
}
}  // namespace

int main(int argc, char** argv) {
    // The options run without a window: no QApplication, so no display is needed.
    const CommandLineParse parsed = ParseCommandLine(argc, argv);
    if (!parsed.Ok) {
        std::fputs(parsed.Error.c_str(), stderr);
        return parsed.ExitStatus;
    }
    switch (parsed.Command.Action) {
    case CommandLine::Mode::Help:
        std::fputs(CommandLineHelp().c_str(), stdout);
        return 0;
    case CommandLine::Mode::Vcd: {
        const ConversionResult r =
            ConvertProtocolToVcd(parsed.Command.Input, parsed.Command.Output, parsed.Command.Vectors);
        std::fputs(r.Message.c_str(), stderr);
        return r.ExitStatus;
    }
    case CommandLine::Mode::Check:
        return RunCheck(parsed.Command);
    case CommandLine::Mode::Window:
        break;
    }

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProgramName));
    InstallQtGerman();
    // Lets the desktop match the windows to quendrix.desktop and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quendrix"));
    QtHost host;
    CMainApp app;
    return app.InitInstance(host);
}
