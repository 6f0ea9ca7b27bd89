// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CheckCommand.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/CommandLine.h"
#include "app/CommandPorts.h"
#include "app/SettingsBoxes.h"
#include "platform/Host.h"
#include "ports/IoCycle.h"
#include "ports/PcPorts.h"
#include "protocol/CircuitCheck.h"
#include "protocol/ConvertProtocol.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"

namespace {
constexpr int kExitRefused = 2;
// A signal is looked at this often while the next line waits.
constexpr int kSleepSliceMs = 20;
constexpr int64_t kNsPerMs = 1000000;

bool Requested(const volatile std::sig_atomic_t* flag) { return flag && *flag != 0; }

// "Zeile 120 von 4000, noch etwa 6 min 30 s" on one line of a terminal,
// rewritten in place as the run goes on; the time left is what the pacing
// of the remaining lines plans.
class Progress {
public:
    Progress(std::ostream& err, bool on, const CircuitCheck& check) : err_(err), on_(on), check_(check) {}
    void Show(size_t k, int pacedMs, int periodMs) {
        if (!on_) return;
        if (!planned_) {
            planned_ = true;
            for (size_t i = k + 1; i < check_.Result().LineCount; ++i) leftMs_ += check_.PaceMs(i, periodMs);
        } else {
            leftMs_ -= pacedMs;
        }
        sinceShownMs_ += pacedMs;
        const size_t done = k + 1;
        // often enough to follow, seldom enough not to slow a fast run
        if (sinceShownMs_ < kEveryMs && done != check_.Result().LineCount && shown_) return;
        sinceShownMs_ = 0;
        const int64_t seconds = (std::max<int64_t>(leftMs_, 0) + 999) / 1000;
        std::string text =
            "Zeile " + std::to_string(done) + " von " + std::to_string(check_.Result().LineCount) + ", noch etwa ";
        if (seconds >= 60) text += std::to_string(seconds / 60) + " min ";
        text += std::to_string(seconds % 60) + " s";
        err_ << '\r' << text << std::string(width_ > text.size() ? width_ - text.size() : 0, ' ') << std::flush;
        width_ = text.size();
        shown_ = true;
    }
    void Clear() {
        if (!on_ || !shown_) return;
        err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
        shown_ = false;
        width_ = 0;
    }

private:
    static constexpr int kEveryMs = 250;
    std::ostream& err_;
    bool on_;
    const CircuitCheck& check_;
    bool planned_ = false;
    bool shown_ = false;
    int64_t leftMs_ = 0;
    int64_t sinceShownMs_ = 0;
    size_t width_ = 0;
};

// The host's counter in nanoseconds. Without a counter only the sleeps count,
// and the cycles stretch the pace.
class LineClock {
public:
    explicit LineClock(Host& host) : host_(host) {}
    int64_t NowNs() {
        const auto counter = host_.QueryCounter();
        const auto frequency = host_.QueryFrequency();
        if (!counter || !frequency || *frequency <= 0) return sleptNs_;
        // in two parts, so a large count does not overflow
        return *counter / *frequency * 1000000000 + *counter % *frequency * 1000000000 / *frequency;
    }
    // Waits until dueNs, at most a slice, so a signal is seen. Without a
    // counter the host sleeps whole milliseconds and they are counted.
    void SleepUntil(int64_t dueNs) {
        const int64_t untilNs = std::min(dueNs, NowNs() + int64_t(kSleepSliceMs) * kNsPerMs);
        const auto frequency = host_.QueryFrequency();
        if (host_.QueryCounter() && frequency && *frequency > 0) {
            // the counter's tick at or after untilNs, so the wait never ends short of it
            const int64_t f = *frequency;
            const int64_t seconds = untilNs / 1000000000, rest = untilNs % 1000000000;
            host_.SleepUntil(seconds * f + (rest * f + 999999999) / 1000000000);
            return;
        }
        const int64_t ms = (untilNs - sleptNs_ + kNsPerMs - 1) / kNsPerMs;
        host_.SleepMs(unsigned(ms));
        sleptNs_ += ms * kNsPerMs;
    }

private:
    Host& host_;
    int64_t sleptNs_ = 0;
};

}  // namespace

