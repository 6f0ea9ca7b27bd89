// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's connection to the circuit: the setting chosen in
// "Anschluss", the PC's ports, a board's or chip's circuit, the simulation
// switch and the two choices (the PC ports' addresses, or the board's or
// chip's two sides). Each side is opened when it is chosen.
#include <cstdint>
#include <memory>
#include <string>

#include "ports/Circuit.h"
#include "ports/Connection.h"
#include "ports/IoCycle.h"
#include "ports/PcPorts.h"

class DataExchange;
class Dialog;
struct SettingsRecord;

class ConnectionPanel {
public:
    // The cycle is only reached once both are made.
    ConnectionPanel(Dialog& window, IoCycle& cycle);
    ~ConnectionPanel();

    void Exchange(DataExchange& dx);

    // The PC's ports, the connection to the circuit unless another is chosen.
    PcPorts& Pc() { return pc_; }
    const PcPorts& Pc() const { return pc_; }
    const ConnectionSetting& Setting() const { return setting_; }
    // The cycles reach the PC ports (no board, chip or other circuit).
    bool OnPcPorts() const { return &cycle_.Connection() == &pc_; }

    // The cycles reach the circuit through this setting's connection from now
    // on (one that cannot be made here: the PC ports, and a box says why).
    void Use(const ConnectionSetting& setting);
    // The two choices offer the settings' addresses, or the board's or chip's sides.
    void ShowSides(const SettingsRecord& settings);
    // A reset: no LPT address, both choices offered again.
    void Reset();

    // The user chose a side: its address taken, the side opened (or
    // simulation switched on, with its box), the choice offered no more; the
    // cycles reach it from now on.
    void ChooseOutputs();
    void ChooseInputs();
    // The outputs are no longer chosen (a reset): nothing reaches them until
    // an address is chosen again.
    void ForgetOutputs();
    // Neither side chosen any more, and the connection lets go of its
    // devices (another program, or the next connection, may want them).
    void LetGo();
    // "Ports simulieren" clicked.
    void OnSimulate();
    // Sets the switch and its box.
    void SetSimulated(bool on);

    // The viewer simulates the ports and lets go of the outputs; a check of
    // its protocol opens them again at the address chosen before.
    uint16_t LptAddress() const { return pc_.LptBaseAddress; }
    CircuitResult ReopenOutputs(uint16_t lptAddress);
    void CloseReopenedOutputs();

private:
    bool OpenSide(CircuitSide side);

    Dialog& window_;
    IoCycle& cycle_;
    PcPorts pc_;
    ConnectionSetting setting_;
    // For a board or a chip its circuit (while null the cycle reaches pc_).
    std::unique_ptr<Circuit> chosen_;
    bool boardSidesShown_ = false;  // the two choices hold a board's or chip's sides
    std::string notesSaid_;         // the connection's notes, once they were said
};
