// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's --run and --check on a simulated circuit, as a script
// runs them: a recorded protocol repeats byte for byte, checks against the
// design that made it and finds a changed gate; a design that hangs or a
// program killed leaves no simulator and every line recorded so far.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/linux/ChildProcessLinux.h"
#include "settings/ConnectionFile.h"
#include "tests/ProtocolTestFixture.h"

namespace {
namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out;  // standard output and error
};

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The program's simulators started for this test (their environment names
// its folder); compiled lands on the folder of the last one's simulation.
int SimulatorsOf(const std::string& folder, std::string* compiled = nullptr) {
    int count = 0;
    DIR* proc = opendir("/proc");
    while (const dirent* e = proc ? readdir(proc) : nullptr) {
        const std::string cmdline = Read(std::string("/proc/") + e->d_name + "/cmdline");
        const size_t at = cmdline.find("/quendrix-sim-");
        if (cmdline.rfind("vvp", 0) == 0 && at != std::string::npos &&
            Read(std::string("/proc/") + e->d_name + "/environ").find(folder) != std::string::npos) {
            ++count;
            if (compiled) *compiled = fs::path(cmdline.substr(cmdline.rfind('\0', at) + 1)).parent_path().string();
        }
    }
    if (proc) closedir(proc);
    return count;
}

const char* kCounter = R"(module zaehler(input [3:0] a3, output [7:0] e1);
  reg [3:0] q = 4'd0;
  always @(posedge a3[0] or posedge a3[1])
    if (a3[1]) q <= 4'd0; else q <= q + 4'd1;
  assign e1 = {3'b000, q == 4'd0, q};
endmodule
)";

class SimulationCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quendrix-simcli-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        // no display; the folder marks the program's simulators as this test's
        setenv("QT_QPA_PLATFORM", "keine-anzeige", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QUENDRIX_TEST_FOLDER", folder.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string File(const std::string& name, const std::string& bytes) const {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    Ran Program(std::vector<std::string> args) const {
        Ran r;
        ChildStart start = StartLinuxChildProcess({QUENDRIX_PROGRAM, std::move(args), folder, false});
        if (!start.Process) {
            r.out = start.Reason;
            return r;
        }
        if (!start.Process->WaitForEnd(60000)) return r;
        r.out = start.Process->TakeOutput();
        const ChildEnd end = start.Process->End();
        r.status = end.Exited ? end.Status : -1;
        return r;
    }
    std::string folder;
};

// The clock pattern: reset, then A3.0 up and down.
const char* kClock = "1\t512\t10\r\n2\t0\t10\r\n1\t256\t10\r\n";
}  // namespace

