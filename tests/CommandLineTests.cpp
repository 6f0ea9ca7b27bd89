// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

CommandLine Vcd(std::string in, std::string out, bool vectors = false) {
    CommandLine c;
    c.Action = CommandLine::Mode::Vcd;
    c.Input = std::move(in);
    c.Output = std::move(out);
    c.Vectors = vectors;
    return c;
}

CommandLine Check(std::string in, bool simulate, uint16_t lpt, uint16_t gameport, int period = 100) {
    CommandLine c;
    c.Action = CommandLine::Mode::Check;
    c.Input = std::move(in);
    c.Simulate = simulate;
    c.LptAddress = lpt;
    c.GameportAddress = gameport;
    c.PeriodMs = period;
    return c;
}

CommandLine PatternRun(std::string in, bool simulate, uint16_t lpt, uint16_t gameport,
                       std::optional<PatternCriterion> criterion = std::nullopt, int count = 0) {
    CommandLine c;
    c.Action = CommandLine::Mode::Run;
    c.Input = std::move(in);
    c.Simulate = simulate;
    c.LptAddress = lpt;
    c.GameportAddress = gameport;
    c.RunCriterion = criterion;
    c.RunCount = count;
    return c;
}

CommandLine Mode(CommandLine::Mode mode) {
    CommandLine c;
    c.Action = mode;
    return c;
}

}  // namespace

