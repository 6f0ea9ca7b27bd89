// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A binary given CAP_SYS_RAWIO with setcap grants no more than its ports: at
// start, before Qt or anything else loads, it claims with raw access the port
// ranges it may ever use and then gives up every capability. Afterwards only
// those ranges stay reachable raw; any other address is refused with a reason.
// Root keeps raw access to every port.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/PortBackends.h"

struct PortRange {
    uint16_t first = 0;
    uint16_t count = 0;
    bool operator==(const PortRange&) const = default;
};

// What the start left the process.
struct StartupRights {
    bool limited = false;         // the capabilities were given up
    std::vector<PortRange> held;  // claimed raw before that, for the process's life
    std::string problem;          // German; not empty: they could not be given up
};

// Call first thing in main. Does nothing for root or a process without
// CAP_SYS_RAWIO; otherwise claims each wanted range through a raw backend
// kept for the life of the process (a range the system refuses is skipped)
// and drops every capability. When problem is set the program must end.
const StartupRights& LimitRawRightsAtStart(const std::vector<PortRange>& wanted);

// What LimitRawRightsAtStart did; empty (not limited) before it ran.
const StartupRights& CurrentStartupRights();

// After a limit: raw access to the held ranges through the backend that
// claimed them; null when nothing was limited.
std::unique_ptr<RawPortBackend> HeldRawPortBackend();

// Serves only ranges inside `held` (refusing others with EPERM) through
// `claimed`, which holds them; never lets go of them.
class HeldRawPorts : public RawPortBackend {
public:
    HeldRawPorts(RawPortBackend& claimed, std::vector<PortRange> held) : claimed_(claimed), held_(std::move(held)) {}
    int Claim(uint16_t first, uint16_t count) override;
    uint8_t Read(uint16_t port) override { return claimed_.Read(port); }
    void Write(uint16_t port, uint8_t value) override { claimed_.Write(port, value); }
    void Release() override {}
    std::string Way() const override { return claimed_.Way(); }

private:
    bool Held(uint16_t port) const;
    RawPortBackend& claimed_;
    std::vector<PortRange> held_;
};

// "513, 632–634": the ranges as the refusal names them.
std::string PortRangeText(const std::vector<PortRange>& ranges);
