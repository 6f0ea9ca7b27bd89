// SPDX-License-Identifier: GPL-3.0-or-later
// Truth tables and Boolean terms written as Verilog: the module compiled by
// the real iverilog and driven by a test bench in vvp, and the German message
// of every kind of bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ports/DesignFrontEnds.h"

namespace {

namespace fs = std::filesystem;

// The twelve inputs: A1 in bits 0-7, A3 in bits 8-11.
using Inputs = uint16_t;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

class DesignSimulation : public ::testing::Test {
protected:
    DesignSimulation() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("quendrix-design-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~DesignSimulation() override { fs::remove_all(folder); }

    // Output and status of a command run by the shell.
    static std::string Run(const std::string& command, int& status) {
        std::string out;
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (!pipe) {
            status = -1;
            return out;
        }
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        status = pclose(pipe);
        return out;
    }

    // The module in iverilog: each step sets the inputs, lets 1 ns pass (the
    // least the circuit gets between writing and measuring) and reads E1 as
    // eight characters, bit 0 first. Empty, with a failure, when it cannot run.
    std::vector<std::string> Simulate(const std::string& verilog, const std::vector<Inputs>& steps) {
        if (!OnPath("iverilog") || !OnPath("vvp")) {
            ADD_FAILURE() << "iverilog fehlt: tools/deps.sh installiert es (Debian-Paket iverilog)";
            return {};
        }
        std::ofstream(folder / "design.v") << verilog;
        std::string bench = "`timescale 1ns/1ps\nmodule bench;\n    reg [11:0] a = 0;\n    wire [7:0] e;\n";
        bench += "    quendrix_design dut(";
        for (int bit = 0; bit < 8; ++bit) bench += ".a1_" + std::to_string(bit) + "(a[" + std::to_string(bit) + "]), ";
        for (int bit = 0; bit < 4; ++bit)
            bench += ".a3_" + std::to_string(bit) + "(a[" + std::to_string(8 + bit) + "]), ";
        for (int bit = 0; bit < 8; ++bit)
            bench += ".e1_" + std::to_string(bit) + "(e[" + std::to_string(bit) + "])" + (bit < 7 ? ", " : ");\n");
        bench += "    initial begin\n";
        for (Inputs in : steps)
            bench += "        a = 12'd" + std::to_string(in) +
                     "; #1 $display(\"E1 %b%b%b%b%b%b%b%b\", e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);\n";
        bench += "        $finish;\n    end\nendmodule\n";
        std::ofstream(folder / "bench.v") << bench;
        const std::string dir = folder.string();
        int status = 0;
        std::string out = Run("iverilog -o " + dir + "/bench.vvp " + dir + "/design.v " + dir + "/bench.v", status);
        if (status != 0) {
            ADD_FAILURE() << "iverilog refused the module:\n" << out << "\n" << verilog.substr(0, 4000);
            return {};
        }
        // A zero-time loop would spin vvp for ever: the timeout turns it into a failure.
        out = Run("timeout 60 vvp -n " + dir + "/bench.vvp", status);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < out.size()) {
            const size_t end = std::min(out.find('\n', start), out.size());
            const std::string line = out.substr(start, end - start);
            if (line.rfind("E1 ", 0) == 0) lines.push_back(line.substr(3));
            start = end + 1;
        }
        if (status != 0 || lines.size() != steps.size()) {
            ADD_FAILURE() << "vvp did not answer every step (status " << status << "):\n" << out.substr(0, 4000);
            return {};
        }
        return lines;
    }

    fs::path folder;
};

std::string Bits8(unsigned value) {
    std::string out;
    for (int bit = 0; bit < 8; ++bit) out += (value >> bit) & 1 ? '1' : '0';
    return out;
}

// Every combination of the low `bits` inputs, the other inputs varying so
// that a bit the design must ignore changes too.
std::vector<Inputs> AllOf(int bits) {
    std::vector<Inputs> steps;
    uint32_t seed = 7;
    for (uint32_t k = 0; k < (1u << bits); ++k) {
        seed = seed * 1664525u + 1013904223u;
        steps.push_back(Inputs(((seed >> 8) & 0xFFF & ~((1u << bits) - 1)) | k));
    }
    return steps;
}

GeneratedVerilog Table(const std::string& text) { return TruthTableToVerilog(text, "tabelle.wt"); }
GeneratedVerilog Terms(const std::string& text) { return TermsToVerilog(text, "gleichungen.term"); }

std::string Ok(const GeneratedVerilog& g) {
    EXPECT_TRUE(g.Ok) << g.ErrorText;
    EXPECT_EQ(g.ErrorText, "");
    return g.Verilog;
}

}  // namespace

