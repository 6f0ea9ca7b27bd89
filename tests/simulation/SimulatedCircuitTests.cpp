// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated circuit against the real Icarus Verilog: designs that answer
// as circuits do (gates, a counter, a latch, a delay, an oscillator), the
// time rules, and every bad design or end of the simulator with its message.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/testing/TestHost.h"
#include "ports/SimulatedCircuit.h"

namespace {
namespace fs = std::filesystem;

class SimulatedCircuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quendrix-simtest-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::string Design(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Opens both sides of a circuit on the design; the reason when refused.
    std::string Open(SimulatedCircuit& c) {
        CircuitResult r = c.Open(CircuitSide::Outputs);
        if (r.Ok()) r = c.Open(CircuitSide::Inputs);
        return r.Ok() ? "ok" : r.Text;
    }

    // One cycle as the I/O cycle makes it: write, pause, measure.
    CircuitResult Cycle(SimulatedCircuit& c, uint8_t a1, uint8_t a3, uint8_t& e1, unsigned pauseMs = 1) {
        c.WriteOutputs(a1, a3);
        host.SleepMs(pauseMs);
        return c.MeasureInputs(e1);
    }

    int E1(SimulatedCircuit& c, uint8_t a1, uint8_t a3 = 0, unsigned pauseMs = 1) {
        uint8_t e1 = 0xAA;
        const CircuitResult r = Cycle(c, a1, a3, e1, pauseMs);
        EXPECT_TRUE(r.Ok()) << r.Text;
        return r.Ok() ? e1 : -1;
    }

    SimulationSetting Setting(const std::string& path) {
        SimulationSetting s;
        s.File = path;
        return s;
    }

    TestHost host;
    std::string folder;
};

bool Gone(int pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

const char* kHalfAdder = R"(module halfadder(input [7:0] a1, input [3:0] a3, output [7:0] e1);
  assign e1[0] = a1[0] ^ a1[1];
  assign e1[1] = a1[0] & a1[1];
  assign e1[7:2] = 6'b0;
endmodule
)";

const char* kCounter = R"(// a 4-bit counter: A3.0 clocks, A3.1 resets
module zaehler(input [3:0] a3, output [7:0] e1);
  reg [3:0] q = 4'd0;
  always @(posedge a3[0] or posedge a3[1])
    if (a3[1]) q <= 4'd0; else q <= q + 4'd1;
  assign e1 = {4'b0, q};
endmodule
)";
}  // namespace

TEST_F(SimulatedCircuitTest, AHalfAdderAnswersEveryInput) {
    SimulatedCircuit c(host, Setting(Design("halbaddierer.v", kHalfAdder)));
    ASSERT_EQ(Open(c), "ok");
    for (int a = 0; a < 4; ++a) {
        const int sum = (a & 1) ^ (a >> 1), carry = (a & 1) & (a >> 1);
        EXPECT_EQ(E1(c, uint8_t(a | 0xF0)), sum | carry << 1) << "A1=" << a;
    }
}

TEST_F(SimulatedCircuitTest, ACounterCountsTheRisingEdgesOfA3_0AndA3_1ResetsIt) {
    SimulatedCircuit c(host, Setting(Design("zaehler.v", kCounter)));
    ASSERT_EQ(Open(c), "ok");
    EXPECT_EQ(E1(c, 0, 0), 0);
    for (int n = 1; n <= 17; ++n) {
        EXPECT_EQ(E1(c, 0, 1), n & 0xF) << "edge " << n;  // seen after the pause of this very write
        EXPECT_EQ(E1(c, 0, 0), n & 0xF);
    }
    EXPECT_EQ(E1(c, 0, 2), 0);
    EXPECT_EQ(E1(c, 0, 3), 0);  // a clock while reset holds counts nothing
    EXPECT_EQ(E1(c, 0, 0), 0);
    EXPECT_EQ(E1(c, 0, 1), 1);
}

