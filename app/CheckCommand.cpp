#include "app/CheckCommand.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <tuple>

#include "app/CommandLine.h"
#include "platform/Host.h"
#include "platform/PortIo.h"
#include "ports/IoCycle.h"
#include "protocol/CircuitCheck.h"
#include "protocol/ConvertProtocol.h"
#include "settings/SettingsFile.h"

namespace {
constexpr int kExitRefused = 2;
// A signal is looked at this often while the next line waits.
constexpr int kSleepSliceMs = 20;

bool Requested(const volatile std::sig_atomic_t* flag) { return flag && *flag != 0; }

// Without a window a failed measurement says so in a box of its own; the run
// then ends with the outputs at 0.
class CheckCycleEvents : public IoCycleEvents {
public:
    explicit CheckCycleEvents(Host& host) : host_(host) {}
    void GameportFailed(GameportResult result) override {
        host_.MessageBoxWithoutOwner(GameportFailureText(result),
                                     result == GameportResult::CounterFailed ? "Initialisationsfehler" : "Fehler",
                                     MsgIcon::Error);
    }

private:
    Host& host_;
};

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

    // The same settings, cycle and measurement as the window uses.
    SettingsRecord settings = SettingsRecord::Defaults();
    LoadSettingsRecord(host, nullptr, settings);  // a failure has said so; the defaults stay
    CheckCycleEvents events(host);
    IoCycle cycle(host, events);
    cycle.PauseMs = settings.PauseMs;
    cycle.GameportLoopLimit = settings.GameportLoopLimit;
    std::copy(std::begin(settings.GameportCalibration), std::end(settings.GameportCalibration),
              std::begin(cycle.GameportCalibration));
    cycle.SimulatePorts = cmd.Simulate;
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
        cycle.LptBaseAddress = cmd.LptAddress;
        cycle.GameportAddress = cmd.GameportAddress;
    }
    cycle.LptChosen = true;
    cycle.GameportChosen = true;

    CircuitCheck check(std::move(lines));
    const auto runLine = [&cycle](uint8_t a1, uint8_t a3) {
        cycle.RegisterA1 = a1;
        cycle.RegisterA3 = a3;
        if (cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip) == CycleResult::GameportFailed)
            return MeasuredInput{false, 0, GameportFailureText(cycle.LastMeasurement)};
        return MeasuredInput{true, cycle.RegisterE1, {}};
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

    // as "Stop&p" leaves them; after a failed measurement no cycle follows
    cycle.WriteLptRawZeros();
    if (check.Result().RunState != CheckResult::State::Failed) {
        cycle.RegisterA1 = 0;
        cycle.RegisterA3 = 0;
        cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip);
    }
    io.Release();
    out << MakeCheckReport(check.Result());
    return CheckExitStatus(check.Result());
}
