// SPDX-License-Identifier: GPL-3.0-or-later
// Raw ports on x86: ioperm once per range, then inb/outb directly.
#include <sys/io.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/linux/PortBackends.h"

namespace {
class IopermPorts : public RawPortBackend {
public:
    ~IopermPorts() override { Release(); }
    int Claim(uint16_t first, uint16_t count) override {
        if (ioperm(first, count, 1) != 0) return errno;
        ranges_.emplace_back(first, count);
        return 0;
    }
    uint8_t Read(uint16_t port) override { return inb(port); }
    void Write(uint16_t port, uint8_t value) override { outb(value, port); }
    void Release() override {
        for (auto [first, count] : ranges_) ioperm(first, count, 0);
        ranges_.clear();
    }
    std::string Way() const override { return "ioperm"; }

private:
    std::vector<std::pair<uint16_t, uint16_t>> ranges_;
};
}  // namespace

std::unique_ptr<RawPortBackend> MakeRawPortBackend() { return std::make_unique<IopermPorts>(); }
