// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/GpioChipLinux.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/gpio.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
const char kConsumer[] = "quendrix";

std::string ErrorText(int err) {
    switch (err) {
    case EACCES:
    case EPERM: return "Zugriff verweigert (" + std::string(err == EACCES ? "EACCES" : "EPERM") + ")";
    case ENOENT: return "nicht vorhanden (ENOENT)";
    case ENODEV: return "Gerät nicht mehr vorhanden (ENODEV)";
    case ENXIO: return "Gerät nicht mehr vorhanden (ENXIO)";
    case EIO: return "Ein-/Ausgabefehler (EIO)";
    case EBUSY: return "belegt (EBUSY)";
    case EINVAL: return "ungültige Anfrage (EINVAL)";
    case ENOTTY: return "kein GPIO-Chip (ENOTTY)";
    default:
        return std::string(strerrordesc_np(err) ? strerrordesc_np(err) : "Fehler") + " (" +
               (strerrorname_np(err) ? strerrorname_np(err) : std::to_string(err)) + ")";
    }
}

std::string Text(const char* raw, size_t size) { return std::string(raw, strnlen(raw, size)); }

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string NoRight(const std::string& path) {
    std::string user;
    if (const passwd* pw = getpwuid(geteuid())) user = pw->pw_name;
    const group* gr = getgrnam("gpio");
    bool inGroup = false;
    if (gr) {
        const gid_t gid = gr->gr_gid;
        inGroup = getegid() == gid;
        gid_t groups[256];
        const int n = getgroups(256, groups);
        for (int i = 0; i < n; ++i) inGroup = inGroup || groups[i] == gid;
    }
    return GpioNoRightText(path, user, gr != nullptr, inGroup);
}

// A machine without any chip (a PC without a GPIO driver): not a missing name
// nor a missing right, even for root.
std::string NoChipText(const std::string& wanted) {
    return "Dieser Rechner hat keinen GPIO-Chip (gesucht: „" + wanted +
           "“). GPIO-Chips haben etwa ein Raspberry Pi oder ein USB-GPIO-Adapter mit Treiber.";
}

std::string OpenFailure(const std::string& path, int err) {
    if (err == EACCES || err == EPERM) return NoRight(path);
    if (err == ENOENT) return "Den GPIO-Chip " + path + " gibt es nicht.";
    return "Der GPIO-Chip " + path + " lässt sich nicht öffnen: " + ErrorText(err) + ".";
}

// Opens path and reads what the chip is called and its lines' names. -1
// and the error number, else the open descriptor.
int ReadChip(const std::string& path, GpioChipInfo& info, int& err) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    gpiochip_info chip{};
    if (ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &chip) != 0) {
        err = errno;
        close(fd);
        return -1;
    }
    info.Path = path;
    info.Name = Text(chip.name, sizeof chip.name);
    info.Label = Text(chip.label, sizeof chip.label);
    info.LineCount = chip.lines;
    info.LineNames.assign(chip.lines, std::string());
    for (unsigned i = 0; i < chip.lines; ++i) {
        gpio_v2_line_info line{};
        line.offset = i;
        if (ioctl(fd, GPIO_V2_GET_LINEINFO_IOCTL, &line) == 0) info.LineNames[i] = Text(line.name, sizeof line.name);
    }
    return fd;
}

class LinuxGpioRequest : public GpioRequest {
public:
    LinuxGpioRequest(int fd, unsigned outputs, unsigned inputs, std::string chip)
        : fd_(fd),
          outputs_(outputs),
          outputMask_(Mask(outputs)),
          inputMask_(Mask(inputs) << outputs),
          chip_(std::move(chip)) {}

    bool SetOutputs(uint32_t bits, std::string& reason) override {
        gpio_v2_line_values v{};
        v.mask = outputMask_;
        v.bits = bits & outputMask_;
        if (ioctl(fd_.Get(), GPIO_V2_LINE_SET_VALUES_IOCTL, &v) == 0) return true;
        reason = Lost("Ausgänge setzen", errno);
        return false;
    }

