// SPDX-License-Identifier: GPL-3.0-or-later
// quendrix --check without a window, on the test host's port bus.
#include <numeric>
#include <optional>
#include <sstream>

#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "ports/Gameport.h"
#include "protocol/CircuitCheck.h"
#include "tests/CommandTestFixture.h"

namespace {
// Recorded with a loop-back: E1 equals A1.
const std::string kProtocol = "Register A1/3\tRegister E1\r\n"
                              "00000000 0000\t00000000\r\n"
                              "10100000 1100\t10100000\r\n"
                              "00100010 0000\t00100010\r\n"
                              "11111111 1111\t11111111\r\n"
                              "00000010 0001\t00000010\r\n";

class CheckCommandTest : public CommandTest {
protected:
    CheckCommandTest() { WriteFileBytes(folder + "p.prt", kProtocol); }
    CommandLine Check(bool simulate, int period = 100) const {
        CommandLine c;
        c.Action = CommandLine::Mode::Check;
        c.Input = folder + "p.prt";
        c.Simulate = simulate;
        if (!simulate) {
            c.LptAddress = kLpt;
            c.GameportAddress = kGameport;
        }
        c.PeriodMs = period;
        return c;
    }
    int Run(const CommandLine& c, const volatile std::sig_atomic_t* stop = nullptr) {
        PrepareRun();
        return RunCheckCommand(c, host, out, err, stop);
    }
    static std::string Row(size_t n, uint8_t a1, uint8_t a3, uint8_t rec, uint8_t meas) {
        return CheckRowText(CheckRow{n, a1, a3, rec, meas}) + "\n";
    }

    std::ostringstream out;
};
}  // namespace

