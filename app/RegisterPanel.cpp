// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "res/ResourceIds.h"

void CMainDialog::ShowA1Bits() {
    for (int i = 0; i < 8; ++i) SetIcon(IDC_A1_BIT0 + i, (Cycle.RegisterA1 >> i) & 1 ? A1IconOn : A1IconOff);
}

void CMainDialog::ShowA3Bits() {
    for (int i = 0; i < 4; ++i) SetIcon(IDC_A3_BIT0 + i, (Cycle.RegisterA3 >> i) & 1 ? A3IconOn : A3IconOff);
}

void CMainDialog::ShowE1Bits() {
    for (int i = 0; i < 8; ++i) SetIcon(kE1Buttons[i], (Cycle.RegisterE1 >> i) & 1 ? E1IconOn : E1IconOff);
}

void CMainDialog::EnableA1Buttons(bool on) {
    for (int i = 0; i < 8; ++i) Enable(IDC_A1_BIT0 + i, on);
}

void CMainDialog::EnableA3Buttons(bool on) {
    for (int i = 0; i < 4; ++i) Enable(IDC_A3_BIT0 + i, on);
}

void CMainDialog::EnableE1Buttons(bool on) {
    for (int id : kE1Buttons) Enable(id, on);
}

void CMainDialog::EnableOutputInvertBoxes(bool on) {
    for (int id : kOutputInvertBoxes) Enable(id, on);
}

void CMainDialog::EnableInputInvertBoxes(bool on) {
    for (int i = 0; i < 8; ++i) Enable(IDC_INVERT_INPUT_BIT0 + i, on);
}

void CMainDialog::OnBitButton(int id) {
    if (OutputSignalMode != SignalManual) return;  // only "Manuell" sets bits by hand
    if (id >= IDC_A1_BIT0)
        Cycle.RegisterA1 = uint8_t(Cycle.RegisterA1 ^ (1u << (id - IDC_A1_BIT0)));
    else
        Cycle.RegisterA3 = uint8_t(Cycle.RegisterA3 ^ (1u << (id - IDC_A3_BIT0)));
    RunCycle(CycleStep::Other, CycleRecord::Write);
}

void CMainDialog::OnInvertBit(int) { UpdateData(true); }

void CMainDialog::OnInvertAllOutputs() {
    UpdateData(true);
    for (int& b : Cycle.InvertOutputBit) b = Cycle.InvertAllOutputs;
    EnableOutputInvertBoxes(Cycle.InvertAllOutputs != 1);
    UpdateData(false);
    RunCycle(CycleStep::Other, CycleRecord::Skip);
}

void CMainDialog::OnInvertAllInputs() {
    UpdateData(true);
    for (int& b : Cycle.InvertInputBit) b = Cycle.InvertAllInputs;
    EnableInputInvertBoxes(Cycle.InvertAllInputs != 1);
    UpdateData(false);
    RunCycle(CycleStep::Other, CycleRecord::Skip);
}

void CMainDialog::OnOutputPanelClick() {
    if (!Cycle.OutputsChosen) return;
    if (OutputPanelActive) {
        OutputPanelActive = false;
        Cycle.RegisterA1 = 0;
        Cycle.RegisterA3 = uint8_t(Cycle.RegisterA3 & 0xF0);
        RunCycle(CycleStep::Other, CycleRecord::Skip);
        EnableA1Buttons(false);
        EnableA3Buttons(false);
    } else {
        OutputPanelActive = true;
        EnableA1Buttons(true);
        EnableA3Buttons(true);
    }
}

void CMainDialog::OnInputPanelClick() {
    if (!Cycle.InputsChosen) return;
    if (InputPanelActive) {
        InputPanelActive = false;
        RunCycle(CycleStep::Other, CycleRecord::Skip);
        EnableE1Buttons(false);
    } else {
        InputPanelActive = true;
        EnableE1Buttons(true);
    }
}
