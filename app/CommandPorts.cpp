// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandPorts.h"

#include <ostream>
#include <string>

#include "app/CommandLine.h"
#include "platform/Host.h"
#include "ports/IoCycle.h"
#include "ports/PcPorts.h"
#include "ports/ValueConverter.h"

bool ClaimCommandPorts(const CommandLine& cmd, PcPorts& pc, IoCycle& cycle, std::ostream& err) {
    cycle.SimulatePorts = cmd.Simulate;
    cycle.OutputsChosen = true;
    cycle.InputsChosen = cmd.GameportAddress != 0;
    if (cmd.Simulate) return true;
    pc.LptBaseAddress = cmd.LptAddress;
    pc.GameportAddress = cmd.GameportAddress;  // 0: no input is measured
    for (CircuitSide side : {CircuitSide::Outputs, CircuitSide::Inputs}) {
        std::string reason;
        if (pc.Open(side, reason)) continue;
        err << reason << "\n";
        pc.Release();
        return false;
    }
    return true;
}

void ShowInputFailure(Host& host, const MeasureResult& result) {
    host.MessageBoxWithoutOwner(result.Text,
                                result.Status == MeasureStatus::HostFailed ? "Initialisationsfehler" : "Fehler",
                                MsgIcon::Error);
}

void ShowOutputRefusal(Host& host) { host.MessageBoxWithoutOwner(kFourBitErrorText, "Fehler", MsgIcon::Error); }
