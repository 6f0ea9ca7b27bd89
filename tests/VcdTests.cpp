// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "VcdReader.h"
#include "protocol/RecordedLine.h"
#include "protocol/Vcd.h"

namespace {
// The registers as vectors too, as most of these tests read them.
const VcdOptions kVectors = [] {
    VcdOptions o;
    o.RegisterVectors = true;
    return o;
}();

std::vector<RecordedLine> ThreeLines() {
    return {
        *ParseRecordedLine("10100000 0100\t10000001"),
        *ParseRecordedLine("10100000 1100\t00000001"),
        *ParseRecordedLine("00001111 1100\t11110000"),
    };
}

std::string Crlf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

const char* const kDefinitions = "$timescale 1 us $end\n"
                                 "$scope module A1 $end\n"
                                 "$var wire 8 ! A1 [7:0] $end\n"
                                 "$var wire 1 \" A1.0 $end\n"
                                 "$var wire 1 % A1.1 $end\n"
                                 "$var wire 1 & A1.2 $end\n"
                                 "$var wire 1 ' A1.3 $end\n"
                                 "$var wire 1 ( A1.4 $end\n"
                                 "$var wire 1 ) A1.5 $end\n"
                                 "$var wire 1 * A1.6 $end\n"
                                 "$var wire 1 + A1.7 $end\n"
                                 "$upscope $end\n"
                                 "$scope module A3 $end\n"
                                 "$var wire 4 , A3 [3:0] $end\n"
                                 "$var wire 1 - A3.0 $end\n"
                                 "$var wire 1 . A3.1 $end\n"
                                 "$var wire 1 / A3.2 $end\n"
                                 "$var wire 1 : A3.3 $end\n"
                                 "$upscope $end\n"
                                 "$scope module E1 $end\n"
                                 "$var wire 8 ; E1 [7:0] $end\n"
                                 "$var wire 1 < E1.0 $end\n"
                                 "$var wire 1 = E1.1 $end\n"
                                 "$var wire 1 > E1.2 $end\n"
                                 "$var wire 1 ? E1.3 $end\n"
                                 "$var wire 1 @ E1.4 $end\n"
                                 "$var wire 1 [ E1.5 $end\n"
                                 "$var wire 1 ] E1.6 $end\n"
                                 "$var wire 1 ^ E1.7 $end\n"
                                 "$upscope $end\n"
                                 "$enddefinitions $end\n";

// Line 1 in full, then only what changes.
const char* const kThreeLineValues = "$dumpvars\n"
                                     "b00000101 !\n"
                                     "1\"\n"
                                     "0%\n"
                                     "1&\n"
                                     "0'\n"
                                     "0(\n"
                                     "0)\n"
                                     "0*\n"
                                     "0+\n"
                                     "b0010 ,\n"
                                     "0-\n"
                                     "1.\n"
                                     "0/\n"
                                     "0:\n"
                                     "b10000001 ;\n"
                                     "1<\n"
                                     "0=\n"
                                     "0>\n"
                                     "0?\n"
                                     "0@\n"
                                     "0[\n"
                                     "0]\n"
                                     "1^\n"
                                     "$end\n";
const char* const kLine2Changes = "b0011 ,\n"
                                  "1-\n"
                                  "b10000000 ;\n"
                                  "0<\n";
const char* const kLine3Changes = "b11110000 !\n"
                                  "0\"\n"
                                  "0&\n"
                                  "1(\n"
                                  "1)\n"
                                  "1*\n"
                                  "1+\n"
                                  "b00001111 ;\n"
                                  "1<\n"
                                  "1=\n"
                                  "1>\n"
                                  "1?\n"
                                  "0^\n";

}  // namespace

TEST(RecordedLineTest, ParsesExactlyTheWrittenForm) {
    const auto line = ParseRecordedLine("10100000 0100\t10000001");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->A1, 5);
    EXPECT_EQ(line->A3, 2);
    EXPECT_EQ(line->E1, 129);
    EXPECT_FALSE(line->TimeUs);
    EXPECT_EQ(ParseRecordedLine("11111111 1111\t11111111")->A3, 15);
    for (const char* bad : {"", "10100000 0100 10000001", "10100000\t0100\t10000001", "10100000 0100\t1000000",
                            "10100000 0100\t100000011", "10100000 0100\t10000001\r", "10100002 0100\t10000001",
                            "1010000 00100\t10000001", "10100000 0100\t1000000 "})
        EXPECT_FALSE(ParseRecordedLine(bad)) << bad;
}

