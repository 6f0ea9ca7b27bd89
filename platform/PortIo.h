// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

// What a claimed range is for: the parallel port may be served by the
// kernel's parport device, the gameport only by raw port access.
enum class PortUse : uint8_t { Lpt, Gameport };

// One byte at a 16-bit processor I/O port. Claim must succeed for a range
// before any access to it; implementations never fault on an unclaimed port.
class PortIo {
public:
    virtual ~PortIo() = default;
    virtual uint8_t ReadPort(uint16_t port) = 0;
    virtual void WritePort(uint16_t port, uint8_t value) = 0;
    // Asks the system for access to [first, first + count). On failure the
    // reason is a German text that says what is missing and how to get it.
    virtual bool Claim(PortUse use, uint16_t first, uint16_t count, std::string& reason) = 0;
    // Gives up every claim (and closes devices); later accesses are dropped.
    virtual void Release() = 0;
};