    bool GetInputs(uint32_t& bits, std::string& reason) override {
        gpio_v2_line_values v{};
        v.mask = inputMask_;
        if (ioctl(fd_.Get(), GPIO_V2_LINE_GET_VALUES_IOCTL, &v) != 0) {
            reason = Lost("Eingänge lesen", errno);
            return false;
        }
        bits = uint32_t((v.bits & inputMask_) >> outputs_);
        return true;
    }

private:
    static uint64_t Mask(unsigned n) { return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1; }

    std::string Lost(const char* what, int err) const {
        std::string t = "GPIO-Chip " + chip_ + ": " + what + " fehlgeschlagen: " + ErrorText(err) + ".";
        if (err == ENODEV || err == ENXIO || err == EIO)
            t += " Ist der Chip entfernt worden (etwa ein USB-Gerät abgezogen)?";
        return t;
    }

    Fd fd_;
    unsigned outputs_;
    uint64_t outputMask_, inputMask_;
    std::string chip_;
};

class LinuxGpioChip : public GpioChip {
public:
    LinuxGpioChip(int fd, GpioChipInfo info) : fd_(fd), info_(std::move(info)) {}

    const GpioChipInfo& Info() const override { return info_; }

    std::unique_ptr<GpioRequest> Request(const std::vector<unsigned>& outputs, const std::vector<unsigned>& inputs,
                                         std::string& reason) override {
        const size_t n = outputs.size() + inputs.size();
        if (n == 0 || n > GPIO_V2_LINES_MAX) {
            reason = "GPIO-Chip " + GpioChipTitle(info_) + ": " + std::to_string(n) +
                     " Leitungen lassen sich nicht in einer Anfrage halten.";
            return nullptr;
        }
        gpio_v2_line_request req{};
        std::copy(outputs.begin(), outputs.end(), req.offsets);
        std::copy(inputs.begin(), inputs.end(), req.offsets + outputs.size());
        req.num_lines = uint32_t(n);
        // The kernel sets each output's direction in turn while it takes a
        // request, so a busy line further on would leave the earlier outputs
        // driven for a moment: busy lines are refused before anything is asked.
        if (const std::string held = HeldLines(req); !held.empty()) {
            reason = BusyText() + held;
            return nullptr;
        }
        std::strncpy(req.consumer, kConsumer, sizeof req.consumer - 1);
        req.config.flags = GPIO_V2_LINE_FLAG_INPUT;
        if (!outputs.empty()) {
            const uint64_t mask = outputs.size() >= 64 ? ~uint64_t(0) : (uint64_t(1) << outputs.size()) - 1;
            req.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
            req.config.attrs[0].attr.flags = GPIO_V2_LINE_FLAG_OUTPUT;
            req.config.attrs[0].mask = mask;
            req.config.attrs[1].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
            req.config.attrs[1].attr.values = 0;  // the outputs start at 0
            req.config.attrs[1].mask = mask;
            req.config.num_attrs = 2;
        }
        if (ioctl(fd_.Get(), GPIO_V2_GET_LINE_IOCTL, &req) != 0) {
            const int err = errno;
            reason = RequestFailure(req, err);
            return nullptr;
        }
        return std::make_unique<LinuxGpioRequest>(req.fd, unsigned(outputs.size()), unsigned(inputs.size()),
                                                  GpioChipTitle(info_));
    }

private:
    std::string LineTitle(unsigned offset) const {
        const std::string& name = offset < info_.LineNames.size() ? info_.LineNames[offset] : std::string();
        return "Leitung " + std::to_string(offset) + (name.empty() ? "" : " (" + name + ")");
    }

    std::string FailureText(int err) const {
        return "Die Leitungen des GPIO-Chips " + GpioChipTitle(info_) +
               " lassen sich nicht belegen: " + ErrorText(err) + ".";
    }
    std::string BusyText() const { return FailureText(EBUSY); }

