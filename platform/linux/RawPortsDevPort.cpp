// SPDX-License-Identifier: GPL-3.0-or-later
// Raw ports where the processor has no port instructions for user space:
// one byte at offset = port in /dev/port.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/PortBackends.h"

namespace {
class DevPortPorts : public RawPortBackend {
public:
    ~DevPortPorts() override { Release(); }
    int Claim(uint16_t, uint16_t) override {
        if (fd_ < 0) fd_ = open("/dev/port", O_RDWR | O_CLOEXEC);
        return fd_ < 0 ? errno : 0;
    }
    uint8_t Read(uint16_t port) override {
        uint8_t v = 0xFF;
        if (fd_ < 0 || pread(fd_, &v, 1, port) != 1) v = 0xFF;
        return v;
    }
    void Write(uint16_t port, uint8_t value) override {
        if (fd_ >= 0 && pwrite(fd_, &value, 1, port) != 1) {
            // port writes report no errors
        }
    }
    void Release() override {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    std::string Way() const override { return "/dev/port"; }

private:
    int fd_ = -1;
};
}  // namespace

std::unique_ptr<RawPortBackend> MakeRawPortBackend() { return std::make_unique<DevPortPorts>(); }
