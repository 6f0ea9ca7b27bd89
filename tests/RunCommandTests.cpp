// SPDX-License-Identifier: GPL-3.0-or-later
// quendrix --run without a window, on the test host's port bus and clock.
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "app/RunCommand.h"
#include "ports/Gameport.h"
#include "tests/CommandTestFixture.h"

namespace {
// The four-row example: rows 0-3 put 1, 2, 4 (A3 1) and 8 on the outputs.
const std::string kPattern = "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250\r\n";

class RunCommandTest : public CommandTest {
protected:
    RunCommandTest() { WriteFileBytes(folder + "m.txt", kPattern); }
    static CommandLine Cmd(std::optional<PatternCriterion> criterion, int count, uint16_t gameport = 0,
                           bool simulate = false) {
        CommandLine c;
        c.Action = CommandLine::Mode::Run;
        c.Input = "m.txt";
        c.Simulate = simulate;
        c.LptAddress = simulate ? 0 : kLpt;
        c.GameportAddress = gameport;
        c.RunCriterion = criterion;
        c.RunCount = count;
        return c;
    }
    int Start(CommandLine c, const volatile std::sig_atomic_t* stop = nullptr) {
        c.Input = folder + c.Input;
        PrepareRun();
        return RunPatternCommand(c, host, err, stop);
    }
    // What the rows put on the port (A3 1 is 0x0A on the control register), then "Stop&p".
    static Writes Rows(std::initializer_list<int> rows) {
        static const std::pair<uint8_t, uint8_t> bytes[] = {{1, 0x0B}, {2, 0x0B}, {4, 0x0A}, {8, 0x0B}};
        Writes w;
        for (int r : rows) {
            w.emplace_back(kLpt, bytes[r].first);
            w.emplace_back(kLpt + 2, bytes[r].second);
        }
        for (auto b : Writes{{kLpt, 0}, {kLpt + 2, 0}, {kLpt, 0}, {kLpt + 2, 0x0B}}) w.push_back(b);
        return w;
    }
    bool GameportTouched() const {
        for (const auto& a : host.bus.log)
            if (a.port == kGameport) return true;
        return false;
    }
};
}  // namespace

// Steps and passes count the rows output, with or without a gameport; the
// last row keeps its time before the stop, as in the window.
TEST_F(RunCommandTest, StepsAndPassesEndTheRunWithTheOutputsAtZero) {
    using C = PatternCriterion;
    const struct {
        CommandLine cmd;
        Writes writes;
    } cases[] = {
        {Cmd(C::Steps, 6), Rows({0, 1, 2, 3, 0, 1})},
        {Cmd(C::Steps, 6, kGameport), Rows({0, 1, 2, 3, 0, 1})},
        {Cmd(C::Steps, 1), Rows({0})},
        {Cmd(C::Passes, 2), Rows({0, 1, 2, 3, 0, 1, 2, 3})},
        {Cmd(C::Passes, 1, kGameport), Rows({0, 1, 2, 3})},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(int(*c.cmd.RunCriterion)) + "/" + std::to_string(c.cmd.RunCount) + "/" +
                                 std::to_string(c.cmd.GameportAddress);
        const int64_t started = host.NowMs();
        EXPECT_EQ(Start(c.cmd), 0) << name;
        EXPECT_EQ(LptWrites(), c.writes) << name;
        EXPECT_EQ(GameportTouched(), c.cmd.GameportAddress != 0) << name;
        EXPECT_EQ(host.bus.unclaimedAccesses, 0u) << name;
        EXPECT_EQ(err.str(), "") << name;
        EXPECT_EQ(LastBox().text, "Das Muster wurde erfolgreich geladen") << name;
        if (c.cmd.GameportAddress != 0) continue;  // the measurement takes time of its own
        // each row's time after its cycle, the pause in every cycle and the closing one
        const size_t rows = c.writes.size() / 2 - 2;
        int64_t rowTimes = 0;
        for (size_t i = 0; i < rows; ++i) rowTimes += (i % 4) < 2 ? 500 : 250;
        EXPECT_EQ(host.NowMs() - started, rowTimes + 3 * int64_t(rows + 1)) << name;
    }
}

