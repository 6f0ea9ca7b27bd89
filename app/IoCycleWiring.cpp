// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window does with what an I/O cycle did, once it has returned,
// and the register panel's clicks that run one.
#include "app/CMainDialog.h"
#include "res/ResourceIds.h"

void CMainDialog::ConfigureIoCycle() { ApplySettingsToPcPorts(settings_, connection_.Pc()); }

// Both stops run a cycle with zeros of their own, so they cannot fail again.
void CMainDialog::OutputValueRefused() {
    MessageBox(Owner::None, kFourBitErrorText, "Fehler", MsgIcon::Error);
    StopPattern();
    StopProtocol();
}

void CMainDialog::InputsFailed(const CircuitResult& result) {
    if (result.Status == CircuitStatus::HostFailed) {
        MessageBox(result.Text, "Initialisationsfehler", MsgIcon::Error);
        ExitProgram();
        return;
    }
    // the reset forgets the outputs: a check leaves them off first
    if (CircuitCheckRunning()) cycle_.Active().SwitchOff();
    ResetProgram();
    MessageBox(result.Text, "Fehler", MsgIcon::Error);
}

CycleResult CMainDialog::RunCycle(CycleStep step, CycleRecord record) {
    const CycleOutcome outcome = cycle_.RunIoCycle(step, record);
    AfterCycle(outcome);
    return outcome.Result;
}

CycleResult CMainDialog::SwitchOffAndRunCycle() {
    const CycleOutcome outcome = cycle_.SwitchOffAndCycle();
    AfterCycle(outcome);
    return outcome.Result;
}

void CMainDialog::AfterCycle(const CycleOutcome& outcome) {
    if (registers_.OutputsActive()) registers_.ShowOutputs();
    switch (outcome.Result) {
    case CycleResult::OutputRefused: OutputValueRefused(); return;
    case CycleResult::InputsFailed: InputsFailed(outcome.Failure); return;
    case CycleResult::Done: break;
    }
    if (registers_.InputsActive()) registers_.ShowInputs();
    RecordProtocolLine(outcome.Step, outcome.Record);
    // after the cycle's bookkeeping: ticks go on while the box is open
    if (!outcome.Note.empty()) MessageBox(outcome.Note, "Hinweis", MsgIcon::Information);
}

void CMainDialog::OnBitButton(int id) {
    if (pattern_.Mode() != PatternPanel::SignalManual) return;  // only "Manuell" sets bits by hand
    registers_.FlipBit(id);
    RunCycle(CycleStep::Other, CycleRecord::Write);
}

void CMainDialog::OnInvertBit(int) { UpdateData(true); }

void CMainDialog::OnInvertAllOutputs() {
    registers_.OnInvertAllOutputs();
    RunCycle(CycleStep::Other, CycleRecord::Skip);
}

void CMainDialog::OnInvertAllInputs() {
    registers_.OnInvertAllInputs();
    RunCycle(CycleStep::Other, CycleRecord::Skip);
}

void CMainDialog::OnOutputPanelClick() {
    if (!cycle_.OutputsChosen) return;
    if (!registers_.ToggleOutputs()) return;
    RunCycle(CycleStep::Other, CycleRecord::Skip);
    registers_.OutputsOff();
}

void CMainDialog::OnInputPanelClick() {
    if (!cycle_.InputsChosen) return;
    if (!registers_.ToggleInputs()) return;
    RunCycle(CycleStep::Other, CycleRecord::Skip);
    registers_.InputsOff();
}

void CMainDialog::OnSimulate() { connection_.OnSimulate(); }