TEST_F(DesignSimulation, HalfAdderAsTableAndAsTerms) {
    const std::string table = "# Halbaddierer\n"
                              "A1.0 A1.1 | E1.0 E1.1\n"
                              "0    0    | 0    0\n"
                              "0    1    | 1    0\n"
                              "1    0    | 1    0\n"
                              "1    1    | 0    1\n";
    const std::string terms = "E1.0 = A1.0 ^ A1.1  # Summe\nE1.1 = A1.0 & A1.1  # Übertrag\n";
    const std::vector<std::string> expected = {"00000000", "10000000", "10000000", "01000000"};
    const std::vector<Inputs> steps = AllOf(2);
    EXPECT_EQ(Simulate(Ok(Table(table)), steps), expected);
    EXPECT_EQ(Simulate(Ok(Terms(terms)), steps), expected);
}

TEST_F(DesignSimulation, DashRowsCoverBothValuesAndLeftOutCombinationsReadZero) {
    // A multiplexer: A1.2 chooses A1.1 (1) or A1.0 (0). The columns are out of
    // order; the last row overlaps two others and agrees with them; the row
    // "1 - 0" is left out, and E1.0 is '-' where it is not 1. The third row
    // sets nothing and overlaps rows that set both bits.
    const std::string table = "A1.2 A1.0 A1.1 E1.3 E1.0\n"
                              "0    1    -    1    -\n"
                              "0    0    -    0    1\n"
                              "0    -    0    -    -\n"
                              "1    -    1    1    -\n"
                              "0    0    -    0    1   # the same row again\n"
                              "-    1    1    1    0\n";
    std::vector<std::string> expected;
    const std::vector<Inputs> steps = AllOf(3);
    for (Inputs in : steps) {
        const bool a0 = in & 1, a1 = in & 2, a2 = in & 4;
        const bool e3 = a2 ? a1 : a0;
        const bool e0 = !a2 && !a0;
        expected.push_back(Bits8((e3 ? 8u : 0u) | (e0 ? 1u : 0u)));
    }
    EXPECT_EQ(Simulate(Ok(Table(table)), steps), expected);
}

TEST_F(DesignSimulation, RsLatchFromTwoNorTermsHoldsItsState) {
    // A1.0 sets, A1.1 resets; E1.0 is Q, E1.1 its complement. E1.2 reads the
    // latch without being part of the loop.
    const std::string terms = "# RS-Flipflop aus zwei NOR-Gliedern\n"
                              "E1.0 = !(A1.1 | E1.1)\n"
                              "E1.1 = NICHT (A1.0 ODER E1.0)\n"
                              "E1.2 = E1.0 & A1.7\n";
    const std::vector<Inputs> steps = {0, 1, 0, 0x80, 2, 0x80, 1, 3, 0, 2, 3, 0};
    const std::vector<std::string> expected = {"xx000000",  // never set: unknown, as a real latch after power-up
                                               "10000000", "10000000", "10100000", "01000000", "01000000", "10000000",
                                               "00000000",
                                               // Both released at once: the ideal latch has no next state; it settles
                                               // the same way every time instead of oscillating.
                                               "10000000", "01000000", "00000000", "10000000"};
    EXPECT_EQ(Simulate(Ok(Terms(terms)), steps), expected);
}