TEST(CommandLineTest, Accepted) {
    const struct {
        std::vector<std::string> args;
        CommandLine expected;
    } cases[] = {
        {{}, Mode(CommandLine::Mode::Window)},
        {{"-platform", "offscreen"}, Mode(CommandLine::Mode::Window)},  // Qt's own
        {{"--help"}, Mode(CommandLine::Mode::Help)},
        {{"-h"}, Mode(CommandLine::Mode::Help)},
        {{"--vcd", "in.prt", "out.vcd"}, Vcd("in.prt", "out.vcd")},
        {{"--vcd", "/a b/in.PRT", "x"}, Vcd("/a b/in.PRT", "x")},
        {{"--vcd", "in.prt", "out.vcd", "--vectors"}, Vcd("in.prt", "out.vcd", true)},
        {{"--vcd", "--vectors", "in.prt", "out.vcd"}, Vcd("in.prt", "out.vcd", true)},
        {{"-platform", "offscreen", "-style=fusion", "-reverse", "-qwindowtitle", "-x"},
         Mode(CommandLine::Mode::Window)},
        {{"--check", "in.prt", "--simulate"}, Check("in.prt", true, 0, 0)},
        {{"--check", "in.prt", "--lpt", "888", "--gameport", "513"}, Check("in.prt", false, 888, 513)},
        {{"--check", "in.prt", "--gameport", "0x201", "--lpt", "0X378"}, Check("in.prt", false, 0x378, 0x201)},
        {{"--check", "in.prt", "--period", "250", "--simulate"}, Check("in.prt", true, 0, 0, 250)},
        {{"--check", "in.prt", "--simulate", "--period=1"}, Check("in.prt", true, 0, 0, 1)},
        {{"--check", "in.prt", "--lpt=65535", "--gameport=1", "--period", "100000"},
         Check("in.prt", false, 65535, 1, 100000)},
        {{"--run", "m.txt", "--simulate"}, PatternRun("m.txt", true, 0, 0)},
        {{"--run", "m.txt", "--lpt", "888"}, PatternRun("m.txt", false, 888, 0)},
        {{"--run", "m.txt", "--lpt=0x378", "--gameport", "513", "--steps", "12"},
         PatternRun("m.txt", false, 888, 513, PatternCriterion::Steps, 12)},
        {{"--run", "m.txt", "--passes=2", "--simulate"}, PatternRun("m.txt", true, 0, 0, PatternCriterion::Passes, 2)},
        {{"--run", "m.txt", "--simulate", "--ms", "100000"},
         PatternRun("m.txt", true, 0, 0, PatternCriterion::Milliseconds, 100000)},
    };
    for (const auto& c : cases) {
        const CommandLineParse parsed = ParseCommandLine(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_TRUE(parsed.Ok) << joined << parsed.Error;
        EXPECT_EQ(parsed.ExitStatus, 0) << joined;
        EXPECT_EQ(parsed.Command, c.expected) << joined;
        EXPECT_EQ(parsed.Error, "") << joined;
    }
}

TEST(CommandLineTest, RefusedWithGermanMessageAndStatus2) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--foo"}, "Unbekannte Option \"--foo\"."},
        {{"datei.prt"}, "Unerwartetes Argument \"datei.prt\"."},
        {{"--help", "x"}, "Unerwartetes Argument \"x\"."},
        {{"--vcd"}, "--vcd erwartet eine Protokolldatei und eine VCD-Datei: quendrix --vcd EIN.prt AUS.vcd"},
        {{"--vcd", "in.prt"}, "--vcd erwartet eine Protokolldatei und eine VCD-Datei: quendrix --vcd EIN.prt AUS.vcd"},
        {{"--vcd", "in.prt", "--simulate"},
         "--vcd erwartet eine Protokolldatei und eine VCD-Datei: quendrix --vcd EIN.prt AUS.vcd"},
        {{"--vcd", "a", "b", "c"}, "Unerwartetes Argument \"c\"."},
        {{"--vcd", "a", "b", "--vectors", "--vectors"}, "Die Option \"--vectors\" ist doppelt angegeben."},
        {{"--vcd", "a", "b", "--simulate"}, "Unbekannte Option \"--simulate\"."},
        // one dash: not Qt's, so never handed to Qt (which would abort or open the window)
        {{"-vcd", "in.prt", "out.vcd"}, "Unbekannte Option \"-vcd\"."},
        {{"-check", "in.prt", "-simulate"}, "Unbekannte Option \"-check\"."},
        {{"-simulate"}, "Unbekannte Option \"-simulate\"."},
        {{"-platform", "offscreen", "-vcd"}, "Unbekannte Option \"-vcd\"."},
        {{"-platform", "offscreen", "--vcd"}, "Unbekannte Option \"--vcd\"."},
        {{"-platform", "offscreen", "datei.prt"}, "Unerwartetes Argument \"datei.prt\"."},
        {{"-platform"}, "Nach \"-platform\" fehlt der Wert."},
        {{"--check"}, "--check erwartet eine Protokolldatei."},
        {{"--check", "--simulate"}, "--check erwartet eine Protokolldatei."},
        {{"--check", "in.prt"}, "--check braucht --simulate oder --lpt und --gameport."},
        {{"--check", "in.prt", "--period", "50"}, "--check braucht --simulate oder --lpt und --gameport."},
        {{"--check", "in.prt", "--lpt", "888"}, "--lpt und --gameport müssen zusammen angegeben werden."},
        {{"--check", "in.prt", "--gameport", "513"}, "--lpt und --gameport müssen zusammen angegeben werden."},
        {{"--check", "in.prt", "--simulate", "--lpt", "888", "--gameport", "513"},
         "--simulate kann nicht zusammen mit --lpt oder --gameport angegeben werden."},
        {{"--check", "in.prt", "--simulate", "--simulate"}, "Die Option \"--simulate\" ist doppelt angegeben."},
        {{"--check", "in.prt", "--simulate=1"}, "Die Option \"--simulate\" hat keinen Wert."},
        {{"--check", "in.prt", "--simulate", "--period", "5", "--period", "6"},
         "Die Option \"--period\" ist doppelt angegeben."},
        {{"--check", "in.prt", "--lpt"}, "Nach \"--lpt\" fehlt die Adresse."},
        {{"--check", "in.prt", "--lpt", "--gameport", "513"}, "Nach \"--lpt\" fehlt die Adresse."},
        {{"--check", "in.prt", "--simulate", "--period"}, "Nach \"--period\" fehlt die Zeit in Millisekunden."},
        {{"--check", "in.prt", "--simulate", "--verbose"}, "Unbekannte Option \"--verbose\"."},
        {{"--check", "in.prt", "--simulate", "extra"}, "Unerwartetes Argument \"extra\"."},
        {{"--check", "in.prt", "--simulate", "--steps", "3"}, "Unbekannte Option \"--steps\"."},
        {{"--run"}, "--run erwartet eine Musterdatei."},
        {{"--run", "--simulate"}, "--run erwartet eine Musterdatei."},
        {{"--run", "m.txt"}, "--run braucht --simulate oder --lpt."},
        {{"--run", "m.txt", "--gameport", "513"}, "--run braucht --simulate oder --lpt."},
        {{"--run", "m.txt", "--simulate", "--gameport", "513"},
         "--simulate kann nicht zusammen mit --lpt oder --gameport angegeben werden."},
        {{"--run", "m.txt", "--simulate", "--period", "5"}, "Unbekannte Option \"--period\"."},
        {{"--run", "m.txt", "--simulate", "--steps", "3", "--passes", "2"},
         "Nur eine der Optionen \"--steps\", \"--passes\" und \"--ms\" ist möglich."},
        {{"--run", "m.txt", "--simulate", "--ms", "3", "--ms", "4"}, "Die Option \"--ms\" ist doppelt angegeben."},
        {{"--run", "m.txt", "--simulate", "--steps"}, "Nach \"--steps\" fehlt die Anzahl."},
        {{"--run", "m.txt", "--simulate", "--passes", "0"},
         "Ungültige Anzahl \"0\" für --passes: erwartet wird eine ganze Zahl von 1 bis 100000."},
        {{"--run", "m.txt", "--simulate", "--steps", "100001"},
         "Ungültige Anzahl \"100001\" für --steps: erwartet wird eine ganze Zahl von 1 bis 100000."},
        {{"--run", "m.txt", "n.txt", "--simulate"}, "Unerwartetes Argument \"n.txt\"."},
    };
    for (const auto& c : cases) {
        const CommandLineParse parsed = ParseCommandLine(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_FALSE(parsed.Ok) << joined;
        EXPECT_EQ(parsed.ExitStatus, kExitBadOption) << joined;
        EXPECT_EQ(parsed.Error, std::string(c.message) + "\nHilfe: quendrix --help\n") << joined;
    }
}

