// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/ConsoleHost.h"

#include <filesystem>
#include <ostream>

#include "platform/ProgramFolders.h"
#include "qt/SystemClock.h"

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

void ConsoleHost::SleepMs(unsigned ms) { SystemClock::SleepMs(ms); }
void ConsoleHost::SleepUntil(int64_t counter) { SystemClock::SleepUntil(counter); }
std::optional<int64_t> ConsoleHost::QueryCounter() { return SystemClock::Counter(); }
std::optional<int64_t> ConsoleHost::QueryFrequency() { return SystemClock::kCounterFrequency; }
LocalTime ConsoleHost::Now() { return SystemClock::Now(); }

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