TEST_F(CheckCommandTest, SimulatedLoopBackAgreesAndUsesThePauseOfTheSettingsFile) {
    EXPECT_EQ(Run(Check(true, 40)), 0);
    EXPECT_EQ(out.str(), "5 von 5 Zeilen stimmen überein\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(host.bus.log.empty());  // simulated: no port touched
    // four waits of the period between the lines, less the pause of the cycle
    // before each, then the pause in each of the five cycles and in the closing one
    const int64_t waitedNs = std::accumulate(host.sleepsUntilNs.begin(), host.sleepsUntilNs.end(), int64_t(0));
    EXPECT_EQ(waitedNs, 4 * (40 - 3) * int64_t(1000000));
    EXPECT_EQ(host.sleeps, std::vector<unsigned>(6, 3u));
}

TEST_F(CheckCommandTest, CircuitOnThePortsPrintsTheDifferingLines) {
    host.bus.circuit.answer = [](uint8_t data, uint8_t) { return uint8_t(data & ~0x20); };  // bit 5 stuck at 0
    EXPECT_EQ(Run(Check(false)), 1);
    std::string expected;
    expected += Row(4, 0xFF, 0xF, 0xFF, 0xDF);
    expected += "4 von 5 Zeilen stimmen überein\n";
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(host.bus.unclaimedAccesses, 0u);  // both ranges claimed before the first access
    const auto w = LptWrites();
    ASSERT_GE(w.size(), 4u);
    EXPECT_EQ(std::vector(w.end() - 4, w.end()),
              (std::vector<std::pair<uint16_t, uint8_t>>{{kLpt, 0}, {kLpt + 2, 0}, {kLpt, 0}, {kLpt + 2, 0x0B}}));
    EXPECT_EQ(host.bus.releases.size(), 1u);
}

TEST_F(CheckCommandTest, RefusedClaimOrFileExitsWithTwoAndTouchesNoPort) {
    host.bus.refuseClaims = true;
    EXPECT_EQ(Run(Check(false)), 2);
    EXPECT_EQ(err.str(), "Kein Zugriff auf die Ports ab Adresse 888.\n\nDer Zugriff wurde verweigert.\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(host.bus.log.empty());

    const struct {
        std::string bytes;
        std::string message;
    } files[] = {
        {"Register A1/3\tRegister E1\r\n1000000x 0000\t00000000\r\n", "Das Protokoll enthält ungültige Zeichen"},
        {"Register A1/3\tRegister E1\r\n100 0000\t00000000\r\n", "Das Protokoll enthält eine ungültige Zeichenfolge"},
        {"Register A1/3\tRegister E1\r\n", "Das Protokoll enthält keine Daten"},
    };
    for (const auto& f : files) {
        WriteFileBytes(folder + "p.prt", f.bytes);
        err.str("");
        EXPECT_EQ(Run(Check(true)), 2);
        EXPECT_EQ(err.str(), f.message + ": " + folder + "p.prt\n");
    }
    CommandLine missing = Check(true);
    missing.Input = folder + "fehlt.prt";
    err.str("");
    EXPECT_EQ(Run(missing), 2);
    EXPECT_EQ(err.str(), "Fehler beim Öffnen der Protokoll-Datei: " + folder + "fehlt.prt\n");
}

// A signal between two lines: the run ends there with the outputs at 0.
TEST_F(CheckCommandTest, SignalEndsTheRunWithTheOutputsAtZero) {
    volatile std::sig_atomic_t stop = 0;
    host.bus.circuit.answer = [&stop](uint8_t data, uint8_t) {
        if (data == 0x44) stop = 1;  // the third line
        return data;
    };
    EXPECT_EQ(Run(Check(false), &stop), 2);
    EXPECT_EQ(out.str(), "3 von 3 Zeilen stimmen überein\nAbgebrochen nach 3 von 5 Zeilen.\n");
    const auto w = LptWrites();
    EXPECT_EQ(w.size(), 3 * 2 + 4u);
    EXPECT_EQ(std::vector(w.end() - 4, w.end()),
              (std::vector<std::pair<uint16_t, uint8_t>>{{kLpt, 0}, {kLpt + 2, 0}, {kLpt, 0}, {kLpt + 2, 0x0B}}));
}

TEST_F(CheckCommandTest, GameportFailureEndsTheRunWithItsMessage) {
    settings.GameportLoopLimit = 1;  // every measurement fails
    EXPECT_EQ(Run(Check(false)), 2);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().text, kGameportErrorText);
    EXPECT_EQ(out.str(), "0 von 0 Zeilen stimmen überein\nAbgebrochen nach 0 von 5 Zeilen.\n");
    const auto w = LptWrites();
    EXPECT_EQ(w, (std::vector<std::pair<uint16_t, uint8_t>>{{kLpt, 0}, {kLpt + 2, 0x0B}, {kLpt, 0}, {kLpt + 2, 0}}));
}

// A long run shows what it found as it goes, and a killed one leaves it.
TEST_F(CheckCommandTest, EachDifferingLineIsOutWhenMeasured) {
    std::optional<std::string> outAtLine3;
    host.bus.circuit.answer = [this, &outAtLine3](uint8_t data, uint8_t) {
        if (data == 0x44 && !outAtLine3) outAtLine3 = out.str();  // the third line's outputs
        return uint8_t(data ^ 0x01);                              // bit 0 differs in every line
    };
    EXPECT_EQ(Run(Check(false)), 1);
    // the measurement of line 3 finds the rows of lines 1 and 2 written
    ASSERT_TRUE(outAtLine3);
    EXPECT_EQ(*outAtLine3, Row(1, 0x00, 0x0, 0x00, 0x01) + Row(2, 0x05, 0x3, 0x05, 0x04));
}

TEST_F(CheckCommandTest, AReportThatCannotBeWrittenEndsWithAMessageAndTwo) {
    EXPECT_TRUE(SaveSettings(host, settings).Ok());
    host.bus.circuit.answer = [](uint8_t data, uint8_t) { return uint8_t(data ^ 0x01); };
    for (const bool differing : {true, false}) {
        SCOPED_TRACE(differing ? "a differing line" : "the summary");
        if (!differing) host.bus.circuit.answer = [](uint8_t data, uint8_t) { return data; };
        std::ostream broken(nullptr);  // every write fails, as on a full disk or a closed pipe
        std::ostringstream messages;
        EXPECT_EQ(RunCheckCommand(Check(false), host, broken, messages), 2);
        EXPECT_EQ(messages.str(), "Fehler beim Schreiben des Prüfberichts auf die Standardausgabe.\n");
        // the outputs end at 0 all the same
        const auto w = LptWrites();
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(w[w.size() - 2].second, 0);
        host.bus.ClearLog();
    }
}

// On a terminal the progress line is cleared before the failure's message, so
// the message starts a line of its own.
TEST_F(CheckCommandTest, GameportFailureClearsTheProgressLineFirst) {
    host.bus.circuit.longNs = int64_t(1) << 40;  // the second line's axis never ends
    std::optional<std::string> errAtBox;
    host.Answer({0, 0, [&] { errAtBox = err.str(); }});
    PrepareRun();
    EXPECT_EQ(RunCheckCommand(Check(false), host, out, err, nullptr, true), 2);
    ASSERT_EQ(host.boxes.size(), 1u);
    ASSERT_TRUE(errAtBox);
    const std::string shown = "\rZeile 1 von 5, noch etwa 1 s";
    EXPECT_EQ(*errAtBox, shown + "\r" + std::string(shown.size() - 1, ' ') + "\r");
    EXPECT_EQ(err.str(), *errAtBox);  // nothing after it
}

// The failure's message once, on the first line or later.
TEST_F(CheckCommandTest, GameportFailureIsToldOnce) {
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "second line" : "first line");
        if (later) {
            // an axis the second line sets never ends within the loop limit
            settings.GameportLoopLimit = 100000;
            host.bus.circuit.longNs = int64_t(1) << 40;
        } else {
            settings.GameportLoopLimit = 1;
        }
        host.boxes.clear();
        out.str("");
        err.str("");
        EXPECT_EQ(Run(Check(false)), 2);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, kGameportErrorText);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(out.str(), std::string(later ? "1 von 1" : "0 von 0") + " Zeilen stimmen überein\nAbgebrochen nach " +
                                 (later ? "1" : "0") + " von 5 Zeilen.\n");
    }
}

