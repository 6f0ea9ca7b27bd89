// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/SimulatedPortBus.h"

bool SimulatedPortBus::Claimed(uint16_t port) const {
    for (auto [first, count] : claims)
        if (port >= first && uint32_t(port) < uint32_t(first) + count) return true;
    return false;
}

void SimulatedPortBus::Record(bool write, uint16_t port, uint8_t value) {
    if (!Claimed(port)) ++unclaimedAccesses;
    if (!write && !log.empty()) {
        auto& last = log.back();
        if (!last.write && last.port == port && last.value == value) {
            ++last.count;
            return;
        }
    }
    log.push_back({write, port, value, 1});
}

uint8_t SimulatedPortBus::ReadPort(uint16_t port) {
    uint8_t v = 0xFF;
    if (gameport.address != 0 && port == gameport.address) {
        if (circuit.answer) PresentCircuit();
        advance_(gameport.readCostNs);
        uint8_t axes = gameport.idleAxes & 0x0F;
        if (triggeredAt_) {
            axes = 0;
            int64_t elapsed = now_() - *triggeredAt_;
            for (int k = 0; k < 4; ++k)
                if (!gameport.axisNs[k] || elapsed < *gameport.axisNs[k]) axes |= uint8_t(1u << k);
        }
        v = uint8_t((gameport.buttons & 0xF0) | axes);
    } else {
        for (auto& [p, val] : latch_)
            if (p == port) v = val;
    }
    Record(false, port, v);
    return v;
}

void SimulatedPortBus::WritePort(uint16_t port, uint8_t value) {
    Record(true, port, value);
    if (gameport.address != 0 && port == gameport.address) {
        triggeredAt_ = now_();
        return;
    }
    for (auto& [p, val] : latch_)
        if (p == port) {
            val = value;
            return;
        }
    latch_.emplace_back(port, value);
}

bool SimulatedPortBus::Claim(PortUse use, uint16_t first, uint16_t count, std::string& reason) {
    if (refuseClaims) {
        reason = refuseReason;
        return false;
    }
    // As the real backends: a range must lie inside the 16-bit port space.
    if (count == 0 || uint32_t(first) + count > 0x10000) {
        reason = "Der Portbereich ist ungültig.";
        return false;
    }
    if (claimThrough && !claimThrough->Claim(use, first, count, reason)) return false;
    claims.emplace_back(first, count);
    return true;
}

void SimulatedPortBus::Release() {
    if (claimThrough) claimThrough->Release();
    releases.push_back(log.size());
    claims.clear();
}

uint8_t SimulatedPortBus::Latched(uint16_t port) const {
    for (const auto& [p, val] : latch_)
        if (p == port) return val;
    return 0;
}

void SimulatedPortBus::PresentCircuit() {
    const uint8_t e1 = circuit.answer(Latched(circuit.lptAddress), Latched(uint16_t(circuit.lptAddress + 2)));
    for (int k = 0; k < 4; ++k) gameport.axisNs[k] = (e1 >> k) & 1 ? circuit.longNs : circuit.shortNs;
    gameport.buttons = uint8_t(~e1 & 0xF0);
}

std::vector<PortAccess> SimulatedPortBus::Writes() const {
    std::vector<PortAccess> out;
    for (const auto& a : log)
        if (a.write) out.push_back(a);
    return out;
}

uint64_t SimulatedPortBus::ReadCount(uint16_t port) const {
    uint64_t n = 0;
    for (const auto& a : log)
        if (!a.write && a.port == port) n += a.count;
    return n;
}
