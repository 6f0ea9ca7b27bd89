// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ways to reach real ports on Linux, each behind a small interface so the
// choice between them and its wording can be tested without hardware.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Raw processor port access: ioperm with inb/outb on x86, /dev/port elsewhere.
// One implementation file per architecture, chosen by the build.
class RawPortBackend {
public:
    virtual ~RawPortBackend() = default;
    // 0, or the system's error number.
    virtual int Claim(uint16_t first, uint16_t count) = 0;
    virtual uint8_t Read(uint16_t port) = 0;
    virtual void Write(uint16_t port, uint8_t value) = 0;
    virtual void Release() = 0;
    // How it reaches the ports, for the texts: "ioperm" or "/dev/port".
    virtual std::string Way() const = 0;
};
std::unique_ptr<RawPortBackend> MakeRawPortBackend();

// ---- the kernel's parallel-port device, /dev/parportN ----

struct ParportEntry {
    std::string name;  // "parport0"
    unsigned long base = 0;
};
struct ParportUnreadable {
    std::string name;
    int error = 0;  // 0: read, but no number in it
};
struct ParportSearch {
    std::vector<std::string> matches;  // ports with the asked base address, by number
    std::vector<ParportEntry> others;  // ports with another base address
    std::vector<ParportUnreadable> unreadable;
};
// Looks through folders shaped like /proc/sys/dev/parport (parportN/base-addr,
// whose first number is the base address). A name found in several folders
// counts once; a folder that does not exist is skipped.
ParportSearch FindParports(const std::vector<std::string>& roots, uint16_t base);

enum class ParportRegister : uint8_t { Data, Control };

// One opened and claimed device; going away releases the claim and closes it.
class ParportChannel {
public:
    virtual ~ParportChannel() = default;
    virtual uint8_t Read(ParportRegister reg) = 0;
    virtual void Write(ParportRegister reg, uint8_t value) = 0;
};

struct ParportOpenError {
    bool atClaim = false;  // opened, but the claim failed
    int error = 0;
    std::string holder;  // "PID 1234 (name)" when the system tells who has it open
};

class ParportBackend {
public:
    virtual ~ParportBackend() = default;
    virtual ParportSearch Find(uint16_t base) = 0;
    virtual std::string DevicePath(const std::string& name) const = 0;
    virtual std::unique_ptr<ParportChannel> Open(const std::string& name, ParportOpenError& why) = 0;
};
// roots: folders to search; devFolder: where the device nodes are, with '/'.
std::unique_ptr<ParportBackend> MakeParportBackend(std::vector<std::string> roots = {"/proc/sys/dev/parport",
                                                                                     "/sys/class/parport"},
                                                   std::string devFolder = "/dev/");