TEST(CommandLineTest, NumbersOutOfRange) {
    for (const char* address : {"0", "65536", "-1", "0x", "0x10000", "88a", "", " 888", "1e3", "0x-1"}) {
        const CommandLineParse parsed = ParseCommandLine({"--check", "in.prt", "--lpt", address, "--gameport", "513"});
        EXPECT_FALSE(parsed.Ok) << address;
        EXPECT_EQ(parsed.Error, std::string("Ungültige Adresse \"") + address +
                                    "\" für --lpt: erwartet wird eine Zahl von 1 bis 65535, dezimal oder "
                                    "hexadezimal mit 0x.\nHilfe: quendrix --help\n");
    }
    for (const char* period : {"0", "100001", "-5", "1.5", "abc", "99999999999"}) {
        const CommandLineParse parsed = ParseCommandLine({"--check", "in.prt", "--simulate", "--period", period});
        EXPECT_FALSE(parsed.Ok) << period;
        EXPECT_NE(parsed.Error.find("Ungültige Zeit \"" + std::string(period) + "\" für --period"), std::string::npos)
            << parsed.Error;
    }
}

TEST(CommandLineTest, ArgvAndHelp) {
    const char* argv[] = {"/usr/bin/quendrix", "--vcd", "a.prt", "b.vcd"};
    EXPECT_EQ(ParseCommandLine(4, argv).Command, Vcd("a.prt", "b.vcd"));
    EXPECT_EQ(ParseCommandLine(1, argv).Command.Action, CommandLine::Mode::Window);
    const std::string help = CommandLineHelp();
    for (const char* option :
         {"--vcd EIN.prt AUS.vcd", "--check EIN.prt", "--simulate", "--lpt ADRESSE", "--gameport ADRESSE",
          "--period MS", "--help", "Settings.dat", "--run MUSTER.txt", "--steps N", "--passes N", "--ms N"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(help.back(), '\n');
}

namespace {
CommandLine OnBoard(CommandLine c, std::string arduino, std::string gpio) {
    c.Simulate = false;
    c.Board = arduino.empty() ? ConnectionKind::GpioChip : ConnectionKind::Arduino;
    c.Device = arduino.empty() ? std::move(gpio) : std::move(arduino);
    return c;
}
}  // namespace

// A board or a chip instead of the PC ports: one connection at a time, and
// its name must be there.
TEST(CommandLineTest, ArduinoAndGpioChip) {
    const struct {
        std::vector<std::string> args;
        CommandLine expected;
    } accepted[] = {
        {{"--check", "in.prt", "--arduino", "/dev/ttyACM0"}, OnBoard(Check("in.prt", false, 0, 0), "/dev/ttyACM0", "")},
        {{"--check", "in.prt", "--period=5", "--gpio=pinctrl-rp1"},
         OnBoard(Check("in.prt", false, 0, 0, 5), "", "pinctrl-rp1")},
        {{"--run", "m.txt", "--gpio", "/dev/gpiochip0", "--steps", "4"},
         OnBoard(PatternRun("m.txt", false, 0, 0, PatternCriterion::Steps, 4), "", "/dev/gpiochip0")},
        {{"--run", "m.txt", "--arduino=/dev/pts/7"}, OnBoard(PatternRun("m.txt", false, 0, 0), "/dev/pts/7", "")},
    };
    for (const auto& c : accepted) {
        const CommandLineParse parsed = ParseCommandLine(c.args);
        EXPECT_TRUE(parsed.Ok) << c.args[2] << parsed.Error;
        EXPECT_EQ(parsed.Command, c.expected) << c.args[2];
    }
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"--run", "m.txt", "--arduino"}, "Nach \"--arduino\" fehlt das Gerät, z. B. /dev/ttyACM0."},
        {{"--run", "m.txt", "--arduino="}, "Nach \"--arduino\" fehlt das Gerät, z. B. /dev/ttyACM0."},
        {{"--check", "in.prt", "--gpio", "--period", "5"}, "Nach \"--gpio\" fehlt der Chip, z. B. gpiochip0."},
        {{"--check", "in.prt", "--gpio="}, "Nach \"--gpio\" fehlt der Chip, z. B. gpiochip0."},
        {{"--run", "m.txt", "--arduino", "/dev/ttyACM0", "--arduino", "/dev/ttyACM1"},
         "Die Option \"--arduino\" ist doppelt angegeben."},
        {{"--run", "m.txt", "--arduino", "/dev/ttyACM0", "--gpio", "gpiochip0"},
         "--arduino und --gpio können nicht zusammen angegeben werden."},
        {{"--check", "in.prt", "--simulate", "--gpio", "gpiochip0"},
         "--simulate kann nicht zusammen mit --gpio angegeben werden."},
        {{"--run", "m.txt", "--arduino", "/dev/ttyACM0", "--simulate"},
         "--simulate kann nicht zusammen mit --arduino angegeben werden."},
        {{"--run", "m.txt", "--arduino", "/dev/ttyACM0", "--gameport", "513"},
         "--arduino kann nicht zusammen mit --lpt oder --gameport angegeben werden."},
        {{"--check", "in.prt", "--lpt", "888", "--gameport", "513", "--gpio", "gpiochip0"},
         "--gpio kann nicht zusammen mit --lpt oder --gameport angegeben werden."},
        {{"--vcd", "a.prt", "b.vcd", "--arduino", "/dev/ttyACM0"}, "Unbekannte Option \"--arduino\"."},
    };
    for (const auto& c : refused) {
        const CommandLineParse parsed = ParseCommandLine(c.args);
        EXPECT_FALSE(parsed.Ok) << c.message;
        EXPECT_EQ(parsed.ExitStatus, kExitBadOption);
        EXPECT_EQ(parsed.Error, std::string(c.message) + "\nHilfe: quendrix --help\n");
    }
    const std::string help = CommandLineHelp();
    for (const char* option : {"--arduino GERÄT", "--gpio CHIP", "Connection.txt"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// --protocol of --run: once, with a file, and only where the inputs are
// measured; a recording of unmeasured zeros would fail the real circuit.
TEST(CommandLineTest, ProtocolOfARun) {
    const auto recorded = [](CommandLine c, std::string file) {
        c.Protocol = std::move(file);
        return c;
    };
    const struct {
        std::vector<std::string> args;
        CommandLine expected;
    } accepted[] = {
        {{"--run", "m.txt", "--simulate", "--protocol", "soll.prt"},
         recorded(PatternRun("m.txt", true, 0, 0), "soll.prt")},
        {{"--run", "m.txt", "--protocol=/a b/--x.prt", "--lpt", "888", "--gameport", "513", "--steps", "3"},
         recorded(PatternRun("m.txt", false, 888, 513, PatternCriterion::Steps, 3), "/a b/--x.prt")},
        {{"--run", "m.txt", "--protocol", "p", "--arduino", "/dev/ttyACM0"},
         recorded(OnBoard(PatternRun("m.txt", false, 0, 0), "/dev/ttyACM0", ""), "p")},
    };
    for (const auto& c : accepted) {
        const CommandLineParse parsed = ParseCommandLine(c.args);
        EXPECT_TRUE(parsed.Ok) << c.args[2] << parsed.Error;
        EXPECT_EQ(parsed.Command, c.expected) << c.args[2];
    }
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"--run", "m.txt", "--lpt", "888", "--protocol", "p.prt"},
         "--protocol braucht --gameport: ohne Gameport misst --run keine Eingänge."},
        {{"--run", "m.txt", "--simulate", "--protocol"}, "Nach \"--protocol\" fehlt die Protokolldatei."},
        {{"--run", "m.txt", "--simulate", "--protocol", "--steps", "3"},
         "Nach \"--protocol\" fehlt die Protokolldatei."},
        {{"--run", "m.txt", "--simulate", "--protocol="}, "Nach \"--protocol\" fehlt die Protokolldatei."},
        {{"--run", "m.txt", "--simulate", "--protocol", "a.prt", "--protocol=b.prt"},
         "Die Option \"--protocol\" ist doppelt angegeben."},
        {{"--check", "in.prt", "--simulate", "--protocol", "p.prt"}, "Unbekannte Option \"--protocol\"."},
    };
    for (const auto& c : refused) {
        const CommandLineParse parsed = ParseCommandLine(c.args);
        EXPECT_FALSE(parsed.Ok) << c.message;
        EXPECT_EQ(parsed.ExitStatus, kExitBadOption);
        EXPECT_EQ(parsed.Error, std::string(c.message) + "\nHilfe: quendrix --help\n");
    }
    EXPECT_NE(CommandLineHelp().find("--protocol DATEI"), std::string::npos);
}
