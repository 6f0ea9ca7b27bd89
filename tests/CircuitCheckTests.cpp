// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/CircuitCheck.h"

namespace {

// A protocol recorded on the loop-back: E1 answers A1.
std::vector<RecordedLine> LoopBackProtocol() {
    std::vector<RecordedLine> lines;
    for (int k = 0; k < 16; ++k) {
        const uint8_t a1 = uint8_t(k * 17 + 1);
        lines.push_back(RecordedLine{a1, uint8_t(k & 15), a1, std::nullopt});
    }
    return lines;
}

MeasuredInput Measured(uint8_t e1) { return MeasuredInput{true, e1, {}}; }

}  // namespace

TEST(CircuitCheckTest, SimulatedCircuits) {
    const std::vector<RecordedLine> protocol = LoopBackProtocol();
    const struct {
        const char* name;
        RunLineOnCircuit circuit;
        uint8_t differing;  // the bits every differing row has
    } circuits[] = {
        {"loop-back", [](uint8_t a1, uint8_t) { return Measured(a1); }, 0},
        {"inverter on E1.3", [](uint8_t a1, uint8_t) { return Measured(uint8_t(a1 ^ 0x08)); }, 0x08},
        {"E1.5 stuck at 0", [](uint8_t a1, uint8_t) { return Measured(uint8_t(a1 & ~0x20)); }, 0x20},
        {"E1.0 stuck at 1", [](uint8_t a1, uint8_t) { return Measured(uint8_t(a1 | 0x01)); }, 0x01},
    };
    for (const auto& c : circuits) {
        SCOPED_TRACE(c.name);
        const CheckResult result = RunCircuitCheck(protocol, c.circuit);
        EXPECT_EQ(result.RunState, CheckResult::State::Complete);
        ASSERT_EQ(result.Rows.size(), protocol.size());
        size_t expectedAgreeing = 0;
        for (size_t k = 0; k < protocol.size(); ++k) {
            const CheckRow& row = result.Rows[k];
            EXPECT_EQ(row.LineNumber, k + 1);
            EXPECT_EQ(row.A1, protocol[k].A1);
            EXPECT_EQ(row.A3, protocol[k].A3);
            EXPECT_EQ(row.RecordedE1, protocol[k].E1);
            EXPECT_EQ(row.MeasuredE1, c.circuit(protocol[k].A1, protocol[k].A3).E1);
            EXPECT_TRUE(row.DifferingBits() == 0 || row.DifferingBits() == c.differing);
            expectedAgreeing += row.Agrees() ? 1 : 0;
        }
        EXPECT_EQ(result.AgreeingCount(), expectedAgreeing);
        EXPECT_EQ(result.Summary(), std::to_string(expectedAgreeing) + " von 16 Zeilen stimmen überein");
        EXPECT_EQ(DifferingRows(result.Rows).size(), 16 - expectedAgreeing);
        EXPECT_EQ(result.IncompleteText(), "");
    }
    // The stuck bits leave the lines alone where the recorded bit already had that value.
    size_t bit5Clear = 0;
    for (const RecordedLine& line : protocol) bit5Clear += (line.E1 & 0x20) ? 0 : 1;
    EXPECT_EQ(bit5Clear, 9u);
    EXPECT_EQ(RunCircuitCheck(protocol, circuits[2].circuit).AgreeingCount(), bit5Clear);
    EXPECT_EQ(RunCircuitCheck(protocol, circuits[1].circuit).AgreeingCount(), 0u);
}

TEST(CircuitCheckTest, StopAndFailureEndTheRun) {
    int runs = 0;
    const RunLineOnCircuit loopBack = [&](uint8_t a1, uint8_t) {
        ++runs;
        return Measured(a1);
    };
    CircuitCheck check(LoopBackProtocol());
    EXPECT_TRUE(check.Step(loopBack));
    EXPECT_TRUE(check.Step(loopBack));
    EXPECT_EQ(check.NextLine(), 2u);
    check.Stop();
    EXPECT_TRUE(check.Finished());
    EXPECT_FALSE(check.Step(loopBack));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(check.Result().RunState, CheckResult::State::Stopped);
    EXPECT_EQ(check.Result().Summary(), "2 von 2 Zeilen stimmen überein");
    EXPECT_EQ(check.Result().IncompleteText(), "Abgebrochen nach 2 von 16 Zeilen.");

    const std::string message = "Der Gameport antwortet nicht.";
    const CheckResult failed = RunCircuitCheck(LoopBackProtocol(), [&](uint8_t a1, uint8_t a3) {
        if (a3 == 3) return MeasuredInput{false, 0, message};
        return Measured(a1);
    });
    EXPECT_EQ(failed.RunState, CheckResult::State::Failed);
    EXPECT_EQ(failed.Failure, message);
    EXPECT_EQ(failed.Rows.size(), 3u);  // the failed line gives no row
    EXPECT_EQ(failed.IncompleteText(), "Abgebrochen nach 3 von 16 Zeilen.");

    const CheckResult empty = RunCircuitCheck({}, loopBack);
    EXPECT_EQ(empty.RunState, CheckResult::State::Complete);
    EXPECT_EQ(empty.Summary(), "0 von 0 Zeilen stimmen überein");
}

