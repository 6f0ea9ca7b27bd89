// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared fixture: a fresh program folder, the test host and the main dialog.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CMainDialog.h"
#include "platform/testing/TestHost.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"

inline std::string MakeTempFolder() {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "quendrix";
    for (char& c : name)
        if (c == '/') c = '_';
    fs::path dir = fs::temp_directory_path() / ("quendrix-test-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string() + "/";
}

// Writes beyond `bytes` fail (EFBIG) while it lives: a disk that fills up
// part-way through a file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

class MainDialogTest : public ::testing::Test {
protected:
    MainDialogTest() : folder(MakeTempFolder()), host(folder) { host.SetProgramName(kProgramName); }
    ~MainDialogTest() override { std::filesystem::remove_all(folder); }

    // Starts the program as the user does: warning box, then the idle state.
    CMainDialog& Start() {
        dlg = std::make_unique<CMainDialog>(host);
        host.Open(*dlg);
        return *dlg;
    }
    std::string SettingsPath() const { return folder + "Settings.dat"; }
    // "&Muster laden" with this file chosen ("Automatik" must be on).
    void LoadPatternFile(const std::string& name, const std::string& bytes) {
        WriteFileBytes(folder + name, bytes);
        host.fileAnswers.push_back(folder + name);
        dlg->Click(IDC_PATTERN_LOAD);
    }
    // What one port received, repeated bytes folded: what a lamp on it shows in turn.
    std::vector<int> PortBytes(uint16_t port) const {
        std::vector<int> out;
        for (const auto& w : host.bus.Writes())
            if (w.port == port && (out.empty() || out.back() != w.value)) out.push_back(w.value);
        return out;
    }
    size_t BoxCount() const { return host.boxes.size(); }
    const RecordedBox& LastBox() const { return host.boxes.back(); }

    std::string folder;
    TestHost host;
    std::unique_ptr<CMainDialog> dlg;
};
