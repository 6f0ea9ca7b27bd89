// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <iostream>

#include <unistd.h>

#include "app/CMainApp.h"
#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "app/RunCommand.h"
#include "platform/linux/StartupRights.h"
#include "ports/ValueConverter.h"
#include "protocol/ConvertProtocol.h"
#include "qt/ConsoleHost.h"
#include "qt/QtHost.h"
#include "qt/Translation.h"
#include "res/DialogTemplates.h"
#include "settings/SettingsFormat.h"
#include "settings/SettingsRecord.h"

namespace {
constexpr int kExitRightsKept = 2;

// Every range the program may use with raw access: the built-in address
// lists (an LPT is three registers, a gameport one) and the parallel ports
// the kernel knows.
std::vector<PortRange> StartupPortRanges() {
    std::vector<PortRange> ranges;
    const SettingsRecord defaults = SettingsRecord::Defaults();
    const ValueConverter convert;
    for (const auto& [list, count] : {std::pair{defaults.LptAddresses, 3}, std::pair{defaults.GameportAddresses, 1}})
        for (const std::string& item : SplitAddressList(list))
            ranges.push_back({uint16_t(convert.ParseDecimal(item)), uint16_t(count)});
    for (const ParportEntry& port : FindParports({"/proc/sys/dev/parport", "/sys/class/parport"}, 0).others)
        if (port.base <= 0xFFFF - 2) ranges.push_back({uint16_t(port.base), 3});
    return ranges;
}

volatile std::sig_atomic_t g_stopRun = 0;
extern "C" void RequestRunStop(int) { g_stopRun = 1; }

// Ctrl+C, a kill or a closed terminal ends a check between two lines and a
// pattern run between two steps (or within a row's time), with the outputs at 0.
int RunWithoutWindow(const CommandLine& cmd) {
    for (int stop : {SIGINT, SIGTERM, SIGHUP}) std::signal(stop, RequestRunStop);
    // A closed pipe is a failed write the run reports, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    ConsoleHost host(std::cerr);
    host.SetProgramName(kProgramName);
    if (cmd.Action == CommandLine::Mode::Run) return RunPatternCommand(cmd, host, std::cerr, &g_stopRun);
    return RunCheckCommand(cmd, host, std::cout, std::cerr, &g_stopRun, ::isatty(STDERR_FILENO) == 1);
}
}  // namespace

int main(int argc, char** argv) {
    // With setcap's CAP_SYS_RAWIO: claim the ports and give up every right
    // before anything else, Qt's plugins included, is loaded.
    if (const StartupRights& rights = LimitRawRightsAtStart(StartupPortRanges()); !rights.problem.empty()) {
        std::fprintf(stderr, "%s\n", rights.problem.c_str());
        return kExitRightsKept;
    }
    // The options run without a window: no QApplication, so no display is needed.
    const CommandLineParse parsed = ParseCommandLine(argc, argv);
    if (!parsed.Ok) {
        std::fputs(parsed.Error.c_str(), stderr);
        return parsed.ExitStatus;
    }
    switch (parsed.Command.Action) {
    case CommandLine::Mode::Help: std::fputs(CommandLineHelp().c_str(), stdout); return 0;
    case CommandLine::Mode::Vcd: {
        const ConversionResult r =
            ConvertProtocolToVcd(parsed.Command.Input, parsed.Command.Output, parsed.Command.Vectors);
        std::fputs(r.Message.c_str(), stderr);
        return r.ExitStatus;
    }
    case CommandLine::Mode::Check:
    case CommandLine::Mode::Run: return RunWithoutWindow(parsed.Command);
    case CommandLine::Mode::Window: break;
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