TEST(CircuitCheckTest, ResultFileBytes) {
    const std::vector<RecordedLine> protocol = {
        {5, 2, 129, std::nullopt},
        {5, 3, 128, std::nullopt},
        {0xF0, 15, 0x0F, std::nullopt},
    };
    // A circuit that never answers.
    const CheckResult result = RunCircuitCheck(protocol, [](uint8_t, uint8_t) { return Measured(0); });
    EXPECT_EQ(CheckRowText(result.Rows[0]), "1\t10100000\t0100\t10000001\t00000000\tE1.0 E1.7");
    EXPECT_EQ(MakeCheckResultFile(result), "Zeile\tA1\tA3\tE1 aufgezeichnet\tE1 gemessen\tAbweichende Bits\r\n"
                                           "1\t10100000\t0100\t10000001\t00000000\tE1.0 E1.7\r\n"
                                           "2\t10100000\t1100\t00000001\t00000000\tE1.7\r\n"
                                           "3\t00001111\t1111\t11110000\t00000000\tE1.0 E1.1 E1.2 E1.3\r\n"
                                           "\r\n"
                                           "0 von 3 Zeilen stimmen überein\r\n");

    CircuitCheck check(protocol);
    check.Step([](uint8_t a1, uint8_t) { return Measured(uint8_t(a1 == 5 ? 129 : 0)); });
    check.Step([](uint8_t, uint8_t) { return Measured(0); });
    check.Stop();
    EXPECT_EQ(MakeCheckResultFile(check.Result(), true),
              "Zeile\tA1\tA3\tE1 aufgezeichnet\tE1 gemessen\tAbweichende Bits\r\n"
              "2\t10100000\t1100\t00000001\t00000000\tE1.7\r\n"
              "\r\n"
              "1 von 2 Zeilen stimmen überein\r\n"
              "Abgebrochen nach 2 von 3 Zeilen.\r\n");
    EXPECT_EQ(CheckRowText(check.Result().Rows[0]), "1\t10100000\t0100\t10000001\t10000001\t");
}

TEST(CircuitCheckTest, PaceFromTimesOrPeriod) {
    std::vector<RecordedLine> lines(6);
    const std::optional<int64_t> times[] = {0, 100'000, 100'400, 100'600, std::nullopt, 5'000'000};
    for (size_t k = 0; k < lines.size(); ++k) lines[k].TimeUs = times[k];
    CircuitCheck check(lines);
    const struct {
        size_t line;
        int period, pace;
    } cases[] = {
        {0, 100, 0},    // the first line at once
        {1, 100, 100},  // 100 ms recorded
        {2, 50, 1},     // 0.4 ms: the shortest timer
        {3, 50, 1},     // 0.2 ms
        {4, 250, 250},  // no time: the period
        {5, 250, 250},  // the line before has none
        {9, 250, 0},    // no such line
    };
    for (const auto& c : cases) EXPECT_EQ(check.PaceMs(c.line, c.period), c.pace) << c.line;
    lines[2].TimeUs = 101'600;
    EXPECT_EQ(CircuitCheck(lines).PaceMs(2, 50), 2);  // 1.6 ms rounds to 2
    EXPECT_EQ(CircuitCheck(lines).PaceMs(4, 0), 1);
}

TEST(CircuitCheckTest, CommandLineReportAndStatus) {
    const std::vector<RecordedLine> protocol = {
        {5, 2, 129, std::nullopt},
        {5, 3, 128, std::nullopt},
        {0xF0, 15, 0x0F, std::nullopt},
    };
    const CheckResult same = RunCircuitCheck(protocol, [&](uint8_t a1, uint8_t a3) {
        return Measured(a1 == 5 ? (a3 == 2 ? 129 : 128) : 0x0F);
    });
    EXPECT_EQ(MakeCheckReport(same), "3 von 3 Zeilen stimmen überein\n");
    EXPECT_EQ(CheckExitStatus(same), 0);

    const CheckResult stuck = RunCircuitCheck(protocol, [](uint8_t, uint8_t) { return Measured(0x0F); });
    EXPECT_EQ(MakeCheckReport(stuck), "1\t10100000\t0100\t10000001\t11110000\tE1.1 E1.2 E1.3 E1.7\n"
                                      "2\t10100000\t1100\t00000001\t11110000\tE1.0 E1.1 E1.2 E1.3 E1.7\n"
                                      "1 von 3 Zeilen stimmen überein\n");
    EXPECT_EQ(CheckExitStatus(stuck), 1);

    const CheckResult failed = RunCircuitCheck(protocol, [](uint8_t, uint8_t) {
        return MeasuredInput{false, 0, "Fehler"};
    });
    EXPECT_EQ(MakeCheckReport(failed), "0 von 0 Zeilen stimmen überein\n"
                                       "Abgebrochen nach 0 von 3 Zeilen.\n");
    EXPECT_EQ(CheckExitStatus(failed), 2);
}
