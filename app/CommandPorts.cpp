/*
 * Readies an I/O cycle for a run without a window: simulation leaves the ports unclaimed,
 * otherwise both claims must succeed before an address reaches the cycle, so a refusal leaves its
 * addresses as they were.
 */
#include "app/CommandPorts.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

#include "app/CommandLine.h"
#include "platform/Host.h"
#include "platform/PortIo.h"
#include "ports/IoCycle.h"

bool ClaimCommandPorts(const CommandLine& cmd, PortIo& io, IoCycle& cycle, std::ostream& err) {
    cycle.SimulatePorts = cmd.Simulate;
    if (cmd.Simulate) return true;
    for (auto [use, first, count] : {std::tuple{PortUse::Lpt, cmd.LptAddress, uint16_t(3)},
                                     std::tuple{PortUse::Gameport, cmd.GameportAddress, uint16_t(1)}}) {
        std::string reason;
        // An LPT address of 888 asks for ports 888 to 890, the gameport for a single one.
        if (first == 0 || io.Claim(use, first, count, reason)) continue;
        err << "Kein Zugriff auf die Ports ab Adresse " << first << ".\n\n" << reason << "\n";
        // A refused gameport must also give back the parallel port claimed one pass earlier.
        io.Release();
        return false;
    }
    cycle.LptBaseAddress = cmd.LptAddress;
    cycle.GameportAddress = cmd.GameportAddress;  // 0: no input is measured
    return true;
}

void ShowGameportFailure(Host& host, GameportResult result) {
    host.MessageBoxWithoutOwner(GameportFailureText(result),
                                result == GameportResult::CounterFailed ? "Initialisationsfehler" : "Fehler",
                                MsgIcon::Error);
}