    // Each line of the request that a program or a driver holds now, one a
    // line with its holder; empty when none is held.
    std::string HeldLines(const gpio_v2_line_request& req) const {
        std::string t;
        for (unsigned i = 0; i < req.num_lines; ++i) {
            gpio_v2_line_info line{};
            line.offset = req.offsets[i];
            if (ioctl(fd_.Get(), GPIO_V2_GET_LINEINFO_IOCTL, &line) != 0 || !(line.flags & GPIO_V2_LINE_FLAG_USED))
                continue;
            const std::string consumer = Text(line.consumer, sizeof line.consumer);
            t += "\n" + LineTitle(line.offset) + " hält " +
                 (consumer.empty() ? std::string("ein anderes Programm oder ein Treiber") : "„" + consumer + "“") + ".";
        }
        return t;
    }

    // A line taken between the look and the request is still refused by the kernel.
    std::string RequestFailure(const gpio_v2_line_request& req, int err) const {
        if (err != EBUSY) return FailureText(err);
        const std::string held = HeldLines(req);
        return BusyText() + (held.empty() ? "\nEin anderes Programm oder ein Treiber hält eine der Leitungen." : held);
    }

    Fd fd_;
    GpioChipInfo info_;
};

bool IsChipEntry(const char* name) {
    if (std::strncmp(name, "gpiochip", 8) != 0 || !name[8]) return false;
    for (const char* p = name + 8; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

struct Scan {
    std::vector<GpioChipInfo> chips;
    std::vector<std::string> refused;  // paths this process may not open
};

Scan ScanChips(const std::string& devFolder) {
    Scan s;
    std::vector<std::string> names;
    if (DIR* dir = opendir(devFolder.c_str())) {
        while (const dirent* e = readdir(dir))
            if (IsChipEntry(e->d_name)) names.emplace_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const auto& name : names) {
        GpioChipInfo info;
        int err = 0;
        const int fd = ReadChip(devFolder + name, info, err);
        if (fd >= 0) {
            close(fd);
            s.chips.push_back(std::move(info));
        } else if (err == EACCES || err == EPERM) {
            s.refused.push_back(devFolder + name);
        }
    }
    return s;
}
}  // namespace

std::vector<GpioChipInfo> ListLinuxGpioChips(const std::string& devFolder) { return ScanChips(devFolder).chips; }

std::unique_ptr<GpioChip> OpenLinuxGpioChip(const std::string& wanted, std::string& reason,
                                            const std::string& devFolder) {
    std::string path;
    if (wanted.empty()) {
        reason = "Kein GPIO-Chip angegeben.";
        return nullptr;
    }
    if (IsGpioChipPathOrName(wanted)) {
        path = wanted.find('/') == std::string::npos ? devFolder + wanted : wanted;
    } else {
        const Scan s = ScanChips(devFolder);
        if (s.chips.empty() && s.refused.empty()) {
            reason = NoChipText(wanted);
            return nullptr;
        }
        const GpioChipInfo* found = FindGpioChip(s.chips, wanted, reason);
        if (!found && !s.refused.empty()) {
            reason += "\n\n" + NoRight(s.refused.front());
            for (size_t i = 1; i < s.refused.size(); ++i) reason += "\nEbenso verweigert: " + s.refused[i];
        }
        if (!found) return nullptr;
        path = found->Path;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) {
        reason = path + " ist kein GPIO-Chip (kein Gerät).";
        return nullptr;
    }
    GpioChipInfo info;
    int err = 0;
    const int fd = ReadChip(path, info, err);
    if (fd < 0) {
        reason = err == ENOTTY ? path + " ist kein GPIO-Chip." : OpenFailure(path, err);
        return nullptr;
    }
    return std::make_unique<LinuxGpioChip>(fd, std::move(info));
}
