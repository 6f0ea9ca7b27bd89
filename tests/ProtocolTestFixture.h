// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program with simulated ports, both addresses chosen and bits set by hand:
// what a user does before recording a protocol.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "protocol/ProtocolFormat.h"
#include "settings/SettingsFile.h"
#include "tests/Fixture.h"

class ProtocolTest : public MainDialogTest {
protected:
    ProtocolTest() {
        std::filesystem::create_directories(folder + "work");
        host.workingFolder = folder + "work/";
    }

    void WriteSettings(const SettingsRecord& r) { ASSERT_TRUE(SaveSettings(host, r).Ok()); }

    CMainDialog& StartWithPorts() {
        WriteSettings(SettingsRecord::Defaults());
        auto& d = Start();
        d.Click(IDC_SIMULATE);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        d.Click(IDC_MODE_MANUAL);
        return d;
    }

    // Creates a protocol named title in the program's folder; returns the
    // path of the file it makes.
    std::string CreateProtocol(const std::string& title) {
        const std::string path = folder + title + "_" + MakeProtocolFileName(host.Now());
        host.fileAnswers.push_back(folder + title + ".prt");
        dlg->Click(IDC_PROTOCOL_CREATE);
        return path;
    }

    void ToggleA1(int bit) { dlg->Click(IDC_A1_BIT0 + bit); }

    static std::string Header() { return std::string(ProtocolHeader) + "\r\n"; }
    static std::string Line(const std::string& a1, const std::string& a3, const std::string& e1) {
        return ProtocolLine(a1, a3, e1) + "\r\n";
    }
    std::vector<std::string> ListLines() const {
        std::vector<std::string> out;
        for (int i = 0; i < dlg->ListCount(IDC_PROTOCOL_LIST); ++i)
            out.emplace_back(dlg->ListLine(IDC_PROTOCOL_LIST, i));
        return out;
    }
    std::vector<std::string> FilesIn(const std::string& dir) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".prt") out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};
