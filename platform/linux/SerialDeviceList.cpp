// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/SerialDeviceList.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// "ttyACM12" -> ("ttyACM", 12); false for any other name.
bool SplitName(std::string_view name, std::string_view& kind, unsigned& number) {
    for (std::string_view prefix : {std::string_view("ttyACM"), std::string_view("ttyUSB")}) {
        if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
        const std::string_view digits = name.substr(prefix.size());
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec != std::errc() || end != digits.data() + digits.size()) return false;
        kind = prefix;
        return true;
    }
    return false;
}

// A sysfs attribute: one short line. Empty when it is missing.
std::string ReadAttribute(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[256];
    ssize_t got = -1;
    do got = ::read(fd, buffer, sizeof buffer);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    std::string text(buffer, size_t(std::max<ssize_t>(got, 0)));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // a name for a list: no control characters
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    return text;
}

// The USB device a tty belongs to lies a few folders above it (the
// interface, and for USB serial converters the port between); it is the
// first with a product name.
std::string UsbProduct(const fs::path& ttyFolder) {
    std::error_code ec;
    fs::path at = fs::canonical(ttyFolder / "device", ec);
    if (ec) return {};
    for (int up = 0; up < 4 && at.has_relative_path(); ++up, at = at.parent_path()) {
        if (fs::exists(at / "idVendor", ec)) return ReadAttribute(at / "product");
    }
    return {};
}

}  // namespace

std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& sysRoot, const std::string& devRoot) {
    struct Found {
        std::string kind;
        unsigned number;
        SerialDeviceInfo info;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(sysRoot) / "class" / "tty", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string_view kind;
        unsigned number = 0;
        if (!SplitName(name, kind, number)) continue;
        found.push_back({std::string(kind), number, {devRoot + "/" + name, name, UsbProduct(it->path())}});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return std::tie(a.kind, a.number) < std::tie(b.kind, b.number); });
    std::vector<SerialDeviceInfo> devices;
    for (Found& f : found) devices.push_back(std::move(f.info));
    return devices;
}