TEST_F(DesignSimulation, CounterOfMasterSlaveLatchesCountsRisingClockEdges) {
    // Four bits E1.0-E1.3 counting the rising edges of A3.0, each a master
    // latch (E1.4-E1.7, open while the clock is low) and a slave (open while
    // it is high); A3.1 resets both.
    const std::string terms = "# 4-Bit-Zähler: Takt A3.0, Rücksetzen A3.1\n"
                              "E1.4 = !A3.1 & (!A3.0 & !E1.0 | A3.0 & E1.4)\n"
                              "E1.5 = !A3.1 & (!A3.0 & (E1.1 ^ E1.0) | A3.0 & E1.5)\n"
                              "E1.6 = !A3.1 & (!A3.0 & (E1.2 ^ E1.0 & E1.1) | A3.0 & E1.6)\n"
                              "E1.7 = !A3.1 & (!A3.0 & (E1.3 ^ E1.0 & E1.1 & E1.2) | A3.0 & E1.7)\n"
                              "E1.0 = !A3.1 & (A3.0 & E1.4 | !A3.0 & E1.0)\n"
                              "E1.1 = !A3.1 & (A3.0 & E1.5 | !A3.0 & E1.1)\n"
                              "E1.2 = !A3.1 & (A3.0 & E1.6 | !A3.0 & E1.2)\n"
                              "E1.3 = !A3.1 & (A3.0 & E1.7 | !A3.0 & E1.3)\n";
    constexpr Inputs kClock = 0x100, kReset = 0x200;
    std::vector<Inputs> steps = {kReset, kReset | kClock, 0};
    for (int k = 0; k < 40; ++k) steps.push_back(Inputs((k % 2 ? 0 : kClock) | (k * 37 & 0xFF)));
    steps.insert(steps.end(), {kReset, 0, kClock, 0, kClock, kClock, 0});
    std::vector<std::string> expected;
    unsigned count = 0;
    bool clock = false;
    for (Inputs in : steps) {
        if (in & kReset) {
            count = 0;
        } else if ((in & kClock) && !clock) {
            count = (count + 1) % 16;
        }
        clock = in & kClock;
        const unsigned master = in & kReset ? 0 : clock ? count : (count + 1) % 16;
        expected.push_back(Bits8(count | master << 4));
    }
    EXPECT_EQ(Simulate(Ok(Terms(terms)), steps), expected);
}

TEST_F(DesignSimulation, OscillatingFeedbackLetsSimulatedTimeMoveOn) {
    // Without a delay on the loop vvp would spin at one instant for ever.
    const std::string terms = "E1.0 = !E1.0 | A1.0\nE1.1 = A1.0\n";
    const auto got = Simulate(Ok(Terms(terms)), {1, 1, 0, 0, 0, 1});
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], "11000000");
    EXPECT_EQ(got[1], "11000000");
    EXPECT_EQ(got[5], "11000000");
    for (size_t k = 2; k < 5; ++k) EXPECT_TRUE(got[k] == "00000000" || got[k] == "10000000") << got[k];
}

TEST_F(DesignSimulation, OperatorsBindNotOverAndOverXorOverOrInEverySpelling) {
    const std::string terms = "E1.0 = A1.0 | A1.1 ^ A1.2 & !A1.3\n"
                              "e1.1 = a1.0 oder a1.1 XOR a1.2 Und NICHT a1.3\n"
                              "E1.2 = (A1.0 | A1.1) & A1.2\n"
                              "E1.3 = !A1.0 & A1.1 + A1.2 * ~A1.3\n"
                              "E1.4 = \u00AC(A1.0 \u2227 A1.1) \u2295 A1.2 \u2228 A1.3\n"
                              "E1.5 = A1.0 ^ A1.1 | A1.2 ^ A1.3; E1.6 = !!A1.0 && 1 || 0\n"
                              "E1.7 = A1.0 \u00B7 A1.1 xor A1.2 AND A1.3 OR 0 # AND und OR auch englisch\n";
    const std::vector<std::function<bool(bool, bool, bool, bool)>> meant = {
        [](bool a, bool b, bool c, bool d) { return a || (b != (c && !d)); },
        [](bool a, bool b, bool c, bool d) { return a || (b != (c && !d)); },
        [](bool a, bool b, bool c, bool) { return (a || b) && c; },
        [](bool a, bool b, bool c, bool d) { return (!a && b) || (c && !d); },
        [](bool a, bool b, bool c, bool d) { return ((!(a && b)) != c) || d; },
        [](bool a, bool b, bool c, bool d) { return (a != b) || (c != d); },
        [](bool a, bool, bool, bool) { return a; },
        [](bool a, bool b, bool c, bool d) { return (a && b) != (c && d); },
    };
    std::vector<std::string> expected;
    const std::vector<Inputs> steps = AllOf(4);
    for (Inputs in : steps) {
        unsigned e = 0;
        for (size_t k = 0; k < meant.size(); ++k)
            if (meant[k](in & 1, in & 2, in & 4, in & 8)) e |= 1u << k;
        expected.push_back(Bits8(e));
    }
    EXPECT_EQ(Simulate(Ok(Terms(terms)), steps), expected);
}

