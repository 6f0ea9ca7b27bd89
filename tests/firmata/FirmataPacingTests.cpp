// SPDX-License-Identifier: GPL-3.0-or-later
// How a pattern's rows follow each other on a board. Its cycle is the serial
// transfer, which the test host's virtual clock lets last as at 57600 baud:
// the rows are due at their start + pause + time, in the window and in --run
// alike, and the transfer does not lengthen them.
#include <sstream>

#include "app/CommandLine.h"
#include "app/RunCommand.h"
#include "ports/FirmataCircuit.h"
#include "tests/MainProbe.h"
#include "tests/ProtocolTestFixture.h"
#include "tests/firmata/SimulatedBoard.h"

namespace {
class FirmataPacing : public ProtocolTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The virtual times at which a row's outputs went out: the writes that
    // carry a digital port message, from the index'th write on.
    std::vector<int64_t> RowStartsUs(size_t from) const {
        std::vector<int64_t> out;
        for (size_t i = from; i < host.serialWrites.size(); ++i) {
            const auto& w = host.serialWrites[i];
            if (!w.bytes.empty() && (w.bytes[0] & 0xF0) == 0x90 && (out.empty() || out.back() != w.ns / 1000))
                out.push_back(w.ns / 1000);
        }
        return out;
    }
    static std::vector<int64_t> Gaps(const std::vector<int64_t>& starts) {
        std::vector<int64_t> gaps;
        for (size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
        return gaps;
    }
};

TEST_P(FirmataPacing, RowsAreDueAtTheirStartPlusPauseAndTime) {
    const std::string hex = FirmwareHex(GetParam());
    if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
    SimulatedBoard board({"--hex", hex, "--circuit", "loopback"});
    ASSERT_FALSE(board.Path().empty());
    SettingsRecord settings = SettingsRecord::Defaults();
    settings.PauseMs = 1;
    WriteSettings(settings);
    WriteFileBytes(folder + "zwei.txt", "1\t1\t10\r\n0\t2\t10\r\n");
    const std::vector<int64_t> eleven(7, 11000);  // 10 ms rows and the pause, to the microsecond

    {
        SCOPED_TRACE("window");
        ArduinoWiring wiring;
        wiring.Device = board.Path();
        FirmataCircuit arduino(host, wiring);
        auto& d = Start();
        probe::UseCircuit(d, arduino);
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        ASSERT_TRUE(arduino.Connected()) << (host.boxes.empty() ? "" : host.boxes.back().text);
        d.Click(IDC_MODE_AUTOMATIC);
        host.fileAnswers.push_back(folder + "zwei.txt");
        d.Click(IDC_PATTERN_LOAD);
        d.Click(IDC_PATTERN_ENDLESS);
        const size_t from = host.serialWrites.size();
        d.Click(IDC_PATTERN_RUN);
        host.AdvanceMs(85);
        d.Click(IDC_PATTERN_STOP);
        const std::vector<int64_t> gaps = Gaps(RowStartsUs(from));
        ASSERT_GE(gaps.size(), eleven.size());
        EXPECT_EQ(std::vector(gaps.begin(), gaps.begin() + long(eleven.size())), eleven);
        dlg.reset();
        arduino.Release();
    }
    {
        SCOPED_TRACE("--run");
        const CommandLineParse p =
            ParseCommandLine({"--run", folder + "zwei.txt", "--arduino", board.Path(), "--steps", "8"});
        ASSERT_TRUE(p.Ok) << p.Error;
        std::ostringstream err;
        const size_t from = host.serialWrites.size();
        EXPECT_EQ(RunPatternCommand(p.Command, host, err), 0) << err.str();
        // after the zeros of the connection, before the zeros of the end
        const std::vector<int64_t> gaps = Gaps(RowStartsUs(from));
        ASSERT_GE(gaps.size(), eleven.size() + 1);
        EXPECT_EQ(std::vector(gaps.begin() + 1, gaps.begin() + 1 + long(eleven.size())), eleven);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, FirmataPacing, ::testing::Values("uno", "nano"),
                         [](const auto& info) { return info.param; });
}  // namespace
