// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's protocol viewer: a protocol file's lines loaded into the
// list, stepped through with the four buttons, each shown on the registers
// and in the four number fields. While it shows a protocol it holds the
// program, and keeps the circuit the user had chosen before the load.
#include <cstdint>
#include <optional>
#include <string>

#include "ports/IoCycle.h"
#include "protocol/ConvertProtocol.h"
#include "protocol/ProtocolViewerLines.h"

class DataExchange;
class Dialog;

class ProtocolViewerPanel {
public:
    // What the load found: the circuit as the user had chosen it, which a
    // check of the viewer's protocol takes for its run.
    struct HeldCircuit {
        bool Simulated = true;
        bool OutputsChosen = false;
        bool InputsChosen = false;
        uint16_t LptBaseAddress = 0;
    };
    // How a load's file went.
    enum class Read { Cancelled, OpenFailed, Read };

    ProtocolViewerPanel(Dialog& window, IoCycle& cycle) : window_(window), cycle_(cycle) {}

    void Exchange(DataExchange& dx);

    bool Loaded() const { return loaded_; }
    const std::string& Path() const { return path_; }
    const ProtocolViewerLines& Lines() const { return lines_; }
    const HeldCircuit& Held() const { return held_; }

    // A reset: nothing shown, no protocol loaded.
    void Reset();
    // After the reset's values: stepping and the number fields not offered.
    void OfferStepping(bool on);

    // The load's first part: the circuit held, the button a closing one, the
    // file chosen and read (a file that cannot be opened gets its box).
    Read ReadFile(const HeldCircuit& held, ProtocolReadResult& read);
    // The file read holds the program from now on; its lines, when it was complete.
    void Take() { loaded_ = true; }
    void TakeLines(ProtocolReadResult& read);
    // The button offers the load again; nothing is loaded.
    void Unload();

    // Line index onto the registers and the number fields; false when there is none.
    bool TakeLine(int index);
    // The stepping buttons: from the list's current line (one beyond the
    // loaded lines counts as line 0) to the line the button chooses; none
    // when nothing is loaded.
    struct StepTo {
        int From = 0, To = 0;
    };
    std::optional<StepTo> Step(int (*choose)(int c, int n), int current) const;

private:
    Dialog& window_;
    IoCycle& cycle_;
    ProtocolViewerLines lines_;
    bool loaded_ = false;
    std::string path_;  // the protocol the viewer shows
    HeldCircuit held_;
    uint32_t shownReg1_ = 0, shownReg3_ = 0, shownGameport_ = 0, shownReg13_ = 0;
};
