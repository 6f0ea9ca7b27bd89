// SPDX-License-Identifier: GPL-3.0-or-later
// Replaying a protocol against the circuit: the main dialog's side. The lines
// go through the one I/O cycle on the check timer; the window shows the rows.
#include <filesystem>

#include "app/CCircuitCheckDialog.h"
#include "app/CMainDialog.h"
#include "platform/FileChoice.h"
#include "platform/Path.h"
#include "protocol/ConvertProtocol.h"
#include "res/ResourceIds.h"

namespace {
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}
}  // namespace

bool CMainDialog::CircuitCheckRunning() const { return CheckWindow && CheckWindow->Running(); }

// Asked again at the start of a run: the viewer or the ports may have
// changed since the window opened.
bool CMainDialog::CircuitCheckAllowed() {
    if (ProtocolLoaded) {
        MessageBox("Die Protokollanzeige zeigt gerade ein Protokoll.\n\n"
                   "Bitte zuerst \"Protokoll schließen\" wählen.",
                   "Hinweis", MsgIcon::Warning);
        return false;
    }
    if (!Cycle.SimulatePorts && !(Cycle.OutputsChosen && Cycle.InputsChosen)) {
        MessageBox("Für die Prüfung müssen eine LPT Basisadresse und eine Gameport Adresse gewählt sein\n\n"
                   "oder \"Ports simulieren\" eingeschaltet sein",
                   "Hinweis", MsgIcon::Warning);
        return false;
    }
    return true;
}

void CMainDialog::CheckAgainstCircuit() {
    UpdateData(true);
    if (CircuitCheckRunning()) return;
    if (!CircuitCheckAllowed()) return;

    const auto chosen = ChooseFileWithExtension(GetHost(), this, OpenFileRequest(GetHost(), ProtocolFileFilter), "prt");
    if (!chosen) return;
    const std::string& path = *chosen;

    ProtocolReadResult read;
    if (!ReadProtocolFile(path, read)) {
        MessageBox(kProtocolOpenErrorText, "Fehler", MsgIcon::Error);
        return;
    }
    if (const char* refused = ProtocolRefusalText(read.status)) {
        MessageBox(refused, "Fehler", MsgIcon::Warning);
        return;
    }

    const size_t n = read.a1.size();
    // The recorded pace only when the file is the one recorded last and still
    // has the lines written then.
    const bool timed = SameFile(path, Recorder.RecordedPath) && Recorder.RecordedLineTimesUs.size() == n;
    std::vector<RecordedLine> lines(n);
    for (size_t i = 0; i < n; ++i) {
        lines[i].A1 = read.a1[i];
        lines[i].A3 = uint8_t(read.a3[i] & 0x0F);
        lines[i].E1 = read.e1[i];
        if (timed) lines[i].TimeUs = Recorder.RecordedLineTimesUs[i];
    }
    CheckWindow.reset();
    CheckWindow =
        std::make_unique<CCircuitCheckDialog>(*this, std::move(lines), PathFileName(path), timed, CheckPeriodMs);
    CheckWindow->Create(this);
    MarkCheckInTimingDiagram();
}

void CMainDialog::StartCircuitCheck() {
    if (!CheckWindow || CheckWindow->Running()) return;
    CheckPeriodMs = CheckWindow->PeriodMs();
    // Nothing else runs meanwhile; the stops leave their outputs at 0.
    if (TimerRunning(ID_TIMER_PATTERN_STEP) || TimerRunning(ID_TIMER_PATTERN_DURATION)) StopPattern();
    if (Recorder.FileIsOpen() || TimerRunning(ID_TIMER_PROTOCOL_CYCLE) || TimerRunning(ID_TIMER_PROTOCOL_DURATION))
        StopProtocol();
    // a stop's cycle may have failed on the gameport and reset the program
    if (!CircuitCheckAllowed()) return;
    EnableWindow(false);
    CheckWindow->RunBegins();
    MarkCheckInTimingDiagram();
    RunCircuitCheckLine();
}

void CMainDialog::CircuitCheckTick() {
    if (!CircuitCheckRunning()) {
        KillTimer(ID_TIMER_CHECK);
        return;
    }
    RunCircuitCheckLine();
}

void CMainDialog::RunCircuitCheckLine() {
    CircuitCheck& check = CheckWindow->Check();
    const size_t k = check.NextLine();
    // armed before the cycle, so its pause and measurement do not stretch the pace
    if (k + 1 < check.Result().LineCount)
        SetTimer(ID_TIMER_CHECK, unsigned(check.PaceMs(k + 1, CheckWindow->PeriodMs())));
    const size_t rows = check.Result().Rows.size();
    const bool more = check.Step([this](uint8_t a1, uint8_t a3) {
        Cycle.RegisterA1 = a1;
        Cycle.RegisterA3 = a3;
        if (Cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip) == CycleResult::InputsFailed)
            return MeasuredInput{false, 0, Cycle.LastMeasurement.Text};
        return MeasuredInput{true, Cycle.RegisterE1, {}};
    });
    if (!CircuitCheckRunning()) return;  // stopped while a box of the cycle was open
    // a failed measurement gives its line no row
    if (check.Result().Rows.size() > rows) CheckWindow->RowAdded();
    MarkCheckInTimingDiagram();
    if (more && !IsEnded()) return;
    // A failed measurement has written the zeros and reset the program already.
    EndCircuitCheck(check.Result().RunState != CheckResult::State::Failed && !IsEnded());
}

void CMainDialog::StopCircuitCheck() {
    if (!CircuitCheckRunning()) return;
    CheckWindow->Check().Stop();
    EndCircuitCheck(true);
}

void CMainDialog::EndCircuitCheck(bool zeroOutputs) {
    KillTimer(ID_TIMER_CHECK);
    if (!CircuitCheckRunning()) return;
    if (CheckWindow->Check().Result().RunState == CheckResult::State::Running) CheckWindow->Check().Stop();
    EnableWindow(true);
    CheckWindow->RunEnded();
    if (!zeroOutputs) return;
    // as "Stop&p" leaves them
    Cycle.SwitchOffAndCycle();
}
