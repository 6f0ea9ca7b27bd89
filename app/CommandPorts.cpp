// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandPorts.h"

#include <ostream>
#include <string>

#include "app/CommandLine.h"
#include "app/ConnectionChoice.h"
#include "platform/Host.h"
#include "ports/IoCycle.h"
#include "ports/PcPorts.h"
#include "ports/ValueConverter.h"
#include "settings/ConnectionFile.h"

namespace {
// A board or chip with the wiring the window keeps; a file that cannot be
// read leaves the wiring unknown, and no pin is driven on a guess.
std::unique_ptr<Circuit> MakeCommandBoard(const CommandLine& cmd, Host& host, std::ostream& err) {
    const ConnectionLoad load = LoadConnectionFile(host);
    if (!load.Reason.empty()) {
        err << load.Reason << "\n";
        return nullptr;
    }
    ConnectionSetting setting = load.Setting;
    if (!cmd.ArduinoDevice.empty()) {
        setting.Kind = ConnectionKind::Arduino;
        setting.Arduino.Device = cmd.ArduinoDevice;
    } else {
        setting.Kind = ConnectionKind::GpioChip;
        setting.Gpio.Chip = cmd.GpioChip;
    }
    std::string reason;
    std::unique_ptr<Circuit> board = MakeConnection(host, setting, reason);
    if (!board) err << reason << "\n";
    return board;
}
}  // namespace

bool ClaimCommandPorts(const CommandLine& cmd, Host& host, PcPorts& pc, std::unique_ptr<Circuit>& board, IoCycle& cycle,
                       std::ostream& err) {
    const bool onBoard = !cmd.ArduinoDevice.empty() || !cmd.GpioChip.empty();
    cycle.SimulatePorts = cmd.Simulate;
    cycle.OutputsChosen = true;
    // a board's or chip's inputs are always there
    cycle.InputsChosen = onBoard || cmd.GameportAddress != 0;
    if (cmd.Simulate) return true;
    Circuit* connection = &pc;
    if (onBoard) {
        board = MakeCommandBoard(cmd, host, err);
        if (!board) return false;
        connection = board.get();
    } else {
        pc.LptBaseAddress = cmd.LptAddress;
        pc.GameportAddress = cmd.GameportAddress;  // 0: no input is measured
    }
    for (CircuitSide side : {CircuitSide::Outputs, CircuitSide::Inputs}) {
        std::string reason;
        if (connection->Open(side, reason)) continue;
        err << reason << "\n";
        connection->Release();
        return false;
    }
    cycle.SetConnection(*connection);
    return true;
}

void ShowInputFailure(Host& host, const MeasureResult& result) {
    host.MessageBoxWithoutOwner(result.Text,
                                result.Status == MeasureStatus::HostFailed ? "Initialisationsfehler" : "Fehler",
                                MsgIcon::Error);
}

void ShowOutputRefusal(Host& host) { host.MessageBoxWithoutOwner(kFourBitErrorText, "Fehler", MsgIcon::Error); }
