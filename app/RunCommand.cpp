// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RunCommand.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

#include "app/CommandLine.h"
#include "app/CommandPorts.h"
#include "app/PatternLoading.h"
#include "app/SettingsBoxes.h"
#include "pattern/PatternProgram.h"
#include "pattern/PatternRunCounter.h"
#include "platform/FileIo.h"
#include "platform/Host.h"
#include "ports/IoCycle.h"
#include "ports/PcPorts.h"
#include "protocol/ProtocolRecorder.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"

namespace {
constexpr int kExitRefused = 2;
// A signal or the end of the duration is looked at this often while a row waits.
constexpr unsigned kSleepSliceMs = 20;
// As the window's duration field: shorter runs are raised to this.
constexpr int kShortestRunMs = 10;

bool Requested(const volatile std::sig_atomic_t* flag) { return flag && *flag != 0; }

// The run of one pattern: counts the steps and passes of the cycles it makes
// as the window's run does, and tells how the run ended. Counting needs no
// gameport here, unlike in the window, where nothing is counted before a
// gameport is chosen.
class CommandRun {
public:
    CommandRun(Host& host, const CommandLine& cmd, const PatternProgram& pattern)
        : host_(host), cmd_(cmd), pattern_(pattern) {}

    // What a cycle did: a failure said, a pattern step recorded and counted.
    void After(const IoCycle& cycle, const CycleOutcome& outcome) {
        ShowCycleFailure(host_, outcome);
        if (outcome.Result != CycleResult::Done || outcome.Step != CycleStep::Pattern) return;
        // as the window's recording with a pattern: a line when the outputs changed
        if (recorder && outcome.Record == CycleRecord::Write && recorder->FileIsOpen() &&
            recorder->WriteLine(cycle.A1BitText, cycle.A3BitText, cycle.E1BitText) == LineWrite::Failed) {
            protocolFailed = true;
            return;
        }
        if (!cmd_.RunCriterion) return;
        if (counter.CountStep(*cmd_.RunCriterion, cmd_.RunCount, pattern_.Cursor)) limitReached = true;
    }

    PatternRunCounter counter;
    bool limitReached = false;
    bool protocolFailed = false;           // a line did not reach the file: the run ends
    ProtocolRecorder* recorder = nullptr;  // --protocol: the file the cycles' lines go to

private:
    Host& host_;
    const CommandLine& cmd_;
    const PatternProgram& pattern_;
};

// Milliseconds since start on the host's counter; 0 when it has none.
int64_t ElapsedMs(Host& host, int64_t start) {
    const auto now = host.QueryCounter();
    const auto frequency = host.QueryFrequency();
    if (!now || !frequency || *frequency <= 0) return 0;
    return (*now - start) * 1000 / *frequency;
}
}  // namespace

