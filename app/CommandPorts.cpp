// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandPorts.h"

#include <ostream>
#include <string>

#include "app/CommandLine.h"
#include "platform/Host.h"
#include "ports/ConnectionKinds.h"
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
    setting.Kind = *cmd.Board;
    KindRow(setting.Kind).TakeOption(setting, cmd.Device);
    return MakeConnection(host, setting);
}
}  // namespace

bool ClaimCommandPorts(const CommandLine& cmd, Host& host, PcPorts& pc, std::unique_ptr<Circuit>& board, IoCycle& cycle,
                       std::ostream& err) {
    const bool onBoard = cmd.Board.has_value();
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
        const CircuitResult opened = connection->Open(side);
        if (opened.Ok()) continue;
        err << opened.Text << "\n";
        connection->Release();
        return false;
    }
    // said once, beside the results, as the window says it in a box
    if (const std::string notes = connection->Notes(); !notes.empty()) err << notes << "\n";
    cycle.SetConnection(*connection);
    return true;
}

void ShowInputFailure(Host& host, const CircuitResult& result) {
    host.MessageBoxWithoutOwner(result.Text,
                                result.Status == CircuitStatus::HostFailed ? "Initialisationsfehler" : "Fehler",
                                MsgIcon::Error);
}

void ShowOutputRefusal(Host& host) { host.MessageBoxWithoutOwner(kFourBitErrorText, "Fehler", MsgIcon::Error); }

void ShowCycleFailure(Host& host, const CycleOutcome& outcome) {
    if (outcome.Result == CycleResult::Done && !outcome.Note.empty())
        host.MessageBoxWithoutOwner(outcome.Note, "Hinweis", MsgIcon::Information);
    if (outcome.Result == CycleResult::OutputRefused) ShowOutputRefusal(host);
    if (outcome.Result == CycleResult::InputsFailed) ShowInputFailure(host, outcome.Failure);
}

int EndCommandRun(IoCycle& cycle, CycleResult last, const std::function<void(const CycleOutcome&)>& tell) {
    // as "Stop&p" leaves them; after a failed write or measurement no cycle follows
    if (last == CycleResult::InputsFailed)
        cycle.Active().SwitchOff();
    else
        tell(cycle.SwitchOffAndCycle());
    cycle.Connection().Release();
    return last == CycleResult::Done ? 0 : kExitRunFailed;
}