TEST_F(SimulatedCircuitTest, AnRsLatchOfGatesHoldsItsState) {
    // single-bit ports; the E1 bits the design lacks read 0
    SimulatedCircuit c(host,
                       Setting(Design("rs latch.v", R"(module rs(input a1_0, input a1_1, output e1_0, output e1_1);
  wire q, qn;
  assign #1 q = ~(a1_1 | qn);
  assign #1 qn = ~(a1_0 | q);
  assign e1_0 = q;
  assign e1_1 = qn;
endmodule
)")));
    ASSERT_EQ(Open(c), "ok");
    EXPECT_EQ(E1(c, 1), 0b01);  // set
    EXPECT_EQ(E1(c, 0), 0b01);  // hold
    EXPECT_EQ(E1(c, 2), 0b10);  // reset
    EXPECT_EQ(E1(c, 0), 0b10);  // hold
    EXPECT_EQ(E1(c, 1), 0b01);
}

TEST_F(SimulatedCircuitTest, ADelayLongerThanThePauseShowsTheOldValueFirstThenTheNew) {
    // 3 ms from A1 to E1; the pause is 1 ms, the time between cycles the clock's
    SimulatedCircuit c(host, Setting(Design("langsam.v", R"(`timescale 1ms/1us
module slow(input [7:0] a1, output [7:0] e1);
  assign #3 e1 = a1;
endmodule
)")));
    ASSERT_EQ(Open(c), "ok");
    EXPECT_EQ(E1(c, 0), 0);
    EXPECT_EQ(E1(c, 0x5A), 0);  // 1 ms after the write: still the old value
    EXPECT_EQ(E1(c, 0x5A), 0);  // 2 ms after it: not yet
    host.AdvanceMs(5);
    EXPECT_EQ(E1(c, 0x5A), 0x5A);
}

TEST_F(SimulatedCircuitTest, AnOscillatorRunsOnTheSimulatedTime) {
    // period 1.3 ms; measured every millisecond of nominal time
    const std::string design = Design("takt.v", R"(module osc(output [7:0] e1);
  reg t = 1'b0;
  always #650000 t = ~t;
  assign e1 = {7'b0, t};
endmodule
)");
    const auto run = [&] {
        SimulatedCircuit c(host, Setting(design));
        EXPECT_EQ(Open(c), "ok");
        std::string seen;
        for (int i = 0; i < 8; ++i) {
            c.NominalTime(0, 1);
            seen += char('0' + E1(c, 0, 0, 0));
        }
        return seen;
    };
    // t = 1, 2, ... 8 ms: t/0.65 = 1, 3, 4, 6, 7, 9, 10, 12 half periods
    EXPECT_EQ(run(), "11001100");
    EXPECT_EQ(run(), "11001100");  // the same again: nominal time repeats
}

TEST_F(SimulatedCircuitTest, TheTimeBetweenCyclesIsTheClocksCappedAndTheCutSaidOnce) {
    // a counter of milliseconds: how much simulated time passed
    SimulatedCircuit c(host, [&] {
        SimulationSetting s = Setting(Design("uhr.v", R"(module ms(output [7:0] e1);
  reg [7:0] n = 8'd0;
  always #1000000 n = n + 8'd1;
  assign e1 = n;
endmodule
)"));
        s.LongestGapMs = 50;
        return s;
    }());
    ASSERT_EQ(Open(c), "ok");
    uint8_t e1 = 0;
    ASSERT_TRUE(Cycle(c, 0, 0, e1, 0).Ok());
    EXPECT_EQ(e1, 0);
    host.AdvanceMs(20);
    CircuitResult r = Cycle(c, 0, 0, e1, 2);
    EXPECT_EQ(r.Text, "");
    EXPECT_EQ(e1, 22);      // the 20 ms between the cycles and the 2 ms pause
    host.AdvanceMs(60000);  // a minute idle: 50 ms are simulated
    r = Cycle(c, 0, 0, e1, 1);
    EXPECT_EQ(e1, 73);
    EXPECT_NE(r.Text.find("nur 50 ms"), std::string::npos) << r.Text;
    host.AdvanceMs(60000);
    r = Cycle(c, 0, 0, e1, 1);
    EXPECT_EQ(e1, 124);
    EXPECT_EQ(r.Text, "");  // said once
}

TEST_F(SimulatedCircuitTest, UndefinedBitsReadZeroAndAreNamedOncePerConnection) {
    const std::string design = Design("ohne_anfang.v", R"(module ff(input [3:0] a3, output [7:0] e1);
  reg q;          // no initial value: x until the first clock
  reg r = 1'b0;
  always @(posedge a3[0]) q <= ~a3[1];
  assign e1 = {5'b0, 1'bz, r, q};
endmodule
)");
    for (int connection = 0; connection < 2; ++connection) {
        SimulatedCircuit c(host, Setting(design));
        ASSERT_EQ(Open(c), "ok");
        uint8_t e1 = 0xFF;
        CircuitResult r = Cycle(c, 0, 0, e1);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(e1, 0);
        EXPECT_NE(r.Text.find("E1.0, E1.2"), std::string::npos) << r.Text;
        EXPECT_NE(r.Text.find("Flipflop ohne Anfangswert"), std::string::npos) << r.Text;
        r = Cycle(c, 0, 0, e1);
        EXPECT_EQ(r.Text, "");   // named once
        r = Cycle(c, 0, 1, e1);  // clocked: q is 1 now
        EXPECT_EQ(e1, 1);
        EXPECT_EQ(r.Text, "");
    }
}

TEST_F(SimulatedCircuitTest, AZeroDelayLoopTimesOutAndTheSimulatorIsEnded) {
    SimulatedCircuit c(host, [&] {
        SimulationSetting s = Setting(Design("schleife.v", R"(module loop(input [7:0] a1, output [7:0] e1);
  reg x = 1'b0;
  always @(a1) forever x = ~x;
  assign e1 = {7'b0, x};
endmodule
)"));
        s.ReplyTimeoutMs = 300;
        return s;
    }());
    ASSERT_EQ(Open(c), "ok");
    const int pid = c.ProcessId();
    uint8_t e1 = 0x42;
    const CircuitResult r = Cycle(c, 1, 0, e1);
    EXPECT_EQ(r.Status, CircuitStatus::Failed);
    EXPECT_NE(r.Text.find("schleife.v hat nach 300 ms nicht geantwortet"), std::string::npos) << r.Text;
    EXPECT_EQ(e1, 0x42);
    EXPECT_TRUE(Gone(pid));
    EXPECT_TRUE(Cycle(c, 1, 0, e1).Ok());  // closed now: nothing measured until opened again
    EXPECT_EQ(Open(c), "ok");              // a new connection starts a new simulator
    EXPECT_NE(c.ProcessId(), pid);
}

TEST_F(SimulatedCircuitTest, TheDesignsOwnEndAndAKillFromOutsideFailTheMeasurementWithTheirText) {
    SimulatedCircuit finishing(host, Setting(Design("ende.v", R"(module f(input [7:0] a1, output [7:0] e1);
  assign e1 = a1;
  always @(a1) if (a1 == 8'd3) begin $display("Schluss bei %d", a1); $finish; end
endmodule
)")));
    ASSERT_EQ(Open(finishing), "ok");
    EXPECT_EQ(E1(finishing, 2), 2);
    uint8_t e1 = 0;
    CircuitResult r = Cycle(finishing, 3, 0, e1);
    EXPECT_EQ(r.Status, CircuitStatus::Failed);
    EXPECT_NE(r.Text.find("ende.v hat sich selbst beendet ($finish"), std::string::npos) << r.Text;
    EXPECT_NE(r.Text.find("Schluss bei   3"), std::string::npos) << r.Text;  // what it printed

    SimulatedCircuit killed(host, Setting(Design("halb.v", kHalfAdder)));
    ASSERT_EQ(Open(killed), "ok");
    EXPECT_EQ(E1(killed, 1), 1);
    const int pid = killed.ProcessId();
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    r = Cycle(killed, 3, 0, e1);
    EXPECT_EQ(r.Status, CircuitStatus::Failed);
    EXPECT_NE(r.Text.find("von außen beendet (Signal 9)"), std::string::npos) << r.Text;
}

TEST_F(SimulatedCircuitTest, ReleaseAndGoingAwayLeaveNoSimulatorRunning) {
    const std::string design = Design("halb.v", kHalfAdder);
    int pid = 0;
    {
        SimulatedCircuit c(host, Setting(design));
        ASSERT_EQ(Open(c), "ok");
        pid = c.ProcessId();
        ASSERT_FALSE(Gone(pid));
        c.Release();
        EXPECT_TRUE(Gone(pid));
        ASSERT_EQ(Open(c), "ok");  // released: a new connection compiles and starts again
        pid = c.ProcessId();
    }
    EXPECT_TRUE(Gone(pid));
}

TEST_F(SimulatedCircuitTest, ADesignIsCompiledOncePerConnection) {
    const std::string design = Design("halb.v", kHalfAdder);
    SimulatedCircuit c(host, Setting(design));
    ASSERT_EQ(Open(c), "ok");
    EXPECT_EQ(E1(c, 3), 2);
    Design("halb.v", "module kaputt(\n");  // changed while it runs
    EXPECT_EQ(E1(c, 1), 1);
    fs::remove(design);  // and gone
    EXPECT_EQ(E1(c, 3), 2);
    SimulatedCircuit next(host, Setting(design));
    EXPECT_EQ(Open(next), "Die Entwurfsdatei „" + design + "“ ist nicht zu finden.");
}

TEST_F(SimulatedCircuitTest, ATestBenchInTheFileDoesNotRunAndADesignInsideItIsFound) {
    SimulatedCircuit c(host, Setting(Design("mit_bank.v", std::string(kHalfAdder) + R"(module bench;
  reg [7:0] a; wire [7:0] e;
  halfadder dut(.a1(a), .a3(4'd0), .e1(e));
  initial begin a = 3; #1 $display("bank %b", e); $finish; end
endmodule
)")));
    ASSERT_EQ(Open(c), "ok");
    EXPECT_EQ(E1(c, 3), 2);
    EXPECT_EQ(E1(c, 1), 1);
    EXPECT_EQ(c.TakeOutput().find("bank"), std::string::npos);
}

TEST_F(SimulatedCircuitTest, EveryBadDesignIsRefusedWithOneGermanMessage) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // the message begins so
    } cases[] = {
        {"fehlt.v", "module m(input [7:0] a1, output [7:0] e1)\n  assign e1 = a1\nendmodule\n",
         "Fehler in fehlt.v, Zeile 2: syntax error"},
        {"leer.v", "", "Die Entwurfsdatei leer.v ist leer"},
        {"ohne.v", "module m(input [7:0] a1, output [7:0] e2);\n  assign e2 = a1;\nendmodule\n",
         "In ohne.v hat kein Modul einen Ausgang e1 (output [7:0] e1, oder einzeln e1_0 ... e1_7). Module "
         "darin:\n  m (a1, e2)"},
        {"breit.v", "module m(input [7:0] a1, output [3:0] e1);\n  assign e1 = a1[3:0];\nendmodule\n",
         "Der Anschluss e1 des Moduls m ist 4 Bit breit; er muss 8 Bit ([7:0]) breit sein."},
        {"a3.v", "module m(input [7:0] a3, output [7:0] e1);\n  assign e1 = a3;\nendmodule\n",
         "Der Anschluss a3 des Moduls m ist 8 Bit breit; er muss 4 Bit ([3:0]) breit sein."},
        {"takt.v", "module m(input clk, output [7:0] e1);\n  assign e1 = {7'b0, clk};\nendmodule\n",
         "Der Anschluss „clk“ des Moduls m gehört nicht zur Schaltung."},
        {"richtung.v", "module m(output [7:0] a1, output [7:0] e1);\n  assign e1 = 0;\n  assign a1 = 0;\nendmodule\n",
         "Der Anschluss a1 des Moduls m muss ein Eingang (input) sein."},
        {"beides.v", "module m(input [7:0] a1, input a1_0, output [7:0] e1);\n  assign e1 = a1;\nendmodule\n",
         "Das Modul m hat a1 und a1_0 zugleich"},
        {"zwei.v",
         "module m(output [7:0] e1);\n  assign e1 = 0;\nendmodule\nmodule n(output [7:0] e1);\n  assign e1 = "
         "1;\nendmodule\n",
         "In zwei.v haben mehrere Module einen Ausgang e1: m, n."},
        {"muster.txt", "0\t1\t10\n", "Die Datei muster.txt ist keine Entwurfsdatei"},
    };
    for (const Case& k : cases) {
        SimulatedCircuit c(host, Setting(Design(k.name, k.text)));
        const CircuitResult opened = c.Open(CircuitSide::Outputs);
        const std::string reason = opened.Text;
        EXPECT_FALSE(opened.Ok()) << k.name;
        EXPECT_EQ(reason.substr(0, k.message.size()), k.message) << k.name << ": " << reason;
        EXPECT_EQ(c.ProcessId(), 0);
        // "Verbindung testen" says the same
        std::string text;
        EXPECT_FALSE(c.Test(text));
        EXPECT_EQ(text, reason);
    }
}

TEST_F(SimulatedCircuitTest, AHugeFileAFolderAndNoFileAreRefusedBeforeTheCompilerRuns) {
    const std::string huge = Design("gross.v", "");
    fs::resize_file(huge, 100u << 20);  // 100 MB of nothing, without using the disk
    fs::create_directory(folder + "/ordner.v");
    const struct {
        std::string file, message;
    } cases[] = {
        {huge, "Die Entwurfsdatei gross.v ist mit 100 MB zu groß für die simulierte Schaltung (höchstens 16 MB)."},
        {folder + "/ordner.v", "„" + folder + "/ordner.v“ ist keine gewöhnliche Datei und kann kein Entwurf sein."},
        {"", "Für die simulierte Schaltung ist keine Entwurfsdatei gewählt."},
    };
    for (const auto& k : cases) {
        SimulatedCircuit c(host, Setting(k.file));
        const CircuitResult opened = c.Open(CircuitSide::Inputs);
        const std::string reason = opened.Text;
        EXPECT_FALSE(opened.Ok());
        EXPECT_EQ(reason.substr(0, k.message.size()), k.message) << reason;
    }
}

TEST_F(SimulatedCircuitTest, WithoutIcarusVerilogTheMessageSaysHowToInstallIt) {
    const std::string design = Design("halb.v", kHalfAdder);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder.c_str(), 1);
    SimulatedCircuit c(host, Setting(design));
    const CircuitResult opened = c.Open(CircuitSide::Outputs);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(opened.Ok());
    EXPECT_EQ(opened.Text,
              "Icarus Verilog ist nicht installiert: das Programm „iverilog“ fehlt. Die simulierte Schaltung braucht "
              "es; installieren mit\n  sudo apt install iverilog");
}

TEST_F(SimulatedCircuitTest, TestingTheConnectionDescribesTheModuleItsPortsAndWarnings) {
    SimulatedCircuit c(host, Setting(Design("zaehler.v", kCounter)));
    std::string text;
    ASSERT_TRUE(c.Test(text)) << text;
    EXPECT_NE(text.find("Modul: zaehler\nEingänge: a3 [3:0]\nAusgänge: e1 [7:0]"), std::string::npos) << text;
    EXPECT_EQ(c.ProcessId(), 0);  // testing starts no simulation

    SimulatedCircuit warned(host, Setting(Design("warnung.v", R"(module sub(input [3:0] x, output [3:0] y);
  assign y = x;
endmodule
module w(input [7:0] a1, output [7:0] e1);
  sub s(.x(a1), .y(e1[3:0]));
  assign e1[7:4] = 0;
endmodule
)")));
    ASSERT_TRUE(warned.Test(text)) << text;
    EXPECT_EQ(text, "Übersetzt: " + folder +
                        "/warnung.v\nModul: w\nEingänge: a1 [7:0]\nAusgänge: e1 [7:0]\n\nWarnungen:\nWarnung in "
                        "warnung.v, Zeile 5: Port 1 (x) of sub expects 4 bits, got 8. Pruning 4 high bits of the "
                        "expression.");
}

TEST_F(SimulatedCircuitTest, TheSimulatorsVcdHoldsTheDesignsNetsWhenAsked) {
    const std::string design = Design("zaehler.v", kCounter);
    SimulationSetting s = Setting(design);
    s.WriteVcd = true;
    {
        SimulatedCircuit c(host, s);
        EXPECT_EQ(c.VcdPath(), folder + "/zaehler.vcd");
        ASSERT_EQ(Open(c), "ok");
        for (int i = 0; i < 3; ++i) {
            E1(c, 0, 1);
            E1(c, 0, 0);
        }
        c.Release();
    }
    std::ifstream in(folder + "/zaehler.vcd");
    const std::string vcd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(vcd.find("$scope module dut $end"), std::string::npos) << vcd.substr(0, 400);
    EXPECT_NE(vcd.find(" q [3:0] $end"), std::string::npos);
    EXPECT_NE(vcd.find("b11 "), std::string::npos);  // the count reached 3

    // off by default
    fs::remove(folder + "/zaehler.vcd");
    SimulatedCircuit quiet(host, Setting(design));
    ASSERT_EQ(Open(quiet), "ok");
    E1(quiet, 0, 1);
    quiet.Release();
    EXPECT_FALSE(fs::exists(folder + "/zaehler.vcd"));
}

namespace {
const char* kVhdlCounter = R"(library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

-- a 4-bit counter: A3.0 clocks, A3.1 resets
entity Zaehler is
  port (a3 : in std_logic_vector(3 downto 0);
        e1 : out std_logic_vector(7 downto 0));
end entity;

architecture rtl of zaehler is
  signal q : unsigned(3 downto 0) := (others => '0');
begin
  process (a3(0), a3(1)) begin
    if a3(1) = '1' then q <= (others => '0');
    elsif rising_edge(a3(0)) then q <= q + 1;
    end if;
  end process;
  e1 <= "0000" & std_logic_vector(q);
end architecture;
)";
}  // namespace

TEST_F(SimulatedCircuitTest, AVhdlCounterCountsAndResetsAsTheVerilogOneDoes) {
    SimulatedCircuit c(host, Setting(Design("zaehler.vhd", kVhdlCounter)));
    ASSERT_EQ(Open(c), "ok");
    EXPECT_EQ(E1(c, 0, 0), 0);
    for (int n = 1; n <= 17; ++n) {
        EXPECT_EQ(E1(c, 0, 1), n & 0xF) << "edge " << n;
        EXPECT_EQ(E1(c, 0, 0), n & 0xF);
    }
    EXPECT_EQ(E1(c, 0, 2), 0);
    EXPECT_EQ(E1(c, 0, 3), 0);
    EXPECT_EQ(E1(c, 0, 0), 0);
    EXPECT_EQ(E1(c, 0, 1), 1);
    std::string text;
    ASSERT_TRUE(c.Test(text)) << text;
    EXPECT_NE(text.find("Modul: zaehler\nEingänge: a3 [3:0]\nAusgänge: e1 [7:0]"), std::string::npos) << text;
}

TEST_F(SimulatedCircuitTest, AVhdlHalfAdderOfSingleBitsWithAnUndefinedOutput) {
    // ascending ranges and single bits; an output never driven is U, read 0 and named
    SimulatedCircuit c(host, Setting(Design("halb.vhdl", R"(library ieee;
use ieee.std_logic_1164.all;
entity ha is
  port (a1_0, a1_1 : in std_logic;
        e1_0 : out std_logic;
        e1_1 : out std_ulogic;
        e1_2 : out std_logic);
end ha;
architecture gates of ha is
begin
  e1_0 <= a1_0 xor a1_1;
  e1_1 <= a1_0 and a1_1;
end gates;
)")));
    ASSERT_EQ(Open(c), "ok");
    uint8_t e1 = 0xFF;
    const CircuitResult r = Cycle(c, 3, 0, e1);
    ASSERT_TRUE(r.Ok()) << r.Text;
    EXPECT_EQ(e1, 2);
    EXPECT_NE(r.Text.find("Der Ausgang E1.2 der Schaltung halb.vhdl war unbestimmt"), std::string::npos) << r.Text;
    EXPECT_EQ(E1(c, 1), 1);
    EXPECT_EQ(E1(c, 2), 1);
    EXPECT_EQ(E1(c, 0), 0);
}

TEST_F(SimulatedCircuitTest, BadVhdlIsRefusedWithLineAndColumn) {
    const struct {
        const char* name;
        std::string text, message;
    } cases[] = {
        {"fehlt.vhd",
         "library ieee;\nuse ieee.std_logic_1164.all;\nentity m is\n  port (e1 : out std_logic_vector(7 downto "
         "0))\nend;\n"
         "architecture a of m is begin e1 <= (others => '0'); end;\n",
         "Fehler in fehlt.vhd, Zeile 4, Spalte 47: missing \";\" at end of port clause"},
        {"bits.vhd",
         "entity m is\n  port (a1 : in bit_vector(7 downto 0); e1 : out bit_vector(7 downto 0));\nend;\n"
         "architecture a of m is begin e1 <= a1; end;\n",
         "Der Anschluss a1 der Entity m hat den Typ „bit_vector“"},
        {"breit.vhd",
         "library ieee;\nuse ieee.std_logic_1164.all;\nentity m is\n  port (e1 : out std_logic_vector(3 downto "
         "0));\nend;\narchitecture a of m is begin e1 <= (others => '0'); end;\n",
         "Der Anschluss e1 des Moduls m ist 4 Bit breit"},
        {"ohne.vhd",
         "library ieee;\nuse ieee.std_logic_1164.all;\nentity m is\n  port (x : out std_logic);\nend;\n"
         "architecture a of m is begin x <= '0'; end;\n",
         "In ohne.vhd hat kein Modul einen Ausgang e1"},
    };
    for (const auto& k : cases) {
        SimulatedCircuit c(host, Setting(Design(k.name, k.text)));
        const CircuitResult opened = c.Open(CircuitSide::Outputs);
        const std::string reason = opened.Text;
        EXPECT_FALSE(opened.Ok());
        EXPECT_EQ(reason.substr(0, k.message.size()), k.message) << k.name << ": " << reason;
    }
}

TEST_F(SimulatedCircuitTest, WithoutGhdlTheMessageSaysHowToInstallIt) {
    const std::string design = Design("zaehler.vhd", kVhdlCounter);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder.c_str(), 1);
    SimulatedCircuit c(host, Setting(design));
    const CircuitResult opened = c.Open(CircuitSide::Outputs);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(opened.Ok());
    EXPECT_EQ(opened.Text,
              "GHDL ist nicht installiert: das Programm „ghdl“ fehlt. Die simulierte Schaltung braucht es; "
              "installieren mit\n  sudo apt install ghdl");
}

TEST_F(SimulatedCircuitTest, TruthTablesAndTermsRunAsTheirVerilogDoes) {
    SimulatedCircuit table(host, Setting(Design("halbaddierer.wt", R"(# Halbaddierer
A1.0 A1.1 | E1.0 E1.1
0 0 | 0 0
0 1 | 1 0
1 0 | 1 0
1 1 | 0 1
)")));
    ASSERT_EQ(Open(table), "ok");
    for (int a = 0; a < 4; ++a) EXPECT_EQ(E1(table, uint8_t(a)), ((a & 1) ^ (a >> 1)) | ((a & 1) & (a >> 1)) << 1);
    std::string text;
    ASSERT_TRUE(table.Test(text)) << text;
    EXPECT_NE(text.find("Modul: quendrix_design\nEingänge: a1_0, a1_1"), std::string::npos) << text;

    SimulatedCircuit latch(host, Setting(Design("rs.term", R"(# A1.0 setzt, A1.1 setzt zurück
E1.0 = !(A1.1 | E1.1)
E1.1 = NICHT (A1.0 ODER E1.0)
)")));
    ASSERT_EQ(Open(latch), "ok");
    EXPECT_EQ(E1(latch, 1), 0b01);
    EXPECT_EQ(E1(latch, 0), 0b01);
    EXPECT_EQ(E1(latch, 2), 0b10);
    EXPECT_EQ(E1(latch, 0), 0b10);

    // the front end's message, with the file's line and column
    SimulatedCircuit bad(host, Setting(Design("kaputt.term", "E1.0 = A1.0 &\n")));
    const CircuitResult opened = bad.Open(CircuitSide::Outputs);
    EXPECT_FALSE(opened.Ok());
    EXPECT_EQ(opened.Text.rfind("Fehler in kaputt.term, Zeile 1, Spalte ", 0), 0u) << opened.Text;
}