TEST_F(DesignSimulation, TwoBitAdderAsTableAndAsTermsAgree) {
    // x = A1.0 A1.1, y = A1.2 A1.3, carry in A3.0; sum E1.0 E1.1, carry out
    // E1.2; the terms keep the inner carry in E1.4.
    const std::string terms = "E1.0 = A1.0 ^ A1.2 ^ A3.0\n"
                              "E1.4 = A1.0 * A1.2 + A3.0 * (A1.0 \u2295 A1.2)   # Übertrag aus Bit 0\n"
                              "E1.1 = A1.1 XOR A1.3 XOR E1.4\n"
                              "E1.2 = A1.1 \u2227 A1.3 \u2228 E1.4 \u00B7 (A1.1 ^ A1.3)\n";
    std::string table = "A3.0 A1.0 A1.1 A1.2 A1.3 | E1.0 E1.1 E1.2 E1.4\n";
    std::vector<Inputs> steps;
    std::vector<std::string> expected;
    for (unsigned k = 0; k < 32; ++k) {
        const unsigned x = k & 3, y = (k >> 2) & 3, c = k >> 4;
        const unsigned sum = x + y + c;
        const unsigned inner = ((x & 1) + (y & 1) + c) >> 1;
        table += std::to_string(c) + " " + std::to_string(x & 1) + " " + std::to_string(x >> 1) + " " +
                 std::to_string(y & 1) + " " + std::to_string(y >> 1) + " | " + std::to_string(sum & 1) + " " +
                 std::to_string((sum >> 1) & 1) + " " + std::to_string(sum >> 2) + " " + std::to_string(inner) + "\n";
        const Inputs in = Inputs(x | y << 2 | c << 8 | ((k * 37) & 0xF0));
        steps.push_back(in);
        expected.push_back(Bits8(sum | inner << 4));
    }
    const auto fromTable = Simulate(Ok(Table(table)), steps);
    EXPECT_EQ(fromTable, expected);
    EXPECT_EQ(Simulate(Ok(Terms(terms)), steps), fromTable);
}

TEST_F(DesignSimulation, FullTableOfTwelveInputsInAnyRowOrder) {
    // 4096 rows, each E bit a different function: many product terms per bit.
    auto function = [](unsigned in) {
        uint32_t h = in * 2654435761u;
        h ^= h >> 13;
        return (h * 40503u) >> 24;
    };
    std::vector<unsigned> order(4096);
    for (unsigned k = 0; k < 4096; ++k) order[k] = (k * 1103u + 17u) % 4096u;
    std::string table = "E1.7 A1.0 A1.1 A1.2 A1.3 A1.4 A1.5 A1.6 A1.7 A3.0 A3.1 A3.2 A3.3 "
                        "E1.0 E1.1 E1.2 E1.3 E1.4 E1.5 E1.6\r\n";
    for (unsigned in : order) {
        const unsigned e = function(in);
        table += (e >> 7) & 1 ? '1' : '0';
        table += '\t';
        for (int bit = 0; bit < 12; ++bit) table += (in >> bit) & 1 ? '1' : '0';
        table += '\t';
        for (int bit = 0; bit < 7; ++bit) table += (e >> bit) & 1 ? '1' : '0';
        table += "\r\n";
    }
    std::vector<Inputs> steps;
    std::vector<std::string> expected;
    for (unsigned in = 0; in < 4096; ++in) {
        steps.push_back(Inputs(in));
        expected.push_back(Bits8(function(in)));
    }
    EXPECT_EQ(Simulate(Ok(Table(table)), steps), expected);
}