TEST(RecordedLineTest, AxisAndLineEnds) {
    std::vector<RecordedLine> lines = ThreeLines();
    EXPECT_FALSE(UsesTimeAxis(lines));
    EXPECT_EQ(LineStart(lines, 1, false), 1);
    EXPECT_EQ(LineEnd(lines, 2, false), 3);
    lines[0].TimeUs = 100;
    lines[1].TimeUs = 1100;
    EXPECT_FALSE(UsesTimeAxis(lines));  // one line without a time
    lines[2].TimeUs = 1600;
    EXPECT_TRUE(UsesTimeAxis(lines));
    EXPECT_EQ(LineEnd(lines, 0, true), 1100);
    EXPECT_EQ(LineEnd(lines, 2, true), 2100);  // as long as the line before
    lines[2].TimeUs = 1000;
    EXPECT_FALSE(UsesTimeAxis(lines));  // time going back
    lines[2].TimeUs = 2000;
    lines[0].TimeUs = -1;
    EXPECT_FALSE(UsesTimeAxis(lines));  // no negative stamp in a VCD
    EXPECT_FALSE(UsesTimeAxis({}));
}

TEST(RecordedLineTest, CounterMicroseconds) {
    EXPECT_EQ(CounterMicroseconds(0, 1000), 0);
    EXPECT_EQ(CounterMicroseconds(1234, 1000), 1'234'000);
    EXPECT_EQ(CounterMicroseconds(3'579'545, 3'579'545), 1'000'000);
    EXPECT_EQ(CounterMicroseconds(1'999, 1'000'000'000), 1);
    // A day on a nanosecond counter: ticks × 1000000 alone would overflow.
    EXPECT_EQ(CounterMicroseconds(86'400'000'000'123, 1'000'000'000), 86'400'000'000);
    EXPECT_EQ(CounterMicroseconds(500, 0), 0);
}

TEST(VcdTest, ThreeLineProtocolByteForByte) {
    const std::string expected =
        Crlf(std::string("$date\n    15.12.2026 09:30:00\n$end\n") + "$version\n    Quendrix\n$end\n" +
             "$comment\n    Protokoll ohne Zeiten: eine Zeiteinheit je Zeile, Zeile 1 bei 0\n$end\n" + kDefinitions +
             "#0\n" + kThreeLineValues + "#1\n" + kLine2Changes + "#2\n" + kLine3Changes + "#3\n");
    VcdOptions options;
    options.Date = "15.12.2026 09:30:00";
    options.RegisterVectors = true;
    EXPECT_EQ(MakeVcd(ThreeLines(), options), expected);
}

TEST(VcdTest, RealTimesReplaceLineNumbers) {
    std::vector<RecordedLine> lines = ThreeLines();
    lines[0].TimeUs = 0;
    lines[1].TimeUs = 1000;
    lines[2].TimeUs = 2500;
    const std::string expected =
        Crlf(std::string("$version\n    Quendrix\n$end\n") + kDefinitions + "#0\n" + kThreeLineValues + "#1000\n" +
             kLine2Changes + "#2500\n" + kLine3Changes + "#4000\n");
    EXPECT_EQ(MakeVcd(lines, kVectors), expected);
}

TEST(VcdTest, SelectionKeepsItsPlaceOnTheAxis) {
    std::vector<RecordedLine> lines = ThreeLines();
    lines.push_back(lines[0]);
    const std::vector<size_t> selected = {2, 0, 9, 2};  // unsorted, out of range, twice
    const ParsedVcd vcd = ReadVcd(MakeVcd(lines, selected, kVectors));
    ASSERT_EQ(vcd.error, "");
    ASSERT_EQ(vcd.stamps.size(), 3u);
    EXPECT_EQ(vcd.stamps[0].time, 0);
    EXPECT_EQ(vcd.stamps[1].time, 2);
    EXPECT_EQ(vcd.stamps[2].time, 3);  // line 3 ends where line 4 starts
    const auto states = VcdStates(vcd);
    EXPECT_EQ(states[1].second.at("A1/A1"), "11110000");
    EXPECT_EQ(states[1].second.at("A3/A3"), "0011");
    EXPECT_EQ(states[1].second.at("E1/E1.7"), "0");

    const ParsedVcd none = ReadVcd(MakeVcd(lines, std::vector<size_t>{}, kVectors));
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.variables.size(), 23u);
    EXPECT_TRUE(none.stamps.empty());
    EXPECT_FALSE(none.hasDumpvars);
}