// --ms: raised to 10 like the window's field, and the end comes within a row's time.
TEST_F(RunCommandTest, DurationEndsTheRunInTheMiddleOfARow) {
    const int64_t started = host.NowMs();
    EXPECT_EQ(Start(Cmd(PatternCriterion::Milliseconds, 5)), 0);
    EXPECT_EQ(LptWrites(), Rows({0}));
    EXPECT_EQ(host.NowMs() - started, 10 + 3);  // the closing cycle's pause after the end
}

// Endless: only a signal ends it, between steps or within a row's time.
TEST_F(RunCommandTest, SignalEndsAnEndlessRunWithExitStatusZero) {
    volatile std::sig_atomic_t stop = 0;
    bool passed = false;
    host.bus.circuit.answer = [&](uint8_t data, uint8_t) {
        passed = passed || data == 8;
        if (passed && data == 4) stop = 1;  // row 2 of the second pass
        return data;
    };
    EXPECT_EQ(Start(Cmd(std::nullopt, 0, kGameport), &stop), 0);
    EXPECT_EQ(LptWrites(), Rows({0, 1, 2, 3, 0, 1, 2}));
}

TEST_F(RunCommandTest, SimulatedRunTouchesNoPortAndCountsWithoutAGameport) {
    const int64_t started = host.NowMs();
    EXPECT_EQ(Start(Cmd(PatternCriterion::Steps, 2, 0, true)), 0);
    EXPECT_TRUE(host.bus.log.empty());
    EXPECT_EQ(host.NowMs() - started, 500 + 500 + 3 * 3);
}

// A refused file or port: exit 2 and no port written.
TEST_F(RunCommandTest, RefusedFileOrPortWritesNothing) {
    WriteFileBytes(folder + "m.txt", "Schritt\tWert\tZeit\r\n1\t1\t1\r\n");
    EXPECT_EQ(Start(Cmd(PatternCriterion::Steps, 2)), 2);
    EXPECT_EQ(LastBox().text, "Das gewählte Musterprogramm enthält ungültige Zeichen");
    EXPECT_TRUE(host.bus.log.empty());

    WriteFileBytes(folder + "m.txt", kPattern);
    host.bus.refuseClaims = true;
    EXPECT_EQ(Start(Cmd(PatternCriterion::Steps, 2, kGameport)), 2);
    EXPECT_EQ(err.str(), "Kein Zugriff auf die Ports ab Adresse 888.\n\nDer Zugriff wurde verweigert.\n");
    EXPECT_TRUE(host.bus.log.empty());
}

// A gameport failure or a value above four bits of A3 ends the run with its
// message, the outputs at 0 and exit status 2.
TEST_F(RunCommandTest, GameportFailureOrRefusedValueEndsTheRunWithTwo) {
    settings.GameportLoopLimit = 1;  // every measurement fails
    EXPECT_EQ(Start(Cmd(std::nullopt, 0, kGameport)), 2);
    EXPECT_EQ(LastBox().text, kGameportErrorText);
    EXPECT_EQ(LptWrites(), (Writes{{kLpt, 1}, {kLpt + 2, 0x0B}, {kLpt, 0}, {kLpt + 2, 0}}));

    settings.GameportLoopLimit = 100000;
    WriteFileBytes(folder + "m.txt", "1\t1\t5\r\n0\t4096\t5\r\n");
    EXPECT_EQ(Start(Cmd(std::nullopt, 0)), 2);
    EXPECT_NE(LastBox().text.find("zu großer Ausgebewert"), std::string::npos) << LastBox().text;
    EXPECT_EQ(LptWrites(), (Writes{{kLpt, 1},
                                   {kLpt + 2, 0x0B},
                                   {kLpt, 0},
                                   {kLpt + 2, 0x1B},
                                   {kLpt, 0},
                                   {kLpt + 2, 0},
                                   {kLpt, 0},
                                   {kLpt + 2, 0x0B}}));
}