int RunPatternCommand(const CommandLine& cmd, Host& host, std::ostream& err,
                      const volatile std::sig_atomic_t* stopRequested) {
    // The same settings, loader and cycle as the window uses.
    SettingsRecord settings = SettingsRecord::Defaults();
    LoadSettingsRecordShown(host, nullptr, settings);  // a failure has said so; the defaults stay
    PatternProgram pattern;
    const ValueConverter converter;
    if (!ReadPatternFile(host, pattern, converter, cmd.Input)) return kExitRefused;  // nothing written

    // The protocol file before any port: a file that cannot be written
    // refuses the run with nothing output.
    ProtocolRecorder recorder(host);
    if (!cmd.Protocol.empty()) {
        if (SameFile(cmd.Protocol, cmd.Input)) {
            err << "Die Protokolldatei ist die Musterdatei selbst; das Muster bleibt unverändert: " << cmd.Protocol
                << "\n";
            return kExitRefused;
        }
        if (!recorder.Create(cmd.Protocol)) {
            err << "Fehler beim Erstellen der Protokoll-Datei: " << cmd.Protocol << "\n";
            return kExitRefused;
        }
    }

    CommandRun run(host, cmd, pattern);
    PcPorts pc(host);
    IoCycle cycle(host, pc, settings.PauseMs);
    if (recorder.FileIsOpen()) run.recorder = &recorder;
    ApplySettingsToPcPorts(settings, pc);
    std::unique_ptr<Circuit> board;  // --arduino, --gpio
    if (!ClaimCommandPorts(cmd, host, pc, board, cycle, err)) return kExitRefused;

    const bool timed = cmd.RunCriterion == PatternCriterion::Milliseconds;
    const int64_t durationMs = std::max(cmd.RunCount, kShortestRunMs);
    const int64_t start = host.QueryCounter().value_or(0);
    const auto over = [&] { return Requested(stopRequested) || (timed && ElapsedMs(host, start) >= durationMs); };
    CycleResult result = CycleResult::Done;
    // One step tick after another, as the window's step timer: the row's
    // value through the cycle, then the row's time on the outputs, after the
    // cycle or on the row's deadline as the connection paces its rows.
    const std::optional<int64_t> frequency = host.QueryFrequency();
    const bool onDeadline =
        cycle.Active().Pacing() == RowPacing::OnDeadline && frequency && *frequency > 0 && host.QueryCounter();
    int64_t rowStart = host.QueryCounter().value_or(0);
    // The time a row stands for on a simulated circuit: the row before's, not the clock's.
    uint32_t rowBeforeMs = 0;
    while (!run.limitReached && !over()) {
        run.counter.StepBegins(pattern.Cursor);
        AdvancePatternStep(host, pattern);
        cycle.RegisterA1 = uint8_t(pattern.CurrentValue & 0xFF);
        cycle.RegisterA3 = uint8_t(pattern.CurrentValue >> 8);
        cycle.Active().NominalTime(rowBeforeMs, cycle.PauseMs());
        const CycleOutcome outcome = cycle.RunIoCycle(CycleStep::Pattern, CycleRecord::Write);
        rowBeforeMs = std::max<uint32_t>(pattern.CurrentTime, 1);
        run.After(cycle, outcome);
        result = outcome.Result;
        if (result != CycleResult::Done || run.protocolFailed) break;
        if (onDeadline) {
            const int64_t rowMs = int64_t(std::max<uint32_t>(pattern.CurrentTime, 1)) + cycle.PauseMs();
            const int64_t due = rowStart + rowMs * *frequency / 1000;
            const int64_t slice = int64_t(kSleepSliceMs) * *frequency / 1000;
            const int64_t end = timed ? start + durationMs * *frequency / 1000 : due;
            int64_t now = host.QueryCounter().value_or(due);
            // a cycle longer than the row starts the next one at once, counted from then
            rowStart = std::max(due, now);
            while (now < due && now < end && !Requested(stopRequested)) {
                host.SleepUntil(std::min({due, end, now + slice}));
                now = host.QueryCounter().value_or(due);
            }
            continue;
        }
        for (int64_t wait = std::max<uint32_t>(pattern.CurrentTime, 1); wait > 0 && !over();) {
            int64_t slice = std::min<int64_t>(wait, kSleepSliceMs);
            if (timed) slice = std::clamp<int64_t>(durationMs - ElapsedMs(host, start), 1, slice);
            host.SleepMs(unsigned(slice));
            wait -= slice;
        }
    }

    cycle.Active().NominalTime(rowBeforeMs, cycle.PauseMs());
    int status = EndCommandRun(cycle, result, [&host](const CycleOutcome& o) { ShowCycleFailure(host, o); });
    const bool closed = recorder.Close();
    if (run.protocolFailed || (!closed && !cmd.Protocol.empty())) {
        err << "Fehler beim Schreiben der Protokoll-Datei: " << cmd.Protocol << "\n";
        status = kExitRefused;
    }
    return status;
}
