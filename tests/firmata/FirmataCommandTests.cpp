// SPDX-License-Identifier: GPL-3.0-or-later
// The command line with the Arduino: the real program's --run and --check
// against the simulated board, as a script runs them.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "protocol/CircuitCheck.h"
#include "tests/firmata/SimulatedBoard.h"

namespace {
namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out;
};

// Runs the program without a display; standard error goes to the output too
// when asked.
Ran Program(const std::string& args, bool withErrors = false) {
    const std::string cmd = "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=keine-anzeige '" QUENDRIX_PROGRAM "' " + args +
                            (withErrors ? " 2>&1" : " 2>/dev/null");
    Ran r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class FirmataCommand : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        hex_ = FirmwareHex(GetParam());
        if (hex_.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
        folder_ = fs::temp_directory_path() / ("quendrix-firmata-cli-" + std::to_string(getpid()) + "-" + GetParam());
        fs::create_directories(folder_);
    }
    void TearDown() override {
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    std::string File(const std::string& name, const std::string& bytes) const {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> Args(const std::string& circuit) const {
        return {"--hex", hex_, "--board", GetParam() == "mega" ? "mega" : "uno", "--circuit", circuit};
    }
    std::string hex_;
    fs::path folder_;
};

// Four rows, then the outputs off: 1, 2, A1 = 4 with A3 = 1, 8.
TEST_P(FirmataCommand, RunPutsThePatternsRowsOnThePinsInOrder) {
    const std::string record = (folder_ / "pins.rec").string();
    SimulatedBoard board(Args("loopback"), record);
    ASSERT_FALSE(board.Path().empty());
    const std::string pattern = File("vier.txt", "1\t1\t20\r\n2\t2\t20\r\n3\t260\t20\r\n0\t8\t20\r\n");
    const Ran r = Program("--run '" + pattern + "' --arduino " + board.Path() + " --steps 4", true);
    EXPECT_EQ(r.status, 0) << r.out;
    board.Stop();
    std::vector<unsigned> seen;
    const auto changes = board.Changes();
    for (size_t i = 0; i < changes.size(); ++i) {
        // 260 changes two ports, one message each (a Mega's firmware sets its
        // pins one by one): what the pins show for a moment in between is no row
        const bool moment = i + 1 < changes.size() && changes[i + 1].ns - changes[i].ns < 1000000;
        if (changes[i].value != 0x800 && !moment && (seen.empty() || seen.back() != changes[i].value))
            seen.push_back(changes[i].value);  // not the LED's blinks
    }
    std::vector<unsigned> settled;
    for (unsigned v : seen)
        if (v == 0x000 || v == 0x001 || v == 0x002 || v == 0x104 || v == 0x008)
            if (settled.empty() || settled.back() != v) settled.push_back(v);
    EXPECT_EQ(settled, (std::vector<unsigned>{0x000, 0x001, 0x002, 0x104, 0x008, 0x000}));
}

TEST_P(FirmataCommand, CheckAgreesOnTheLoopBackAndNamesAnInvertersBits) {
    // recorded on a loop-back; A1.6 and A1.7 stay 0
    const std::string protocol = File("schleife.prt", "Register A1/3\tRegister E1\r\n"
                                                      "10000000 0000\t10000000\r\n"
                                                      "01100000 1000\t01100000\r\n"
                                                      "11111100 1111\t11111100\r\n");
    {
        SimulatedBoard board(Args("loopback"));
        const Ran r = Program("--check '" + protocol + "' --arduino " + board.Path() + " --period 20");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "3 von 3 Zeilen stimmen überein\n");
    }
    {
        SimulatedBoard board(Args("inverter"));
        const Ran r = Program("--check '" + protocol + "' --arduino " + board.Path() + " --period 20");
        EXPECT_EQ(r.status, 1) << r.out;
        // an Uno has no A6/A7 (0); a Nano's and a Mega's follow the inverted 0 of D8 and D9
        const uint8_t high = GetParam() == "uno" ? 0x00 : 0xC0;
        std::string expected;
        const uint8_t a1[] = {0x01, 0x06, 0x3F};
        const uint8_t a3[] = {0x0, 0x1, 0xF};
        for (size_t k = 0; k < 3; ++k)
            expected += CheckRowText(CheckRow{k + 1, a1[k], a3[k], a1[k], uint8_t((~a1[k] & 0x3F) | high)}) + "\n";
        EXPECT_EQ(r.out, expected + "0 von 3 Zeilen stimmen überein\n");
    }
}

// An Uno lacks the A6 and A7 the wiring reads: standard error says so once,
// beside the results.
TEST_P(FirmataCommand, RunAndCheckSayOnStandardErrorWhatTheBoardLacks) {
    const std::string note = " hat keine Pins A6 und A7 (wie ein Uno): E1.6 (A6), E1.7 (A7) lesen immer 0.\n";
    const std::string pattern = File("zwei.txt", "1\t1\t10\r\n0\t2\t10\r\n");
    const std::string protocol = File("eins.prt", "Register A1/3\tRegister E1\r\n10000000 0000\t10000000\r\n");
    for (const std::string& args : {"--run '" + pattern + "' --steps 1", "--check '" + protocol + "' --period 20"}) {
        SCOPED_TRACE(args);
        SimulatedBoard board(Args("loopback"));
        const Ran r = Program(args + " --arduino " + board.Path(), true);
        EXPECT_EQ(r.status, 0) << r.out;
        const std::string said = "Die Platine an " + board.Path() + note;
        const size_t at = r.out.find(said);
        if (GetParam() == "uno") {
            EXPECT_NE(at, std::string::npos) << r.out;
            EXPECT_EQ(r.out.find(said, at + 1), std::string::npos) << "once: " << r.out;
        } else {
            EXPECT_EQ(r.out.find("A6 und A7"), std::string::npos) << r.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, FirmataCommand, ::testing::Values("uno", "nano", "mega"),
                         [](const auto& info) { return info.param; });
}  // namespace
