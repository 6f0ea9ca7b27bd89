// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/ConsoleHost.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <thread>

#include "platform/ProgramFolders.h"

namespace {
ProgramFolders Folders() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string exeFolder = ec ? "./" : exe.parent_path().string();
    return ChooseProgramFolders(exeFolder, FolderWritable(exeFolder), ProcessEnvironment());
}
}  // namespace

int ConsoleHost::MessageBox(Dialog*, const std::string& text, const std::string& caption, MsgIcon, MsgButtons buttons) {
    err_ << caption << ": " << text << "\n";
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return IDYES;
    default: return IDOK;
    }
}

void ConsoleHost::SleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The counter is the steady clock's nanoseconds, so it is the clock's own time point.
void ConsoleHost::SleepUntil(int64_t counter) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(counter)));
}

std::optional<int64_t> ConsoleHost::QueryCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

LocalTime ConsoleHost::Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string ConsoleHost::ExecutableFolder() { return Folders().program; }

std::string ConsoleHost::SettingsFolder() { return Folders().settings; }

std::string ConsoleHost::WorkingFolder() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (ec || folder.empty()) return "./";
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool ConsoleHost::OpenDocument(const std::string&, std::string& reason) {
    reason = "Ohne Fenster wird kein Dokument geöffnet.";
    return false;
}

void ConsoleHost::ShowBusy(const std::string& text) { err_ << text << "\n" << std::flush; }