namespace {
const std::string kProtocolHeader = "Register A1/3\tRegister E1\r\n";
}  // namespace

// --protocol: a line for each step that changed the outputs, with the
// inputs measured after it, in the window's format; the closing zeros are no
// line. An existing file is overwritten.
TEST_F(RunCommandTest, ProtocolRecordsEachChangeOfTheOutputsWithTheMeasuredInputs) {
    // rows 5, 5 and 6 with A3 2: the second row repeats the outputs of the first
    WriteFileBytes(folder + "m.txt", "1\t5\t10\r\n2\t5\t10\r\n0\t518\t10\r\n");
    WriteFileBytes(folder + "p.prt", std::string(5000, 'x'));
    host.bus.circuit.answer = [](uint8_t data, uint8_t) { return uint8_t(data ^ 0x80); };
    CommandLine c = Cmd(PatternCriterion::Steps, 4, kGameport);
    c.Protocol = folder + "p.prt";
    EXPECT_EQ(Start(c), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(ReadFileBytes(folder + "p.prt"), kProtocolHeader + "10100000 0000\t10100001\r\n"
                                                                 "01100000 0100\t01100001\r\n"
                                                                 "10100000 0000\t10100001\r\n");
}

// A run ended by a failed measurement keeps every line before it, and the
// file reads back whole; a simulated run's protocol agrees with a simulated
// check of it.
TEST_F(RunCommandTest, ProtocolOfAFailedRunIsWholeAndASimulatedOneChecksBack) {
    // row 2 (4 on A1) keeps axis 2 busy beyond the loop limit: its measurement fails
    host.bus.circuit.answer = [this](uint8_t data, uint8_t) {
        if (data == 4) host.bus.circuit.longNs = 10'000'000'000;
        return data;
    };
    CommandLine c = Cmd(std::nullopt, 0, kGameport);
    c.Protocol = folder + "p.prt";
    EXPECT_EQ(Start(c), 2);
    EXPECT_EQ(LastBox().text, kGameportErrorText);
    EXPECT_EQ(ReadFileBytes(folder + "p.prt"), kProtocolHeader + "10000000 0000\t10000000\r\n"
                                                                 "01000000 0000\t01000000\r\n");

    for (const auto criterion : {PatternCriterion::Passes, PatternCriterion::Milliseconds}) {
        const int count = criterion == PatternCriterion::Passes ? 3 : 1600;
        CommandLine simulated = Cmd(criterion, count, 0, true);
        simulated.Protocol = folder + "s.prt";
        EXPECT_EQ(Start(simulated), 0);
        CommandLine check;
        check.Action = CommandLine::Mode::Check;
        check.Input = folder + "s.prt";
        check.Simulate = true;
        check.PeriodMs = 1;
        std::ostringstream out;
        EXPECT_EQ(RunCheckCommand(check, host, out, err, nullptr, false), 0) << out.str();
        const char* expected = criterion == PatternCriterion::Passes ? "12 von 12 Zeilen" : "5 von 5 Zeilen";
        EXPECT_NE(out.str().find(std::string(expected) + " stimmen überein"), std::string::npos) << out.str();
    }
}

// A protocol file that cannot be written, or that is the pattern itself,
// refuses the run before any port is touched; the pattern stays as it was.
TEST_F(RunCommandTest, UnwritableProtocolRefusesTheRunBeforeAnyPort) {
    std::filesystem::create_directory(folder + "ordner");
    ASSERT_EQ(::mkfifo((folder + "rohr").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {folder + "ordner", "Fehler beim Erstellen der Protokoll-Datei: " + folder + "ordner\n"},
        {folder + "fehlt/p.prt", "Fehler beim Erstellen der Protokoll-Datei: " + folder + "fehlt/p.prt\n"},
        // a named pipe nobody reads and a device: refused at once, nothing waits
        {folder + "rohr", "Fehler beim Erstellen der Protokoll-Datei: " + folder + "rohr\n"},
        {"/dev/null", "Fehler beim Erstellen der Protokoll-Datei: /dev/null\n"},
        {folder + "m.txt",
         "Die Protokolldatei ist die Musterdatei selbst; das Muster bleibt unverändert: " + folder + "m.txt\n"},
        {folder + "ordner/../m.txt", "Die Protokolldatei ist die Musterdatei selbst; das Muster bleibt unverändert: " +
                                         folder + "ordner/../m.txt\n"},
    };
    for (const auto& c : cases) {
        err.str("");
        CommandLine cmd = Cmd(PatternCriterion::Steps, 2, kGameport);
        cmd.Protocol = c.path;
        EXPECT_EQ(Start(cmd), 2) << c.path;
        EXPECT_EQ(err.str(), c.message);
        EXPECT_TRUE(host.bus.log.empty()) << c.path;
        EXPECT_TRUE(host.bus.claims.empty()) << c.path;
        EXPECT_EQ(ReadFileBytes(folder + "m.txt"), kPattern) << c.path;
        EXPECT_TRUE(std::filesystem::is_directory(folder + "ordner"));
    }
}

// A disk that fills during the run: the line it does not take ends the run
// with the outputs at 0 and exit status 2, the lines before stay in the
// file. One that cannot take the header refuses the run before any port.
TEST_F(RunCommandTest, ProtocolWriteFailureEndsTheRunWithTwo) {
    const std::string path = folder + "p.prt";
    const std::string first = "10000000 0000\t10000000\r\n";
    const struct {
        size_t room;  // bytes the disk takes
        std::string file;
        std::string message;
        bool portsTouched;
    } cases[] = {
        {kProtocolHeader.size() + first.size(), kProtocolHeader + first,
         "Fehler beim Schreiben der Protokoll-Datei: " + path + "\n", true},
        {10, kProtocolHeader.substr(0, 10), "Fehler beim Erstellen der Protokoll-Datei: " + path + "\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        err.str("");
        host.bus.log.clear();
        CommandLine cmd = Cmd(PatternCriterion::Steps, 4, kGameport);
        cmd.Input = folder + cmd.Input;
        cmd.Protocol = path;
        PrepareRun();  // writes the settings: before the disk fills
        int status = 0;
        {
            FileSizeLimit full(c.room);
            status = RunPatternCommand(cmd, host, err, nullptr);
        }
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.str(), c.message);
        EXPECT_EQ(ReadFileBytes(path), c.file);
        if (c.portsTouched) {
            // row 0, row 1 (not in the file), then the outputs at 0
            EXPECT_EQ(LptWrites(), (Writes{{kLpt, 1},
                                           {kLpt + 2, 0x0B},
                                           {kLpt, 2},
                                           {kLpt + 2, 0x0B},
                                           {kLpt, 0},
                                           {kLpt + 2, 0},
                                           {kLpt, 0},
                                           {kLpt + 2, 0x0B}}));
        } else {
            EXPECT_TRUE(host.bus.log.empty());
        }
    }
}

// A link the user made to the protocol file is followed and stays a link.
TEST_F(RunCommandTest, ProtocolThroughALinkWritesTheFileItLeadsTo) {
    WriteFileBytes(folder + "ziel.prt", "alt");
    std::filesystem::create_symlink("ziel.prt", folder + "link.prt");
    CommandLine c = Cmd(PatternCriterion::Steps, 1, kGameport);
    c.Protocol = folder + "link.prt";
    EXPECT_EQ(Start(c), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "link.prt"));
    EXPECT_EQ(ReadFileBytes(folder + "ziel.prt"), kProtocolHeader + "10000000 0000\t10000000\r\n");
}
