// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's registers: the bit buttons with their icons, the
// inversion boxes and which of the two panels (outputs, inputs) is active.
// The registers and inversions themselves are the I/O cycle's.
#include <utility>

#include "ports/IoCycle.h"

class DataExchange;
class Dialog;
struct SettingsRecord;

class RegisterPanel {
public:
    RegisterPanel(Dialog& window, IoCycle& cycle) : window_(window), cycle_(cycle) {}

    void Exchange(DataExchange& dx);
    // Takes the icons the settings choose; false for an index outside its
    // table (the icons before it are taken).
    bool ApplyIcons(const SettingsRecord& settings);

    void ShowOutputs();  // A1 and A3: the registers, not the inverted bytes
    void ShowInputs();
    void ShowAll();

    // A reset: both panels inactive, no inversion, nothing offered.
    void Reset();
    // A side was chosen: its panel is active, its buttons and inversions offered.
    void OutputsChosen();
    void InputsChosen();
    // The viewer shows a protocol: both panels active and their buttons offered.
    void ShowProtocol();
    // The icons of an A1 bit off and on.
    std::pair<int, int> A1Icons() const { return {a1Off_, a1On_}; }
    bool OutputsActive() const { return outputsActive_; }
    bool InputsActive() const { return inputsActive_; }

    // A bit button of A1 or A3 flips its bit.
    void FlipBit(int id);
    void OnInvertAllOutputs();
    void OnInvertAllInputs();
    // A click on a panel's frame switches it. True: it went off, and a cycle
    // takes its outputs (or inputs) off; then call ...Off() after the cycle.
    bool ToggleOutputs();
    void OutputsOff();
    bool ToggleInputs();
    void InputsOff();

private:
    void EnableOutputButtons(bool on);
    void EnableInputButtons(bool on);
    void EnableOutputInvertBoxes(bool on);
    void EnableInputInvertBoxes(bool on);

    Dialog& window_;
    IoCycle& cycle_;
    int a1Off_ = 0, a1On_ = 0, a3Off_ = 0, a3On_ = 0, e1Off_ = 0, e1On_ = 0;
    bool outputsActive_ = false;
    bool inputsActive_ = false;
};
