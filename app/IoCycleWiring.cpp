// What the main dialog does at the points of an I/O cycle.
#include "app/CMainDialog.h"

void CMainDialog::ConfigureIoCycle() { ApplySettingsToCycle(*this, Cycle); }

// The icons show the registers, not the inverted bytes.
void CMainDialog::OutputsWritten() {
    if (!OutputPanelActive) return;
    ShowA1Bits();
    ShowA3Bits();
}

// Both stops run a cycle with zeros of their own, so they cannot fail again.
void CMainDialog::OutputValueRefused() {
    StopPattern();
    StopProtocol();
}

void CMainDialog::GameportFailed(GameportResult result) {
    if (result == GameportResult::CounterFailed) {
        MessageBox(kCounterErrorText, "Initialisationsfehler", MsgIcon::Error);
        ExitProgram();
        return;
    }
    // the reset forgets the port: a check leaves its outputs at 0 first
    if (CircuitCheckRunning()) Cycle.WriteLptRawZeros();
    ResetProgram();
    MessageBox(kGameportErrorText, "Fehler", MsgIcon::Error);
}

void CMainDialog::InputsRead() {
    if (InputPanelActive) ShowE1Bits();
}

void CMainDialog::CycleEnded(CycleStep step, CycleRecord record) { RecordProtocolLine(step, record); }
