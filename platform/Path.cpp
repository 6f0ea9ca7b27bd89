// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Path.h"

namespace {
size_t NameStart(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}
size_t ExtensionPoint(std::string_view path) {
    const size_t point = path.rfind('.');
    return point != std::string_view::npos && point >= NameStart(path) ? point : std::string_view::npos;
}
}  // namespace

std::string PathFolder(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string PathFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string PathFileTitle(std::string_view path) {
    const size_t start = NameStart(path);
    const size_t point = ExtensionPoint(path);
    return std::string(path.substr(start, point == std::string_view::npos ? std::string_view::npos : point - start));
}

std::string PathExtension(std::string_view path) {
    const size_t point = ExtensionPoint(path);
    return point == std::string_view::npos ? std::string() : std::string(path.substr(point + 1));
}

std::string PathWithoutExtension(std::string_view path) { return std::string(path.substr(0, ExtensionPoint(path))); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool HasExtension(std::string_view path, std::string_view ext) { return EqualsIgnoringCase(PathExtension(path), ext); }

std::string WithDefaultExtension(std::string_view path, std::string_view defaultExt) {
    std::string out(path);
    if (!defaultExt.empty() && NameStart(path) < path.size() && ExtensionPoint(path) == std::string_view::npos)
        out.append(".").append(defaultExt);
    return out;
}
