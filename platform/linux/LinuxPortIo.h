// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real ports on Linux. The LPT goes through the kernel's parport device when
// one has the chosen base address and can be opened, else through raw port
// access; the gameport always through raw access. When both are refused, the
// reason says in German what is missing and how to get it.
#include <memory>
#include <string>
#include <vector>

#include "platform/PortIo.h"
#include "platform/linux/PortBackends.h"
#include "platform/linux/StartupRights.h"

// What the texts of a refusal need to know about the running system.
struct PortSystemFacts {
    std::string programPath;  // for the setcap command
    std::string userName;     // for the group hint; empty: not known
    std::string lockdown;     // the kernel's active lockdown mode; empty: none or not known
    bool rawLimited = false;  // the right was given up at start, keeping heldRanges
    std::vector<PortRange> heldRanges{};
};
PortSystemFacts ReadPortSystemFacts();

// The system's error number as a short German text, e.g. "Zugriff verweigert (EACCES)".
std::string GermanErrorText(int error);

class LinuxPortIo : public PortIo {
public:
    LinuxPortIo();
    LinuxPortIo(std::unique_ptr<RawPortBackend> raw, std::unique_ptr<ParportBackend> parport, PortSystemFacts facts);
    ~LinuxPortIo() override;
    uint8_t ReadPort(uint16_t port) override;
    void WritePort(uint16_t port, uint8_t value) override;
    bool Claim(PortUse use, uint16_t first, uint16_t count, std::string& reason) override;
    void Release() override;

private:
    struct Range {
        uint32_t first, end;                     // [first, end)
        std::unique_ptr<ParportChannel> device;  // null: raw access
    };
    Range* Find(uint16_t port);
    std::string DeviceDiagnosis(uint16_t base, const ParportSearch& search,
                                const std::vector<std::pair<std::string, ParportOpenError>>& failures) const;
    std::string RawDiagnosis(int error) const;

    std::unique_ptr<RawPortBackend> raw_;
    std::unique_ptr<ParportBackend> parport_;
    PortSystemFacts facts_;
    std::vector<Range> ranges_;
};
