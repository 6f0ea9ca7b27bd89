// SPDX-License-Identifier: GPL-3.0-or-later
// --run and --check on a board or chip: what is refused before anything is
// driven. The runs on a real chip or a simulated board are tested with them.
#include <sstream>

#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "app/RunCommand.h"
#include "tests/CommandTestFixture.h"

namespace {
class CommandConnectionTest : public CommandTest {
protected:
    CommandConnectionTest() {
        WriteFileBytes(folder + "m.txt", "1\t1\t50\r\n0\t2\t50\r\n");
        WriteFileBytes(folder + "c.prt", "");
    }
    // The command as parsed from the arguments after the file.
    CommandLine Parsed(std::vector<std::string> args) {
        const CommandLineParse p = ParseCommandLine(args);
        EXPECT_TRUE(p.Ok) << p.Error;
        CommandLine c = p.Command;
        c.Input = folder + c.Input;
        return c;
    }
    int Run(std::vector<std::string> args) {
        PrepareRun();
        return RunPatternCommand(Parsed(std::move(args)), host, err);
    }
};

// A chip that is not there: its reason on standard error, status 2, and no
// port of the PC touched.
TEST_F(CommandConnectionTest, AChipThatIsNotThereIsRefused) {
    EXPECT_EQ(Run({"--run", "m.txt", "--gpio", "gpiochip99", "--steps", "3"}), 2);
    EXPECT_NE(err.str().find("gpiochip99"), std::string::npos) << err.str();
    EXPECT_TRUE(host.bus.log.empty());
}

// The wiring of a board comes from Connection.txt: when it cannot be read,
// no pin is driven on a guess.
TEST_F(CommandConnectionTest, ABadConnectionFileRefusesABoardAndNamesTheLine) {
    WriteFileBytes(folder + "Connection.txt", "kind=arduino\narduino.A1.0=X2\n");
    for (const char* option : {"--arduino", "--gpio"}) {
        err.str("");
        EXPECT_EQ(Run({"--run", "m.txt", option, "x"}), 2) << option;
        EXPECT_EQ(err.str(), "Die Datei mit dem Anschluss ist fehlerhaft:\n" + folder +
                                 "Connection.txt\n\nZeile 2: Ungültiger Pin \"X2\" für arduino.A1.0 (erwartet: 0 bis "
                                 "127, D0 bis D127 oder A0 bis A15).\n");
    }
    // the PC ports need no wiring
    err.str("");
    EXPECT_EQ(Run({"--run", "m.txt", "--simulate", "--steps", "1"}), 0);
    EXPECT_EQ(err.str(), "");
}

TEST_F(CommandConnectionTest, TheCheckRefusesAChipThatIsNotThereWithStatus2) {
    WriteFileBytes(folder + "c.prt", ReadFileBytes(QUENDRIX_SOURCE_DIR "/tests/data/check.prt"));
    PrepareRun();
    std::ostringstream out;
    EXPECT_EQ(RunCheckCommand(Parsed({"--check", "c.prt", "--gpio", "/dev/gpiochip99"}), host, out, err), 2);
    EXPECT_NE(err.str().find("gpiochip99"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(host.bus.log.empty());
}
}  // namespace
