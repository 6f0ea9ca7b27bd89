// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A port bus for tests: records every access and models one gameport.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/PortIo.h"

struct PortAccess {
    bool write = false;
    uint16_t port = 0;
    uint8_t value = 0;
    uint64_t count = 1;  // identical consecutive reads are folded into one entry
};

class SimulatedPortBus : public PortIo {
public:
    // Virtual clock in nanoseconds, owned by the test host.
    SimulatedPortBus(std::function<int64_t()> now, std::function<void(int64_t)> advance)
        : now_(std::move(now)), advance_(std::move(advance)) {}

    uint8_t ReadPort(uint16_t port) override;
    void WritePort(uint16_t port, uint8_t value) override;
    bool Claim(PortUse use, uint16_t first, uint16_t count, std::string& reason) override;
    void Release() override;

    // ---- what the test sees ----
    std::vector<PortAccess> log;
    std::vector<PortAccess> Writes() const;
    uint64_t ReadCount(uint16_t port) const;
    void ClearLog() { log.clear(); }
    std::vector<std::pair<uint16_t, uint16_t>> claims;
    uint64_t unclaimedAccesses = 0;  // accesses outside every claimed range
    std::vector<size_t> releases;    // log size at each release: what came before it

    // ---- what the test sets ----
    bool refuseClaims = false;
    std::string refuseReason = "Der Zugriff wurde verweigert.";
    // When set, claims are decided (and their refusals worded) by this backend;
    // reads and writes stay on the bus.
    PortIo* claimThrough = nullptr;

    struct Gameport {
        uint16_t address = 0;     // 0: no gameport on the bus
        uint8_t buttons = 0xF0;   // high nibble as read (1 = open)
        uint8_t idleAxes = 0x00;  // low nibble before the first trigger
        // one-shot time per axis (X1, Y1, X2, Y2) in ns; nullopt: never ends
        std::optional<int64_t> axisNs[4] = {0, 0, 0, 0};
        int64_t readCostNs = 1000;  // each read takes this long
    } gameport;

    // A circuit between the parallel port and the gameport: it sees the data
    // and control bytes last written at lptAddress and + 2, and presents E1
    // bits (before any inversion of the program): a set bit k < 4 makes axis
    // k last longNs (else shortNs), a set bit k >= 4 closes button k. While
    // set, it replaces gameport.axisNs and gameport.buttons.
    struct Circuit {
        uint16_t lptAddress = 0;
        std::function<uint8_t(uint8_t data, uint8_t control)> answer;
        int64_t shortNs = 100000;
        int64_t longNs = 1500000;
    } circuit;

private:
    bool Claimed(uint16_t port) const;
    void Record(bool write, uint16_t port, uint8_t value);
    uint8_t Latched(uint16_t port) const;
    void PresentCircuit();
    std::function<int64_t()> now_;
    std::function<void(int64_t)> advance_;
    std::optional<int64_t> triggeredAt_;
    std::vector<std::pair<uint16_t, uint8_t>> latch_;
};