int RunCheckCommand(const CommandLine& cmd, Host& host, std::ostream& out, std::ostream& err,
                    const volatile std::sig_atomic_t* stopRequested, bool showProgress) {
    ProtocolReadResult read;
    if (!ReadProtocolFile(cmd.Input, read, false)) {
        err << kProtocolOpenErrorText << ": " << cmd.Input << "\n";
        return kExitRefused;
    }
    if (const char* refusal = ProtocolRefusalText(read.status)) {
        err << refusal << ": " << cmd.Input << "\n";
        return kExitRefused;
    }
    std::vector<RecordedLine> lines = RecordedLinesOf(read);

    // The same settings, cycle and measurement as the window uses.
    SettingsRecord settings = SettingsRecord::Defaults();
    LoadSettingsRecordShown(host, nullptr, settings);  // a failure has said so; the defaults stay
    PcPorts pc(host);
    IoCycle cycle(host, pc, settings.PauseMs);
    ApplySettingsToPcPorts(settings, pc);
    std::unique_ptr<Circuit> board;  // --arduino, --gpio
    if (!ClaimCommandPorts(cmd, host, pc, board, cycle, err)) return kExitRefused;
    cycle.InputsChosen = true;

    CircuitCheck check(std::move(lines));
    Progress progress(err, showProgress, check);
    // Without a window a failure says so in a box of its own, on a line of
    // its own below the progress; the run then ends with the outputs at 0.
    const auto tell = [&host, &progress](const CycleOutcome& outcome) {
        if (outcome.Result == CycleResult::Done && outcome.Note.empty()) return;
        progress.Clear();
        ShowCycleFailure(host, outcome);
    };
    // A simulated circuit advances by the line's pace, not the clock, so a check repeats.
    int64_t nominalGapMs = 0;
    const auto runLine = [&cycle, &tell, &nominalGapMs](uint8_t a1, uint8_t a3) {
        cycle.RegisterA1 = a1;
        cycle.RegisterA3 = a3;
        cycle.Active().NominalTime(uint32_t(nominalGapMs), cycle.PauseMs());
        const CycleOutcome outcome = cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip);
        tell(outcome);
        if (outcome.Result == CycleResult::InputsFailed) return MeasuredInput{false, 0, outcome.Failure.Text};
        return MeasuredInput{true, cycle.RegisterE1, {}};
    };
    LineClock clock(host);
    bool written = true;
    int64_t dueNs = clock.NowNs();
    int64_t beganNs = dueNs;
    while (!check.Finished()) {
        // A line is due a pace after the line before was due, so the cycle's
        // pause and measurement do not stretch it; a line begun more than its
        // pace late sets the grid anew, as the window's timer does.
        const int64_t paceNs = int64_t(check.PaceMs(check.NextLine(), cmd.PeriodMs)) * kNsPerMs;
        if (check.NextLine() > 0) dueNs = beganNs - dueNs > paceNs ? beganNs + paceNs : dueNs + paceNs;
        while (dueNs > clock.NowNs() && !Requested(stopRequested)) clock.SleepUntil(dueNs);
        if (Requested(stopRequested)) {
            check.Stop();
            break;
        }
        beganNs = clock.NowNs();
        const size_t k = check.NextLine();
        nominalGapMs = std::max<int64_t>(paceNs / kNsPerMs - int64_t(cycle.PauseMs()), 0);
        check.Step(runLine);
        const auto& rows = check.Result().Rows;
        // A differing line goes out as soon as it is measured, so a long run
        // shows what it found and a killed one leaves it.
        if (rows.size() > k && !rows.back().Agrees()) {
            progress.Clear();
            out << CheckRowText(rows.back()) << '\n';
            out.flush();
            if (!out) {
                written = false;
                check.Stop();
                break;
            }
        }
        // a line whose measurement failed is not one done
        if (rows.size() > k) progress.Show(k, check.PaceMs(k, cmd.PeriodMs), cmd.PeriodMs);
    }
    progress.Clear();

    EndCommandRun(cycle,
                  check.Result().RunState == CheckResult::State::Failed ? CycleResult::InputsFailed : CycleResult::Done,
                  tell);
    if (written) {
        out << CheckSummaryText(check.Result());
        out.flush();
        written = bool(out);
    }
    if (!written) {
        err << "Fehler beim Schreiben des Prüfberichts auf die Standardausgabe.\n";
        return kExitRefused;
    }
    return CheckExitStatus(check.Result());
}