// Over many lines: every variable declared once with a code that cannot be
// mistaken for a keyword or a stamp, stamps rising, no value written that was
// already there, and the state after each stamp is the line's.
TEST(VcdTest, OnlyChangesAndEveryLineRecoverable) {
    for (bool times : {false, true}) {
        std::vector<RecordedLine> lines;
        uint32_t seed = 12345;
        for (int k = 0; k < 400; ++k) {
            seed = seed * 1103515245u + 12345u;
            RecordedLine line{uint8_t(seed >> 8), uint8_t((seed >> 16) & 15), uint8_t(seed >> 24), std::nullopt};
            if (k % 7 == 3) line = lines.back();  // no change at all
            if (k % 5 == 1) line.E1 = lines.back().E1;
            if (times) line.TimeUs = int64_t(k) * 1500 + (k % 3);
            lines.push_back(line);
        }
        const ParsedVcd vcd = ReadVcd(MakeVcd(lines, kVectors));
        ASSERT_EQ(vcd.error, "");
        EXPECT_EQ(vcd.timescale, "1 us");
        EXPECT_EQ(vcd.comments.size(), times ? 0u : 1u);
        ASSERT_EQ(vcd.variables.size(), 23u);
        std::set<std::string> names;
        for (const auto& [code, v] : vcd.variables) {
            ASSERT_EQ(code.size(), 1u);
            EXPECT_GT(code[0], ' ');
            EXPECT_LE(code[0], '~');
            EXPECT_NE(code[0], '#');
            EXPECT_NE(code[0], '$');
            names.insert(v.scope + "/" + v.name);
        }
        EXPECT_EQ(names.size(), 23u);

        std::map<std::string, std::string> last;
        for (size_t s = 0; s < vcd.stamps.size(); ++s) {
            if (s > 0) {
                EXPECT_GT(vcd.stamps[s].time, vcd.stamps[s - 1].time);
            }
            for (const auto& [code, value] : vcd.stamps[s].changes) {
                if (s > 0) {
                    EXPECT_NE(last[code], value) << "unchanged value written at " << vcd.stamps[s].time;
                }
                last[code] = value;
            }
        }
        EXPECT_EQ(vcd.stamps[0].changes.size(), 23u);

        const auto states = VcdStates(vcd);
        size_t state = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const int64_t at = times ? *lines[k].TimeUs : int64_t(k);
            while (state + 1 < states.size() && states[state + 1].first <= at) ++state;
            const auto& values = states[state].second;
            for (int bit = 0; bit < 8; ++bit) {
                EXPECT_EQ(values.at("A1/A1." + std::to_string(bit)), (lines[k].A1 >> bit) & 1 ? "1" : "0");
                EXPECT_EQ(values.at("E1/E1." + std::to_string(bit)), (lines[k].E1 >> bit) & 1 ? "1" : "0");
            }
            EXPECT_EQ(std::stoi(values.at("A3/A3"), nullptr, 2), lines[k].A3) << k;
            EXPECT_EQ(std::stoi(values.at("E1/E1"), nullptr, 2), lines[k].E1) << k;
        }
    }
}

TEST(VcdTest, LinesAtOneTimeShareOneStamp) {
    std::vector<RecordedLine> lines = ThreeLines();
    lines[0].TimeUs = 10;
    lines[1].TimeUs = 10;
    lines[2].TimeUs = 10;
    const ParsedVcd vcd = ReadVcd(MakeVcd(lines, kVectors));
    ASSERT_EQ(vcd.error, "");
    ASSERT_EQ(vcd.stamps.size(), 2u);
    EXPECT_EQ(vcd.stamps[0].time, 10);
    EXPECT_EQ(vcd.stamps[1].time, 11);
    const auto states = VcdStates(vcd);
    EXPECT_EQ(states[0].second.at("A1/A1"), "11110000");  // the last line wins
}

// PulseView on libsigrok 0.5 stops at the first vector: by default there is none.
TEST(VcdTest, DefaultHasOnlyBits) {
    const std::string text = MakeVcd(ThreeLines());
    const ParsedVcd vcd = ReadVcd(text);
    ASSERT_EQ(vcd.error, "");
    EXPECT_EQ(vcd.variables.size(), 20u);
    for (const auto& [code, v] : vcd.variables) EXPECT_EQ(v.width, 1) << v.name;
    EXPECT_EQ(text.find("\nb"), std::string::npos);
    EXPECT_EQ(VcdStates(vcd).back().second.at("E1/E1.3"), "1");
}