// Lines start every period, however long their cycles take, as in the window;
// a cycle longer than the period starts the next line at once.
TEST_F(CheckCommandTest, LinesKeepThePaceOfThePeriod) {
    std::string eleven = "Register A1/3\tRegister E1\r\n";
    for (int k = 0; k < 11; ++k) eleven += "10000000 0000\t10000000\r\n";
    WriteFileBytes(folder + "p.prt", eleven);
    // the measurement of a line: bit 0 sets the axis that lasts longest
    const double measureMs = double(host.bus.circuit.longNs) / 1e6;
    const struct {
        unsigned pauseMs;
        double everyMs;   // between the measurements of two lines
        double runMs;     // from the start to the outputs at 0
        int64_t slackNs;  // a cycle longer than the period: its measurement polls in steps
    } cases[] = {
        {50, 100, 10 * 100 + 50 + measureMs + 50, 0},  // not 11 * (100 + 50) + 50
        {0, 100, 10 * 100 + measureMs, 0},
        {150, 150 + measureMs, 11 * (150 + measureMs) + 150, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pauseMs);
        settings.PauseMs = c.pauseMs;
        std::vector<int64_t> measuredNs;
        // asked all through a measurement; its first question marks the line
        host.bus.circuit.answer = [this, &measuredNs](uint8_t data, uint8_t) {
            if (measuredNs.empty() || *host.QueryCounter() - measuredNs.back() > 10000000)
                measuredNs.push_back(*host.QueryCounter());
            return data;
        };
        out.str("");
        PrepareRun();
        const int64_t start = *host.QueryCounter();
        EXPECT_EQ(RunCheckCommand(Check(false), host, out, err), 0);
        const int64_t runNs = *host.QueryCounter() - start;
        EXPECT_NEAR(double(runNs) / 1e6, c.runMs, 1.0);
        ASSERT_GE(measuredNs.size(), 11u);
        // to the nanosecond: the wait is for the line's due time, not whole milliseconds
        for (size_t k = 1; k < 11; ++k)
            EXPECT_NEAR(double(measuredNs[k] - measuredNs[k - 1]), c.everyMs * 1e6, double(c.slackNs)) << k;
    }
}
