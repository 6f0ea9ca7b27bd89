// SPDX-License-Identifier: GPL-3.0-or-later
// Replaying a protocol against the circuit: the main dialog's side. The lines
// go through the one I/O cycle on the check timer; the window shows the rows.
#include "app/CCircuitCheckDialog.h"
#include "app/CMainDialog.h"
#include "platform/FileChoice.h"
#include "platform/FileIo.h"
#include "platform/Path.h"
#include "protocol/ConvertProtocol.h"
#include "res/ResourceIds.h"

bool CMainDialog::CircuitCheckRunning() const { return checkWindow_ && checkWindow_->Running(); }

// Asked again at the start of a run: the ports may have changed since the
// window opened. With a protocol in the viewer, the circuit is the one the
// user had chosen before its load.
bool CMainDialog::CircuitCheckAllowed() {
    const ProtocolViewerPanel::HeldCircuit& held = viewer_.Held();
    const bool simulated = viewer_.Loaded() ? held.Simulated : cycle_.SimulatePorts;
    const bool chosen =
        viewer_.Loaded() ? held.OutputsChosen && held.InputsChosen : cycle_.OutputsChosen && cycle_.InputsChosen;
    if (!simulated && !chosen) {
        MessageBox("Für die Prüfung müssen eine LPT Basisadresse und eine Gameport Adresse gewählt sein\n\n"
                   "oder \"Ports simulieren\" eingeschaltet sein",
                   "Hinweis", MsgIcon::Warning);
        return false;
    }
    return true;
}

// The viewer drives nothing: its load simulated the ports and let go of the
// outputs. A run of the check opens them again on the circuit chosen before
// (its inputs stayed open), and gives the circuit back when it ends.
bool CMainDialog::TakeCircuitFromViewer() {
    if (!viewer_.Loaded() || viewer_.Held().Simulated) return true;
    if (const CircuitResult opened = connection_.ReopenOutputs(viewer_.Held().LptBaseAddress); !opened.Ok()) {
        MessageBox(opened.Text + "\n\nDie Prüfung wird nicht ausgeführt.", "Fehler", MsgIcon::Error);
        return false;
    }
    checkTookCircuit_ = true;
    return true;
}

void CMainDialog::GiveCircuitToViewer() {
    if (!checkTookCircuit_) return;
    checkTookCircuit_ = false;
    connection_.CloseReopenedOutputs();
    if (!viewer_.Loaded()) return;
    const int caret = list_.Current();
    ShowProtocolLine(viewer_.Lines().Has(caret) ? caret : 0);
}

void CMainDialog::CheckAgainstCircuit() {
    UpdateData(true);
    if (CircuitCheckRunning()) return;
    if (!CircuitCheckAllowed()) return;

    // the protocol the user looks at, or one chosen
    std::string path = viewer_.Path();
    ProtocolReadResult read;
    if (viewer_.Loaded()) {
        const ProtocolViewerLines& shown = viewer_.Lines();
        if (shown.Count() == 0) {
            MessageBox(ProtocolRefusalText(ProtocolReadStatus::NoLineEnd), "Fehler", MsgIcon::Warning);
            return;
        }
        read.a1 = shown.A1;
        read.a3 = shown.A3;
        read.e1 = shown.E1;
    } else {
        const auto chosen =
            ChooseFileWithExtension(GetHost(), this, OpenFileRequest(GetHost(), ProtocolFileFilter), "prt");
        if (!chosen) return;
        path = *chosen;
        if (!ReadProtocolFile(path, read)) {
            MessageBox(kProtocolOpenErrorText, "Fehler", MsgIcon::Error);
            return;
        }
        if (const char* refused = ProtocolRefusalText(read.status)) {
            MessageBox(refused, "Fehler", MsgIcon::Warning);
            return;
        }
    }

    const size_t n = read.a1.size();
    // The recorded pace only when the file is the one recorded last and still
    // has the lines written then.
    const ProtocolRecorder& recorder = recording_.Recorder();
    const bool timed = SameFile(path, recorder.RecordedPath) && recorder.RecordedLineTimesUs.size() == n;
    std::vector<RecordedLine> lines = RecordedLinesOf(read);
    if (timed)
        for (size_t i = 0; i < n; ++i) lines[i].TimeUs = recorder.RecordedLineTimesUs[i];
    checkWindow_.reset();
    checkWindow_ = std::make_unique<CCircuitCheckDialog>(GetHost(),
                                                         CheckRunControl{[this] { StartCircuitCheck(); },
                                                                         [this] { StopCircuitCheck(); }},
                                                         std::move(lines), PathFileName(path), timed, checkPeriodMs_);
    checkWindow_->Create(this);
    MarkCheckInTimingDiagram();
}

void CMainDialog::StartCircuitCheck() {
    if (!checkWindow_ || checkWindow_->Running()) return;
    checkPeriodMs_ = checkWindow_->PeriodMs();
    // Nothing else runs meanwhile; the stops leave their outputs at 0.
    if (pattern_.TimersRunning()) StopPattern();
    if (recording_.FileIsOpen() || recording_.TimersRunning()) StopProtocol();
    // a stop's cycle may have failed on the gameport and reset the program
    if (!CircuitCheckAllowed() || !TakeCircuitFromViewer()) return;
    EnableWindow(false);
    checkWindow_->RunBegins();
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
    CircuitCheck& check = checkWindow_->Check();
    const size_t k = check.NextLine();
    // armed before the cycle, so its pause and measurement do not stretch the pace
    if (k + 1 < check.Result().LineCount)
        SetTimer(ID_TIMER_CHECK, unsigned(check.PaceMs(k + 1, checkWindow_->PeriodMs())));
    const size_t rows = check.Result().Rows.size();
    const bool more = check.Step([this](uint8_t a1, uint8_t a3) {
        cycle_.RegisterA1 = a1;
        cycle_.RegisterA3 = a3;
        if (RunCycle(CycleStep::Other, CycleRecord::Skip) == CycleResult::InputsFailed)
            return MeasuredInput{false, 0, cycle_.LastMeasurement.Text};
        return MeasuredInput{true, cycle_.RegisterE1, {}};
    });
    if (!CircuitCheckRunning()) return;  // stopped while a box of the cycle was open
    // a failed measurement gives its line no row
    if (check.Result().Rows.size() > rows) checkWindow_->RowAdded();
    MarkCheckInTimingDiagram();
    if (more && !IsEnded()) return;
    // A failed measurement has written the zeros and reset the program already.
    EndCircuitCheck(check.Result().RunState != CheckResult::State::Failed && !IsEnded());
}

void CMainDialog::StopCircuitCheck() {
    if (!CircuitCheckRunning()) return;
    checkWindow_->Check().Stop();
    EndCircuitCheck(true);
}

void CMainDialog::EndCircuitCheck(bool zeroOutputs) {
    KillTimer(ID_TIMER_CHECK);
    if (!CircuitCheckRunning()) return;
    if (checkWindow_->Check().Result().RunState == CheckResult::State::Running) checkWindow_->Check().Stop();
    EnableWindow(true);
    checkWindow_->RunEnded();
    // as "Stop&p" leaves them
    if (zeroOutputs) SwitchOffAndRunCycle();
    GiveCircuitToViewer();
}
