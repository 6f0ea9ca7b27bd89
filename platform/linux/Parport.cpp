// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel's parallel-port device (module ppdev, group lp): the data and
// control registers without CAP_SYS_RAWIO, also under a locked-down kernel.
//
// What the calls do (kernel ppdev and parport_pc):
// - PPEXCL asks that no other driver share the port; it only takes effect at
//   the claim, which then fails with ENXIO while another driver (e.g. lp) is
//   registered on the port. So: try exclusive first, then shared.
// - PPCLAIM waits while another user holds the port; it is bounded here by a
//   timer signal so a held port cannot hang the program.
// - PPWDATA writes the byte to the data register as it is.
// - PPWCONTROL writes the register byte as it is, hardware inversion of
//   strobe, auto feed and select in included, so the program's toggled byte
//   is right. Only bits 0 to 3 reach the register: the driver keeps bits 4
//   (interrupt enable) and 5 (data direction) itself and ignores 6 and 7; a
//   set bit 5 would switch the data lines to input, which is why it must not
//   be sent (the program sends 0 there for every valid A3 value).
// - PPRDATA reads the data register; PPRCONTROL gives back the driver's copy
//   of bits 0 to 3 of the control register.
// - Every register call needs the claim first; PPRELEASE gives it back.
#include <fcntl.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>

#include "platform/linux/PortBackends.h"

namespace {
namespace fs = std::filesystem;

// "parport12" -> 12; anything else -> -1
long PortNumber(const std::string& name) {
    constexpr std::string_view prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    long n = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [p, ec] = std::from_chars(first, last, n);
    return (ec == std::errc() && p == last) ? n : -1;
}

// 0 and the text, or the error number.
int ReadSmallFile(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    const int err = n < 0 ? errno : 0;
    close(fd);
    if (n < 0) return err;
    text.assign(buf, size_t(n));
    return 0;
}

class DeviceChannel : public ParportChannel {
public:
    explicit DeviceChannel(int fd) : fd_(fd) {}
    ~DeviceChannel() override {
        ioctl(fd_, PPRELEASE);
        close(fd_);
    }
    uint8_t Read(ParportRegister reg) override {
        unsigned char v = 0xFF;
        if (ioctl(fd_, reg == ParportRegister::Data ? PPRDATA : PPRCONTROL, &v) != 0) v = 0xFF;
        return v;
    }
    void Write(ParportRegister reg, uint8_t value) override {
        unsigned char v = value;
        if (ioctl(fd_, reg == ParportRegister::Data ? PPWDATA : PPWCONTROL, &v) != 0) {
            // port writes report no errors
        }
    }

private:
    int fd_;
};

// PPCLAIM with a one-second bound: a pending claim is interrupted (EINTR).
int ClaimBounded(int fd) {
    struct sigaction quiet {
    }, old{};
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0;  // no restart: the signal must end the wait
    sigaction(SIGALRM, &quiet, &old);
    itimerval bound{}, previous{};
    bound.it_value.tv_sec = 1;
    setitimer(ITIMER_REAL, &bound, &previous);
    const int rc = ioctl(fd, PPCLAIM);
    const int err = rc == 0 ? 0 : errno;
    setitimer(ITIMER_REAL, &previous, nullptr);  // as it was: normally off
    sigaction(SIGALRM, &old, nullptr);
    return err;
}

// Which other process has the device open, if /proc lets us see it.
std::string Holder(const std::string& device) {
    std::error_code ec;
    const std::string self = std::to_string(getpid());
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            pid == self)
            continue;
        std::error_code fdEc;
        for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdEc)) {
            std::error_code linkEc;
            if (fs::read_symlink(fd.path(), linkEc).string() != device) continue;
            std::string comm;
            ReadSmallFile(proc.path().string() + "/comm", comm);
            while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
            return "PID " + pid + (comm.empty() ? "" : " (" + comm + ")");
        }
    }
    return {};
}

class DeviceBackend : public ParportBackend {
public:
    DeviceBackend(std::vector<std::string> roots, std::string devFolder)
        : roots_(std::move(roots)), devFolder_(std::move(devFolder)) {}
    ParportSearch Find(uint16_t base) override { return FindParports(roots_, base); }
    std::string DevicePath(const std::string& name) const override { return devFolder_ + name; }

    std::unique_ptr<ParportChannel> Open(const std::string& name, ParportOpenError& why) override {
        const std::string path = DevicePath(name);
        why = {};
        for (bool exclusive : {true, false}) {
            const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                why.error = errno;
                break;
            }
            if (exclusive && ioctl(fd, PPEXCL) != 0) {
                close(fd);
                continue;
            }
            const int err = ClaimBounded(fd);
            if (err == 0) return std::make_unique<DeviceChannel>(fd);
            close(fd);
            why.atClaim = true;
            why.error = err;
            if (!(exclusive && err == ENXIO)) break;  // ENXIO: not alone on the port, share it
        }
        // ENXIO at the claim, also when shared: someone holds the port exclusively
        if (why.error == EBUSY || why.error == EINTR || (why.atClaim && why.error == ENXIO)) why.holder = Holder(path);
        return nullptr;
    }

private:
    std::vector<std::string> roots_;
    std::string devFolder_;
};
}  // namespace

ParportSearch FindParports(const std::vector<std::string>& roots, uint16_t base) {
    std::map<long, std::string> names;  // by port number
    for (const auto& root : roots) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            const std::string name = entry.path().filename().string();
            const long n = PortNumber(name);
            if (n >= 0 && !names.count(n)) {
                // only entries that carry a base address count
                struct stat st {};
                const std::string file = entry.path().string() + "/base-addr";
                if (stat(file.c_str(), &st) != 0 && errno == ENOENT) continue;
                names.emplace(n, file);
            }
        }
    }
    ParportSearch result;
    for (const auto& [n, file] : names) {
        const std::string name = "parport" + std::to_string(n);
        std::string text;
        if (const int err = ReadSmallFile(file, text); err != 0) {
            result.unreadable.push_back({name, err});
            continue;
        }
        // "888\t1912": the base address, then the upper one
        size_t i = text.find_first_not_of(" \t\r\n");
        unsigned long value = 0;
        const char* first = text.data() + (i == std::string::npos ? text.size() : i);
        auto [p, errc] = std::from_chars(first, text.data() + text.size(), value);
        if (errc != std::errc() ||
            (p != text.data() + text.size() && std::string(" \t\r\n").find(*p) == std::string::npos)) {
            result.unreadable.push_back({name, 0});
            continue;
        }
        if (value == base)
            result.matches.push_back(name);
        else
            result.others.push_back({name, value});
    }
    return result;
}

std::unique_ptr<ParportBackend> MakeParportBackend(std::vector<std::string> roots, std::string devFolder) {
    return std::make_unique<DeviceBackend>(std::move(roots), std::move(devFolder));
}
