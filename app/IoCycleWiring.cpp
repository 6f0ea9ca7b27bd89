// SPDX-License-Identifier: GPL-3.0-or-later
// What the main dialog does with what an I/O cycle did, once it has returned.
#include "app/CMainDialog.h"

void CMainDialog::ConfigureIoCycle() { ApplySettingsToPcPorts(*this, PcConnection); }

// The icons show the registers, not the inverted bytes.
void CMainDialog::OutputsWritten() {
    if (!OutputPanelActive) return;
    ShowA1Bits();
    ShowA3Bits();
}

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
    if (CircuitCheckRunning()) Cycle.Active().SwitchOff();
    ResetProgram();
    MessageBox(result.Text, "Fehler", MsgIcon::Error);
}

void CMainDialog::InputsRead() {
    if (InputPanelActive) ShowE1Bits();
}

CycleResult CMainDialog::RunCycle(CycleStep step, CycleRecord record) {
    const CycleOutcome outcome = Cycle.RunIoCycle(step, record);
    AfterCycle(outcome);
    return outcome.Result;
}

CycleResult CMainDialog::SwitchOffAndRunCycle() {
    const CycleOutcome outcome = Cycle.SwitchOffAndCycle();
    AfterCycle(outcome);
    return outcome.Result;
}

void CMainDialog::AfterCycle(const CycleOutcome& outcome) {
    OutputsWritten();
    switch (outcome.Result) {
    case CycleResult::OutputRefused: OutputValueRefused(); return;
    case CycleResult::InputsFailed: InputsFailed(outcome.Failure); return;
    case CycleResult::Done: break;
    }
    InputsRead();
    RecordProtocolLine(outcome.Step, outcome.Record);
    // after the cycle's bookkeeping: ticks go on while the box is open
    if (!outcome.Note.empty()) MessageBox(outcome.Note, "Hinweis", MsgIcon::Information);
}
