#include "platform/LinuxPortIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define QX_HAVE_IOPERM 1
#endif

LinuxPortIo::~LinuxPortIo() {
    if (devPort_ >= 0) close(devPort_);
}

bool LinuxPortIo::Claimed(uint16_t port) const {
    for (auto [first, end] : ranges_)
        if (port >= first && port < end) return true;
    return false;
}

bool LinuxPortIo::Claim(PortUse, uint16_t first, uint16_t count, std::string& reason) {
    const uint32_t end = uint32_t(first) + count;
    if (count == 0 || end > 0x10000) {
        reason = "ungültiger Portbereich";
        return false;
    }
#ifdef QX_HAVE_IOPERM
    if (ioperm(first, count, 1) != 0) {
        const int err = errno;
        reason = std::strerror(err);
        if (err == EPERM) reason += "; bei gesperrtem Kernel (Secure Boot) ist der Portzugriff ganz verboten";
        return false;
    }
#else
    if (devPort_ < 0) {
        devPort_ = open("/dev/port", O_RDWR | O_CLOEXEC);
        if (devPort_ < 0) {
            reason = std::string("/dev/port: ") + std::strerror(errno);
            return false;
        }
    }
#endif
    ranges_.emplace_back(first, end);
    return true;
}

uint8_t LinuxPortIo::ReadPort(uint16_t port) {
    if (!Claimed(port)) return 0xFF;
#ifdef QX_HAVE_IOPERM
    return inb(port);
#else
    uint8_t v = 0xFF;
    if (pread(devPort_, &v, 1, port) != 1) v = 0xFF;
    return v;
#endif
}

void LinuxPortIo::WritePort(uint16_t port, uint8_t value) {
    if (!Claimed(port)) return;
#ifdef QX_HAVE_IOPERM
    outb(value, port);
#else
    if (pwrite(devPort_, &value, 1, port) != 1) {
        // port writes report no errors
    }
#endif
}
