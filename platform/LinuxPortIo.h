#pragma once
#include <utility>
#include <vector>

#include "platform/PortIo.h"

// Real ports on Linux: ioperm with inb/outb on x86, /dev/port elsewhere.
// Both need CAP_SYS_RAWIO; an access outside every claimed range is dropped
// (reads give 0xFF), so a missing right never faults the process.
class LinuxPortIo : public PortIo {
public:
    ~LinuxPortIo() override;
    uint8_t ReadPort(uint16_t port) override;
    void WritePort(uint16_t port, uint8_t value) override;
    bool Claim(PortUse use, uint16_t first, uint16_t count, std::string& reason) override;
    void Release() override {}

private:
    bool Claimed(uint16_t port) const;
    std::vector<std::pair<uint32_t, uint32_t>> ranges_;  // [first, end)
    int devPort_ = -1;
};