TEST_F(SimulationCommand, RunRecordsTheDesignsProtocolTheSameEveryTimeAndCheckAgrees) {
    const std::string design = File("zähler mit $(Zeichen); & so.v", kCounter);
    File("takt.txt", kClock);
    const Ran first = Program({"--run", "takt.txt", "--circuit", design, "--steps", "35", "--protocol", "soll.prt"});
    ASSERT_EQ(first.status, 0) << first.out;
    const std::string recorded = Read(folder + "/soll.prt");
    // header, the reset, 17 rising edges and the falls between (the stop's
    // zeros are no row of the pattern); bits are written bit 0 first
    const auto e1 = [](int q) {
        std::string t;
        for (int b = 0; b < 4; ++b) t += char('0' + (q >> b & 1));
        return t + (q == 0 ? "1" : "0") + "000";
    };
    std::string expected =
        "Register A1/3\tRegister E1\r\n00000000 0100\t" + e1(0) + "\r\n00000000 0000\t" + e1(0) + "\r\n";
    for (int n = 1; n <= 17; ++n) {
        expected += "00000000 1000\t" + e1(n & 15) + "\r\n";
        if (n < 17) expected += "00000000 0000\t" + e1(n & 15) + "\r\n";
    }
    EXPECT_EQ(recorded, expected);

    const Ran second = Program({"--run", "takt.txt", "--circuit", design, "--steps", "35", "--protocol", "noch.prt"});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(Read(folder + "/noch.prt"), recorded);

    const Ran check = Program({"--check", "soll.prt", "--circuit", design, "--period", "1"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("35 von 35 Zeilen stimmen überein"), std::string::npos) << check.out;
    EXPECT_EQ(SimulatorsOf(folder), 0);
}

TEST_F(SimulationCommand, CheckFindsAChangedGate) {
    File("takt.txt", kClock);
    const std::string design = File("zaehler.v", kCounter);
    ASSERT_EQ(Program({"--run", "takt.txt", "--circuit", design, "--steps", "21", "--protocol", "soll.prt"}).status, 0);
    // the carry's gate now looks at one bit too few: wrong from the count of 8 on
    std::string changed = kCounter;
    changed.replace(changed.find("q == 4'd0"), 9, "q[2:0] == 3'd0");
    const Ran check = Program({"--check", "soll.prt", "--circuit", File("geaendert.v", changed), "--period", "1"});
    EXPECT_EQ(check.status, 1) << check.out;
    // the count of 8, clocked and held: two lines
    EXPECT_NE(check.out.find("19 von 21 Zeilen stimmen überein"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("E1.4"), std::string::npos) << check.out;
}

TEST_F(SimulationCommand, ADesignThatNeverAnswersEndsTheRunWithItsMessageAndKeepsTheLinesSoFar) {
    File("takt.txt", kClock);
    File("Connection.txt", "kind=simulated-circuit\nsimulation.reply-ms=300\n");
    // counts, then spins without delay once A3.0 has risen three times
    const std::string design = File("haengt.v", R"(module h(input [3:0] a3, output [7:0] e1);
  reg [3:0] q = 4'd0;
  reg x = 1'b0;
  always @(posedge a3[0]) q <= q + 4'd1;
  always @(q) if (q == 4'd3) forever x = ~x;
  assign e1 = {4'b0, q};
endmodule
)");
    const Ran r = Program({"--run", "takt.txt", "--circuit", design, "--protocol", "soll.prt"});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("haengt.v hat nach"), std::string::npos) << r.out;
    const std::string recorded = Read(folder + "/soll.prt");
    // the lines up to the count of 2, each whole; the answer to the third edge never came
    EXPECT_EQ(recorded, "Register A1/3\tRegister E1\r\n00000000 0100\t00000000\r\n00000000 0000\t00000000\r\n"
                        "00000000 1000\t10000000\r\n00000000 0000\t10000000\r\n00000000 1000\t01000000\r\n"
                        "00000000 0000\t01000000\r\n");
    EXPECT_EQ(SimulatorsOf(folder), 0);
}

TEST_F(SimulationCommand, AKilledProgramLeavesNoSimulatorRunning) {
    File("takt.txt", kClock);
    const std::string design = File("zaehler.v", kCounter);
    ChildStart start =
        StartLinuxChildProcess({QUENDRIX_PROGRAM, {"--run", "takt.txt", "--circuit", design}, folder, false});
    ASSERT_TRUE(start.Process) << start.Reason;
    for (int i = 0; i < 500 && SimulatorsOf(folder) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string compiled;
    ASSERT_EQ(SimulatorsOf(folder, &compiled), 1);
    kill(start.Process->ProcessId(), SIGKILL);  // no chance to clean up
    start.Process->WaitForEnd(5000);
    int left = 1;
    for (int i = 0; i < 500 && (left = SimulatorsOf(folder)) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(left, 0);
    // what a killed program cannot remove: its compiled simulation
    if (compiled.find("/quendrix-sim-") != std::string::npos) fs::remove_all(compiled);
}

TEST_F(SimulationCommand, BadCallsAndMissingToolsAreSaid) {
    File("takt.txt", kClock);
    Ran r = Program({"--run", "takt.txt", "--circuit"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("Nach \"--circuit\" fehlt die Entwurfsdatei"), std::string::npos) << r.out;
    r = Program({"--run", "takt.txt", "--circuit", "zaehler.v", "--simulate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("--simulate kann nicht zusammen mit --circuit angegeben werden."), std::string::npos) << r.out;
    r = Program({"--run", "takt.txt", "--circuit", File("leer.v", "")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("Die Entwurfsdatei leer.v ist leer"), std::string::npos) << r.out;
    r = Program({"--help"});
    EXPECT_NE(r.out.find("--circuit DATEI"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--protocol DATEI"), std::string::npos) << r.out;
}

namespace {
// The window's recording on the same design and pattern, then --run and --check.
class SimulationAgreement : public ProtocolTest {};
}  // namespace

TEST_F(SimulationAgreement, TheWindowRunAndCheckAgreeOnTheDesignsProtocol) {
    const std::string design = folder + "zaehler.v";
    WriteFileBytes(design, kCounter);
    ConnectionSetting setting;
    setting.Kind = ConnectionKind::SimulatedCircuit;
    setting.Simulation.File = design;
    ASSERT_TRUE(SaveConnectionFile(host, setting).Ok());
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 0);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("takt.txt", kClock);
    const std::string window = CreateProtocol("fenster");
    d.Click(IDC_PROTOCOL_WITH_PATTERN);
    d.Click(IDC_PROTOCOL_OWN_CYCLE);
    d.Click(IDC_PROTOCOL_RUN);
    host.AdvanceMs(125);  // a dozen rows of 10 ms
    d.Click(IDC_PROTOCOL_STOP);
    const std::string recorded = ReadFileBytes(window);
    const size_t lines = size_t(std::count(recorded.begin(), recorded.end(), '\n')) - 1;
    ASSERT_GE(lines, 10u) << recorded;
    dlg.reset();

    // --run of as many rows records the same bytes; --check finds them all
    setenv("QT_QPA_PLATFORM", "keine-anzeige", 1);
    WriteFileBytes(folder + "takt.txt", kClock);
    ChildStart run = StartLinuxChildProcess(
        {QUENDRIX_PROGRAM,
         {"--run", "takt.txt", "--circuit", design, "--steps", std::to_string(lines), "--protocol", "cli.prt"},
         folder,
         false});
    ASSERT_TRUE(run.Process) << run.Reason;
    ASSERT_TRUE(run.Process->WaitForEnd(60000));
    EXPECT_EQ(run.Process->End().Status, 0) << run.Process->TakeOutput();
    EXPECT_EQ(ReadFileBytes(folder + "cli.prt"), recorded);
    ChildStart check = StartLinuxChildProcess(
        {QUENDRIX_PROGRAM, {"--check", window, "--circuit", design, "--period", "1"}, folder, false});
    ASSERT_TRUE(check.Process) << check.Reason;
    ASSERT_TRUE(check.Process->WaitForEnd(60000));
    const std::string said = check.Process->TakeOutput();
    EXPECT_EQ(check.Process->End().Status, 0) << said;
    EXPECT_NE(said.find(std::to_string(lines) + " von " + std::to_string(lines) + " Zeilen stimmen überein"),
              std::string::npos)
        << said;
}