TEST_F(DesignSimulation, LongAndDeeplyNestedExpressionsStayCorrect) {
    // Parity of the twelve inputs over 10,000 XOR gates, 1,000 levels of NOT
    // in parentheses (an even number: the input itself), and 100,001 NOT
    // without (an odd number: the input inverted).
    std::string parity = "E1.0 = A1.0";
    for (int k = 1; k <= 10000; ++k) {
        const int bit = k % 12;
        parity += (k % 2 ? " ^ " : " XOR ");
        parity += bit < 8 ? "A1." + std::to_string(bit) : "A3." + std::to_string(bit - 8);
    }
    std::string nested = "E1.1 = ";
    for (int k = 0; k < 1000; ++k) nested += "!(";
    nested += "A1.5";
    nested += std::string(1000, ')');
    const std::string terms = parity + "\n" + nested + "\nE1.2 = " + std::string(100001, '!') + "A1.6\n";
    std::vector<Inputs> steps;
    std::vector<std::string> expected;
    for (unsigned in = 0; in < 4096; in += 97) {
        steps.push_back(Inputs(in));
        // A1.0 appears once more than the other bits: 834 + 1 times.
        unsigned ones = 0;
        for (int k = 0; k <= 10000; ++k) ones += (in >> (k % 12)) & 1;
        expected.push_back(Bits8((ones & 1) | (in & 0x20 ? 2u : 0u) | (in & 0x40 ? 0u : 4u)));
    }
    EXPECT_EQ(Simulate(Ok(Terms(terms)), steps), expected);
}

