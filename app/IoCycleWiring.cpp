// SPDX-License-Identifier: GPL-3.0-or-later
// What the main dialog does at the points of an I/O cycle.
#include "app/CMainDialog.h"

void CMainDialog::ConfigureIoCycle() { ApplySettingsToCycle(*this, Cycle, PcConnection); }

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

void CMainDialog::CycleEnded(CycleStep step, CycleRecord record) { RecordProtocolLine(step, record); }
