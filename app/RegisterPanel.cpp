// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RegisterPanel.h"

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "res/ResourceIds.h"
#include "settings/SettingsRecord.h"

void RegisterPanel::Exchange(DataExchange& dx) {
    dx.Check(IDC_INVERT_ALL_OUTPUTS, cycle_.InvertAllOutputs);
    dx.Check(IDC_INVERT_ALL_INPUTS, cycle_.InvertAllInputs);
    for (int i = 0; i < 12; ++i) dx.Check(kOutputInvertBoxes[i], cycle_.InvertOutputBit[i]);
    for (int i = 0; i < 8; ++i) dx.Check(IDC_INVERT_INPUT_BIT0 + i, cycle_.InvertInputBit[i]);
}

bool RegisterPanel::ApplyIcons(const SettingsRecord& s) {
    if (s.IconRegister1 >= kIconSetCount) return false;
    a1Off_ = kIconSets[s.IconRegister1].off;
    a1On_ = kIconSets[s.IconRegister1].on;
    if (s.IconRegister3 >= kIconSetCount) return false;
    a3Off_ = kIconSets[s.IconRegister3].off;
    a3On_ = kIconSets[s.IconRegister3].on;
    if (s.IconGameport >= kIconSetCount) return false;
    e1Off_ = kIconSets[s.IconGameport].off;
    e1On_ = kIconSets[s.IconGameport].on;
    return true;
}

void RegisterPanel::ShowOutputs() {
    for (int i = 0; i < 8; ++i) window_.SetIcon(IDC_A1_BIT0 + i, (cycle_.RegisterA1 >> i) & 1 ? a1On_ : a1Off_);
    for (int i = 0; i < 4; ++i) window_.SetIcon(IDC_A3_BIT0 + i, (cycle_.RegisterA3 >> i) & 1 ? a3On_ : a3Off_);
}

void RegisterPanel::ShowInputs() {
    for (int i = 0; i < 8; ++i) window_.SetIcon(kE1Buttons[i], (cycle_.RegisterE1 >> i) & 1 ? e1On_ : e1Off_);
}

void RegisterPanel::ShowAll() {
    ShowOutputs();
    ShowInputs();
}

void RegisterPanel::EnableOutputButtons(bool on) {
    for (int i = 0; i < 8; ++i) window_.Enable(IDC_A1_BIT0 + i, on);
    for (int i = 0; i < 4; ++i) window_.Enable(IDC_A3_BIT0 + i, on);
}

void RegisterPanel::EnableInputButtons(bool on) {
    for (int id : kE1Buttons) window_.Enable(id, on);
}

void RegisterPanel::EnableOutputInvertBoxes(bool on) {
    for (int id : kOutputInvertBoxes) window_.Enable(id, on);
}

void RegisterPanel::EnableInputInvertBoxes(bool on) {
    for (int i = 0; i < 8; ++i) window_.Enable(IDC_INVERT_INPUT_BIT0 + i, on);
}

void RegisterPanel::Reset() {
    window_.Enable(IDC_INVERT_ALL_INPUTS, false);
    window_.Enable(IDC_INVERT_ALL_OUTPUTS, false);
    cycle_.InvertAllOutputs = 0;
    cycle_.InvertAllInputs = 0;
    EnableOutputInvertBoxes(false);
    EnableInputInvertBoxes(false);
    EnableOutputButtons(false);
    EnableInputButtons(false);
    outputsActive_ = false;
    inputsActive_ = false;
}

void RegisterPanel::OutputsChosen() {
    outputsActive_ = true;
    EnableOutputButtons(true);
    window_.Enable(IDC_INVERT_ALL_OUTPUTS, true);
    EnableOutputInvertBoxes(true);
}

void RegisterPanel::InputsChosen() {
    window_.Enable(IDC_INVERT_ALL_INPUTS, true);
    inputsActive_ = true;
    EnableInputButtons(true);
    EnableInputInvertBoxes(true);
}

void RegisterPanel::ShowProtocol() {
    outputsActive_ = inputsActive_ = true;
    EnableInputButtons(true);
    EnableOutputButtons(true);
}

void RegisterPanel::FlipBit(int id) {
    if (id >= IDC_A1_BIT0)
        cycle_.RegisterA1 = uint8_t(cycle_.RegisterA1 ^ (1u << (id - IDC_A1_BIT0)));
    else
        cycle_.RegisterA3 = uint8_t(cycle_.RegisterA3 ^ (1u << (id - IDC_A3_BIT0)));
}

void RegisterPanel::OnInvertAllOutputs() {
    window_.UpdateData(true);
    for (int& b : cycle_.InvertOutputBit) b = cycle_.InvertAllOutputs;
    EnableOutputInvertBoxes(cycle_.InvertAllOutputs != 1);
    window_.UpdateData(false);
}

void RegisterPanel::OnInvertAllInputs() {
    window_.UpdateData(true);
    for (int& b : cycle_.InvertInputBit) b = cycle_.InvertAllInputs;
    EnableInputInvertBoxes(cycle_.InvertAllInputs != 1);
    window_.UpdateData(false);
}

bool RegisterPanel::ToggleOutputs() {
    if (outputsActive_) {
        outputsActive_ = false;
        cycle_.RegisterA1 = 0;
        cycle_.RegisterA3 = uint8_t(cycle_.RegisterA3 & 0xF0);
        return true;
    }
    outputsActive_ = true;
    EnableOutputButtons(true);
    return false;
}

void RegisterPanel::OutputsOff() { EnableOutputButtons(false); }

bool RegisterPanel::ToggleInputs() {
    if (inputsActive_) {
        inputsActive_ = false;
        return true;
    }
    inputsActive_ = true;
    EnableInputButtons(true);
    return false;
}

void RegisterPanel::InputsOff() { EnableInputButtons(false); }
