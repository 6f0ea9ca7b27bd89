#include "app/CheckCommand.h"

#include <algorithm>
#include <ostream>
#include <tuple>

#include "app/CMainDialog.h"
#include "app/CommandLine.h"
#include "platform/PortIo.h"
#include "protocol/CircuitCheck.h"
#include "protocol/ConvertProtocol.h"

namespace {
constexpr int kExitRefused = 2;
// A signal is looked at this often while the next line waits.
constexpr int kSleepSliceMs = 20;

bool Requested(const volatile std::sig_atomic_t* flag) { return flag && *flag != 0; }

}  // namespace

int RunCheckCommand(const CommandLine& cmd, Host& host, std::ostream& out, std::ostream& err,
                    const volatile std::sig_atomic_t* stopRequested) {
    ProtocolReadResult read;
    if (!ReadProtocolFile(cmd.Input, read)) {
        err << "Fehler beim Öffnen der Protokoll-Datei: " << cmd.Input << "\n";
        return kExitRefused;
    }
    if (const char* refusal = ProtocolRefusalText(read.status)) {
        err << refusal << ": " << cmd.Input << "\n";
        return kExitRefused;
    }
    std::vector<RecordedLine> lines(read.a1.size());
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = {read.a1[i], uint8_t(read.a3[i] & 0x0F), read.e1[i], {}};

    // The main dialog without its window: the same settings, cycle and
    // measurement as the window uses.
    CMainDialog dlg(host);
    if (!dlg.LoadSettings()) dlg.ApplyDefaults();
    dlg.ListSuppressed = 1;  // no list to fill
    dlg.SimulatePorts = cmd.Simulate;
    PortIo& io = host.Ports();
    if (!cmd.Simulate) {
        for (auto [use, first, count] : {std::tuple{PortUse::Lpt, cmd.LptAddress, uint16_t(3)},
                                         std::tuple{PortUse::Gameport, cmd.GameportAddress, uint16_t(1)}}) {
            std::string reason;
            if (io.Claim(use, first, count, reason)) continue;
            err << "Kein Zugriff auf die Ports ab Adresse " << first << ".\n\n" << reason << "\n";
            io.Release();
            return kExitRefused;
        }
        dlg.LptBaseAddress = cmd.LptAddress;
        dlg.GameportAddress = cmd.GameportAddress;
    }
    dlg.LptChosen = true;
    dlg.GameportChosen = true;

    CircuitCheck check(std::move(lines));
    const auto runLine = [&dlg](uint8_t a1, uint8_t a3) {
        const int failures = dlg.GameportFailures;
        dlg.RegisterA1 = a1;
        dlg.RegisterA3 = a3;
        dlg.RunIoCycle(false, false);
        if (dlg.GameportFailures != failures) return MeasuredInput{false, 0, dlg.LastGameportFailure};
        return MeasuredInput{true, dlg.RegisterE1, {}};
    };
    while (!check.Finished()) {
        int wait = check.PaceMs(check.NextLine(), cmd.PeriodMs);
        while (wait > 0 && !Requested(stopRequested)) {
            const int slice = std::min(wait, kSleepSliceMs);
            host.SleepMs(unsigned(slice));
            wait -= slice;
        }
        if (Requested(stopRequested)) {
            check.Stop();
            break;
        }
        check.Step(runLine);
    }

    if (check.Result().RunState == CheckResult::State::Failed) {
        // the failure has reset the program, which forgets the port: zeros by hand
        if (!cmd.Simulate) {
            io.WritePort(cmd.LptAddress, 0);
            io.WritePort(uint16_t(cmd.LptAddress + 2), 0);
        }
    } else {
        // as "Stop&p" leaves them
        dlg.WriteLptRawZeros();
        dlg.RegisterA1 = 0;
        dlg.RegisterA3 = 0;
        dlg.RunIoCycle(false, false);
    }
    io.Release();
    out << MakeCheckReport(check.Result());
    return CheckExitStatus(check.Result());
}
