// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/StartupRights.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/LinuxPortIo.h"

namespace {
StartupRights g_rights;                        // what the start did, once per process
std::unique_ptr<RawPortBackend> g_claimedRaw;  // holds the claimed ranges until the process ends

using CapData = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

bool GetCaps(CapData& data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(CapData& data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned kRawWord = CAP_SYS_RAWIO / 32;
constexpr uint32_t kRawBit = 1u << (CAP_SYS_RAWIO % 32);
}  // namespace

const StartupRights& LimitRawRightsAtStart(const std::vector<PortRange>& wanted) {
    if (getuid() == 0 || geteuid() == 0) return g_rights;  // root keeps every port
    CapData caps{};
    if (!GetCaps(caps) || !(caps[kRawWord].permitted & kRawBit)) return g_rights;
    if (!(caps[kRawWord].effective & kRawBit)) {  // permitted only: take it up for the claims
        caps[kRawWord].effective |= kRawBit;
        SetCaps(caps);
    }

    g_claimedRaw = MakeRawPortBackend();
    for (const PortRange& r : wanted)
        if (r.count > 0 && std::find(g_rights.held.begin(), g_rights.held.end(), r) == g_rights.held.end() &&
            g_claimedRaw->Claim(r.first, r.count) == 0)
            g_rights.held.push_back(r);

    // every capability, also ambient ones a child would inherit
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    CapData none{};
    CapData after{};
    const bool set = SetCaps(none);
    const int error = set ? 0 : errno;
    if (!set || !GetCaps(after) || std::any_of(std::begin(after), std::end(after), [](const auto& d) {
            return d.effective || d.permitted || d.inheritable;
        })) {
        g_rights.problem = "Das Programm konnte sein Recht CAP_SYS_RAWIO nach dem Start nicht abgeben" +
                           (error ? ": " + GermanErrorText(error) : std::string()) + ". Es startet deshalb nicht.";
        return g_rights;
    }
    g_rights.limited = true;
    return g_rights;
}

const StartupRights& CurrentStartupRights() { return g_rights; }

std::unique_ptr<RawPortBackend> HeldRawPortBackend() {
    if (!g_rights.limited || !g_claimedRaw) return nullptr;
    return std::make_unique<HeldRawPorts>(*g_claimedRaw, g_rights.held);
}

bool HeldRawPorts::Held(uint16_t port) const {
    return std::any_of(held_.begin(), held_.end(),
                       [port](const PortRange& r) { return port >= r.first && port - r.first < r.count; });
}

int HeldRawPorts::Claim(uint16_t first, uint16_t count) {
    for (uint32_t p = first; p < uint32_t(first) + count; ++p)
        if (p > 0xFFFF || !Held(uint16_t(p))) return EPERM;
    return 0;
}

std::string PortRangeText(const std::vector<PortRange>& ranges) {
    std::vector<PortRange> sorted = ranges;
    std::sort(sorted.begin(), sorted.end(), [](const PortRange& a, const PortRange& b) { return a.first < b.first; });
    std::string text;
    for (const PortRange& r : sorted) {
        if (r.count == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(r.first);
        if (r.count > 1) text += "–" + std::to_string(r.first + r.count - 1);
    }
    return text;
}
