#pragma once
#include <cstdint>
#include <string>

// One byte at a 16-bit processor I/O port. Claim must succeed for a range
// before any access to it; implementations never fault on an unclaimed port.
class PortIo {
public:
    virtual ~PortIo() = default;
    virtual uint8_t ReadPort(uint16_t port) = 0;
    virtual void WritePort(uint16_t port, uint8_t value) = 0;
    // Asks the system for access to [first, first + count). On failure the
    // reason is the system's own, already turned into text.
    virtual bool Claim(uint16_t first, uint16_t count, std::string& reason) = 0;
};