TEST(DesignFrontEnds, TheModuleDeclaresAllPortsAndDrivesUndefinedOutputsZero) {
    const std::string v = Ok(Terms("E1.3 = A3.3\n"));
    EXPECT_NE(v.find("module quendrix_design("), std::string::npos);
    for (const char* port : {"input wire a1_0,", "input wire a1_7,", "input wire a3_0,", "input wire a3_3,",
                             "output wire e1_0,", "output wire e1_7);"})
        EXPECT_NE(v.find(port), std::string::npos) << port;
    EXPECT_NE(v.find("assign e1_3 = a3_3;"), std::string::npos);
    for (int e : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_NE(v.find("assign e1_" + std::to_string(e) + " = 1'b0;"), std::string::npos) << e;
}

TEST(DesignFrontEnds, SpellingsLayoutAndLineEndsGiveTheSameModule) {
    const std::string terms = Ok(Terms("E1.0 = A1.0 & !A1.1 | A1.2\nE1.1 = A1.0 ^ A1.1\n"));
    for (const char* variant : {
             "e1.0 = a1.0 UND NICHT a1.1 ODER a1.2\ne1.1 = a1.0 xor a1.1",
             "\xEF\xBB\xBF"
             "E1.0=A1.0&!A1.1|A1.2\r\nE1.1=A1.0^A1.1\r\n",
             "E1.0 = A1.0 * ~A1.1 + A1.2; E1.1 = A1.0 \u2295 A1.1 # Kommentar",
             "# Kopf\n\n\tE1.0\t=\tA1.0 \u2227 \u00ACA1.1 \u2228 A1.2\n\n\nE1.1 = A1.0 XOR A1.1\n",
             "E1.0 = (A1.0 && !A1.1) || A1.2\nE1.1=(A1.0)^(A1.1)\n",
             "E1.0 = A1.0 \u22C5 \u00ACA1.1 \u2228 A1.2 ;\n;E1.1 = A1.0 ^ A1.1;;\n",
         })
        EXPECT_EQ(Ok(Terms(variant)), terms) << variant;

    const std::string table = Ok(Table("A1.0 A1.1 E1.0\n0 0 0\n0 1 1\n1 - 1\n"));
    for (const char* variant : {
             "\xEF\xBB\xBF"
             "A1.0 A1.1 E1.0\r\n0 0 0\r\n0 1 1\r\n1 - 1\r\n",
             "# Kommentar\n\na1.0\ta1.1\t|\te1.0\n\t0\t0\t|\t0\n\n0 1 | 1   # eins\n1 - | 1",
             "A1.0 A1.1 | E1.0\n00|0\n01|1\n1-|1\n",
             "A1.0  A1.1  E1.0\n0 0 0\n0 1 1\n1 - 1\n0 1 1\n",
             "A1.0 A1.1 E1.0\n0 0 -\n0 1 1\n1 - 1\n",
         })
        EXPECT_EQ(Ok(Table(variant)), table) << variant;
}

TEST(DesignFrontEnds, BadInputGivesOneGermanMessageWithLineAndColumn) {
    struct Case {
        bool table;
        std::string text;
        std::string message;
    };
    const std::string T = "Fehler in tabelle.wt, ";
    const std::string G = "Fehler in gleichungen.term, ";
    const std::string nested1001 = "E1.0 = " + std::string(1001, '(') + "A1.0" + std::string(1001, ')');
    const std::string notChain = "E1.0 = " + std::string(1000001, '!') + "A1.0";
    const std::vector<Case> cases = {
        // both: empty, nothing but comments, an unknown name or character
        {true, "", T + "Zeile 1, Spalte 1: die Datei ist leer"},
        {true, "\xEF\xBB\xBF \r\n\t\n", T + "Zeile 1, Spalte 1: die Datei ist leer"},
        {false, "", G + "Zeile 1, Spalte 1: die Datei ist leer"},
        {false, "\n\n  \n", G + "Zeile 1, Spalte 1: die Datei ist leer"},
        {true, "# nur ein Kommentar\n",
         T + "Zeile 2, Spalte 1: die Datei enthält keine Tabelle: es fehlt die Kopfzeile mit den Bitnamen "
             "(etwa A1.0 A1.1 E1.0)"},
        {false, "# nur ein Kommentar\n\n",
         G + "Zeile 3, Spalte 1: die Datei enthält keine Gleichung (etwa E1.0 = A1.0 & A1.1)"},
        {false, "E1.0 = A1.0 & A2.0\n",
         G + "Zeile 1, Spalte 15: unbekannter Name „A2.0“ (bekannt sind A1.0 bis A1.7, A3.0 bis A3.3 und E1.0 "
             "bis E1.7)"},
        {false, "E1.0 = A1.0 & A1.8\n",
         G + "Zeile 1, Spalte 15: unbekannter Name „A1.8“ (bekannt sind A1.0 bis A1.7, A3.0 bis A3.3 und E1.0 "
             "bis E1.7)"},
        {true, "A1.0 A3.4 E1.0\n",
         T + "Zeile 1, Spalte 6: unbekannter Name „A3.4“ (bekannt sind A1.0 bis A1.7, A3.0 bis A3.3 und E1.0 "
             "bis E1.7)"},
        {false, "E1.0 = A1.0\r\nE1.1 = A1.1\r\nE1.2 = A1.0 & $A1.1\r\n",
         G + "Zeile 3, Spalte 15: unbekanntes Zeichen „$“"},
        // columns count characters: the BOM none, "¬" and "∧" one each, a tab one
        {false, "\xEF\xBB\xBF\tE1.0 = \u00ACA1.0 \u2227 A1.1 \u20AC\n",
         G + "Zeile 1, Spalte 22: unbekanntes Zeichen „€“"},
        {false, "E1.0 = A1.0 \x07 A1.1\n", G + "Zeile 1, Spalte 13: unbekanntes Zeichen U+0007"},
        {false, "E1.0 = A1.0 \xFF\n", G + "Zeile 1, Spalte 13: unbekanntes Zeichen (kein gültiges UTF-8)"},
        {false, "/tmp/x", G + "Zeile 1, Spalte 1: unbekanntes Zeichen „/“"},
        // terms: the equation's frame
        {false, "A1.0 = E1.0\n", G + "Zeile 1, Spalte 1: eine Gleichung beginnt mit einem E-Bit, nicht mit „A1.0“"},
        {false, "(E1.0) = 1\n", G + "Zeile 1, Spalte 1: eine Gleichung beginnt mit einem E-Bit, nicht mit „(“"},
        {false, "E1.0 A1.0\n", G + "Zeile 1, Spalte 6: nach „E1.0“ fehlt „=“"},
        {false, "E1.0\nE1.1 = 1\n", G + "Zeile 1, Spalte 5: nach „E1.0“ fehlt „=“"},
        {false, "E1.0 = A1.0\n# zwei\nE1.0 = A1.1\n", G + "Zeile 3, Spalte 1: E1.0 ist schon in Zeile 1 festgelegt"},
        {false, "e1.0 = 1; E1.0 = 0\n", G + "Zeile 1, Spalte 11: E1.0 ist schon in Zeile 1 festgelegt"},
        {false, "E1.0 = A1.0 & E1.5 | E1.3\nE1.1 = E1.3\n",
         G + "Zeile 1, Spalte 15: E1.5 wird benutzt, aber keine Gleichung legt es fest"},
        // terms: operands, operators, parentheses
        {false, "E1.0 = A1.0 &\nE1.1 = 1\n", G + "Zeile 1, Spalte 14: es fehlt ein Operand am Zeilenende"},
        {false, "E1.0 = A1.0 | !", G + "Zeile 1, Spalte 16: es fehlt ein Operand am Dateiende"},
        {false, "E1.0 =\n", G + "Zeile 1, Spalte 7: es fehlt ein Operand am Zeilenende"},
        {false, "E1.0 = A1.0 & | A1.1\n", G + "Zeile 1, Spalte 15: es fehlt ein Operand vor „|“"},
        {false, "E1.0 = ( )\n", G + "Zeile 1, Spalte 10: es fehlt ein Operand vor „)“"},
        {false, "E1.0 = A1.0 && || A1.1\n", G + "Zeile 1, Spalte 16: es fehlt ein Operand vor „||“"},
        {false, "E1.0 = A1.0 A1.1\n", G + "Zeile 1, Spalte 13: es fehlt ein Operator vor „A1.1“"},
        {false, "E1.0 = A1.0 UND A1.1 NICHT A1.2\n", G + "Zeile 1, Spalte 22: es fehlt ein Operator vor „NICHT“"},
        {false, "E1.0 = (A1.0 | A1.1)(A1.2)\n", G + "Zeile 1, Spalte 21: es fehlt ein Operator vor „(“"},
        {false, "E1.0 = A1.0 = A1.1\n", G + "Zeile 1, Spalte 13: unerwartetes „=“"},
        {false, "E1.0 = (A1.0 | (A1.1 & A1.2)\n", G + "Zeile 1, Spalte 29: es fehlt „)“ zur „(“ in Spalte 8"},
        {false, "E1.0 = A1.0 | A1.1) & A1.2\n", G + "Zeile 1, Spalte 19: „)“ ohne passende „(“"},
        {false, "E1.0 = A1.0 & 2\n", G + "Zeile 1, Spalte 15: unbekannte Zahl „2“ (Konstanten sind 0 und 1)"},
        {false, "E1.0 = 01\n", G + "Zeile 1, Spalte 8: unbekannte Zahl „01“ (Konstanten sind 0 und 1)"},
        {false, "E1.0 = A1.0 und oder A1.1\n", G + "Zeile 1, Spalte 17: es fehlt ein Operand vor „oder“"},
        {false, "E1.0 = A1.0 NAND A1.1\n",
         G + "Zeile 1, Spalte 13: unbekannter Name „NAND“ (bekannt sind A1.0 bis A1.7, A3.0 bis A3.3 und E1.0 bis "
             "E1.7)"},
        {false, nested1001, G + "Zeile 1, Spalte 1008: zu tief verschachtelt: höchstens 1000 Klammerebenen"},
        {false, notChain, G + "Zeile 1, Spalte 1000008: zu viele Verknüpfungen: höchstens eine Million"},
        // table: header
        {true, "0 1 1\n",
         T + "Zeile 1, Spalte 1: die erste Zeile der Tabelle nennt die Bits (etwa A1.0 A1.1 E1.0), nicht „0“"},
        {true, "A1.0 A1.1\n0 1\n", T + "Zeile 1, Spalte 1: die Kopfzeile nennt kein E-Bit (etwa A1.0 A1.1 E1.0)"},
        {true, "A1.0 A1.1 a1.0 E1.0\n", T + "Zeile 1, Spalte 11: „a1.0“ steht schon in Spalte 1 der Kopfzeile"},
        {true, "A1.0 E1.0 E1.0\n", T + "Zeile 1, Spalte 11: „E1.0“ steht schon in Spalte 6 der Kopfzeile"},
        {true, "A1.0, E1.0\n", T + "Zeile 1, Spalte 5: unbekanntes Zeichen „,“"},
        // table: rows
        {true, "A1.0 E1.0\n# nichts\n\n", T + "Zeile 4, Spalte 1: die Tabelle hat keine Zeile mit Werten"},
        {true, "A1.0 A1.1 E1.0\n0 1 1\n1 x 1\n",
         T + "Zeile 3, Spalte 3: unbekanntes Zeichen „x“ (in den Zeilen stehen 0, 1 und -)"},
        {true, "A1.0 A1.1 E1.0\n0 1 1\n1 0 1 0\n",
         T + "Zeile 3, Spalte 7: zu viele Werte: die Kopfzeile hat 3 Spalten"},
        {true, "A1.0 A1.1 E1.0\n0 1 1\n1 0   # E fehlt\n",
         T + "Zeile 3, Spalte 4: zu wenige Werte: die Kopfzeile hat 3 Spalten, die Zeile 2"},
        {true, "A1.0 A1.1 E1.0\n0 1 1\n0 1 0\n",
         T + "Zeile 3, Spalte 5: Widerspruch zu Zeile 2: E1.0 ist dort 1, hier 0 (bei A1.0=0 A1.1=1)"},
        {true, "A1.0 A1.1 E1.0 E1.1\n1 - 0 1\n0 0 1 1\n- 1 1 1\n",
         T + "Zeile 4, Spalte 5: Widerspruch zu Zeile 2: E1.0 ist dort 0, hier 1 (bei A1.0=1 A1.1=1)"},
        {true, "A1.0 A1.1 E1.0 E1.1\n- - - 0\n1 1 1 -\n0 0 - 1\n",
         T + "Zeile 4, Spalte 7: Widerspruch zu Zeile 2: E1.1 ist dort 0, hier 1 (bei A1.0=0 A1.1=0)"},
        // the message names the first row in the file that contradicts an earlier one
        {true, "A1.0 E1.0\r\n0 0\r\n1 0\r\n- 0\r\n1 1\r\n0 1\r\n",
         T + "Zeile 5, Spalte 3: Widerspruch zu Zeile 3: E1.0 ist dort 0, hier 1 (bei A1.0=1)"},
        {true, "E1.0 E1.1\n1 0\n1 1\n", T + "Zeile 3, Spalte 3: Widerspruch zu Zeile 2: E1.1 ist dort 0, hier 1"},
    };
    for (const Case& c : cases) {
        const GeneratedVerilog g = c.table ? Table(c.text) : Terms(c.text);
        EXPECT_FALSE(g.Ok) << c.text.substr(0, 200);
        EXPECT_EQ(g.ErrorText, c.message) << c.text.substr(0, 200);
        EXPECT_EQ(g.Verilog, "");
    }
}

TEST(DesignFrontEnds, TheMessageNamesTheFileWithoutItsFolder) {
    EXPECT_EQ(TermsToVerilog("E1.0 = $", "/home/schule/Projekte mit Leerzeichen/zaehler.term").ErrorText,
              "Fehler in zaehler.term, Zeile 1, Spalte 8: unbekanntes Zeichen „$“");
    EXPECT_EQ(TruthTableToVerilog("", "ordner/und.wt").ErrorText,
              "Fehler in und.wt, Zeile 1, Spalte 1: die Datei ist leer");
}
