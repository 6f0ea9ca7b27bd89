#include "app/CMainDialog.h"
#include "res/Resource.h"

void CMainDialog::ShowA1Bits() {
    for (int i = 0; i < 8; ++i) SetIcon(IDC_A1_BIT0 + i, (RegisterA1 >> i) & 1 ? A1IconOn : A1IconOff);
}

void CMainDialog::ShowA3Bits() {
    for (int i = 0; i < 4; ++i) SetIcon(IDC_A3_BIT0 + i, (RegisterA3 >> i) & 1 ? A3IconOn : A3IconOff);
}

void CMainDialog::ShowE1Bits() {
    for (int i = 0; i < 8; ++i) SetIcon(kE1Buttons[i], (RegisterE1 >> i) & 1 ? E1IconOn : E1IconOff);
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
    if (OutputSignalMode != 2) return;  // only "Manuell" sets bits by hand
    if (id >= IDC_A1_BIT0)
        RegisterA1 = uint8_t(RegisterA1 ^ (1u << (id - IDC_A1_BIT0)));
    else
        RegisterA3 = uint8_t(RegisterA3 ^ (1u << (id - IDC_A3_BIT0)));
    RunIoCycle(false, true);
}

void CMainDialog::OnInvertBit(int) { UpdateData(true); }

void CMainDialog::OnInvertAllOutputs() {
    UpdateData(true);
    for (int& b : InvertOutputBit) b = InvertAllOutputs;
    EnableOutputInvertBoxes(InvertAllOutputs != 1);
    UpdateData(false);
    RunIoCycle(false, false);
}

void CMainDialog::OnInvertAllInputs() {
    UpdateData(true);
    for (int& b : InvertInputBit) b = InvertAllInputs;
    EnableInputInvertBoxes(InvertAllInputs != 1);
    UpdateData(false);
    RunIoCycle(false, false);
}

void CMainDialog::OnAPanel() {
    if (!LptChosen) return;
    if (OutputPanelActive) {
        OutputPanelActive = false;
        RegisterA1 = 0;
        RegisterA3 = uint8_t(RegisterA3 & 0xF0);
        RunIoCycle(false, false);
        EnableA1Buttons(false);
        EnableA3Buttons(false);
    } else {
        OutputPanelActive = true;
        EnableA1Buttons(true);
        EnableA3Buttons(true);
    }
}

void CMainDialog::OnEPanel() {
    if (!GameportChosen) return;
    if (InputPanelActive) {
        InputPanelActive = false;
        RunIoCycle(false, false);
        EnableE1Buttons(false);
    } else {
        InputPanelActive = true;
        EnableE1Buttons(true);
    }
}
