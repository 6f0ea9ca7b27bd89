// SPDX-License-Identifier: GPL-3.0-or-later
// Our VCD files read back by the readers of GTKWave (vcd2fst, fst2vcd) and of
// PulseView (sigrok-cli), where they are installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VcdReader.h"
#include "protocol/Vcd.h"

namespace {

namespace fs = std::filesystem;

class VcdReadbackTest : public ::testing::Test {
protected:
    VcdReadbackTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("quendrix-vcd-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~VcdReadbackTest() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Standard output of a command; its status in `status`.
    static std::string Run(const std::string& command, int& status) {
        std::string out;
        FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
        if (!pipe) {
            status = -1;
            return out;
        }
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        status = pclose(pipe);
        return out;
    }

    fs::path folder;
};

std::vector<RecordedLine> Lines(bool times) {
    std::vector<RecordedLine> lines;
    uint32_t seed = 99;
    for (int k = 0; k < 60; ++k) {
        seed = seed * 1664525u + 1013904223u;
        RecordedLine line{uint8_t(seed >> 24), uint8_t((seed >> 12) & 15), uint8_t(seed >> 16), std::nullopt};
        if (k % 4 == 2) line.E1 = lines.back().E1;
        if (times) line.TimeUs = 7 + int64_t(k) * 3 + (k % 2);
        lines.push_back(line);
    }
    return lines;
}

std::string Bits(uint8_t value, int width) {
    std::string out;
    for (int bit = 0; bit < width; ++bit) out += (value >> bit) & 1 ? '1' : '0';
    return out;
}

std::string Msb(uint8_t value, int width) {
    std::string out;
    for (int bit = width - 1; bit >= 0; --bit) out += (value >> bit) & 1 ? '1' : '0';
    return out;
}

}  // namespace

TEST_F(VcdReadbackTest, GtkWaveReadsEverySignal) {
    if (std::string(QUENDRIX_VCD2FST).empty() || std::string(QUENDRIX_FST2VCD).empty())
        GTEST_SKIP() << "vcd2fst/fst2vcd (GTKWave) not installed";
    for (const bool vectors : {false, true})
        for (bool times : {false, true}) {
            SCOPED_TRACE(times ? "times" : "line numbers");
            SCOPED_TRACE(vectors ? "with register vectors" : "bits only (the default)");
            VcdOptions options;
            options.RegisterVectors = vectors;
            const std::vector<RecordedLine> lines = Lines(times);
            const std::string vcd = Write("in.vcd", MakeVcd(lines, options));
            const std::string fst = (folder / "out.fst").string();
            int status = 0;
            Run(std::string(QUENDRIX_VCD2FST) + " '" + vcd + "' '" + fst + "'", status);
            ASSERT_EQ(status, 0);
            const std::string back = Run(std::string(QUENDRIX_FST2VCD) + " '" + fst + "'", status);
            ASSERT_EQ(status, 0);
            const ParsedVcd parsed = ReadVcd(back);
            ASSERT_EQ(parsed.error, "") << back;
            EXPECT_EQ(parsed.timescale, "1us");
            ASSERT_EQ(parsed.variables.size(), vectors ? 23u : 20u);
            const auto states = VcdStates(parsed);
            size_t state = 0;
            for (size_t k = 0; k < lines.size(); ++k) {
                const int64_t at = times ? *lines[k].TimeUs : int64_t(k);
                while (state + 1 < states.size() && states[state + 1].first <= at) ++state;
                ASSERT_LE(states[state].first, at);
                const auto& v = states[state].second;
                if (vectors) {
                    EXPECT_EQ(v.at("A1/A1"), Msb(lines[k].A1, 8)) << k;
                    EXPECT_EQ(v.at("A3/A3"), Msb(lines[k].A3, 4)) << k;
                    EXPECT_EQ(v.at("E1/E1"), Msb(lines[k].E1, 8)) << k;
                }
                std::string a1, a3, e1;
                for (int bit = 0; bit < 8; ++bit) {
                    a1 += v.at("A1/A1." + std::to_string(bit));
                    e1 += v.at("E1/E1." + std::to_string(bit));
                    if (bit < 4) a3 += v.at("A3/A3." + std::to_string(bit));
                }
                EXPECT_EQ(a1 + a3 + e1, Bits(lines[k].A1, 8) + Bits(lines[k].A3, 4) + Bits(lines[k].E1, 8)) << k;
            }
            const int64_t end = times ? *lines.back().TimeUs + (*lines.back().TimeUs - *lines[58].TimeUs) : 60;
            EXPECT_EQ(states.back().first, end);
        }
}

// libsigrok 0.5 takes one-bit wires only: the default file has nothing else.
TEST_F(VcdReadbackTest, PulseViewReaderReadsTheDefaultFile) {
    if (std::string(QUENDRIX_SIGROK_CLI).empty()) GTEST_SKIP() << "sigrok-cli not installed";
    const VcdOptions options;
    for (bool times : {false, true}) {
        SCOPED_TRACE(times ? "times" : "line numbers");
        const std::vector<RecordedLine> lines = Lines(times);
        const std::string vcd = Write("in.vcd", MakeVcd(lines, options));
        int status = 0;
        const std::string csv =
            Run(std::string(QUENDRIX_SIGROK_CLI) + " -I vcd -i '" + vcd + "' -O csv:header=false", status);
        ASSERT_EQ(status, 0);
        // One row per microsecond from the first stamp: channels in declaration order.
        std::vector<std::string> rows;
        std::istringstream in(csv);
        for (std::string row; std::getline(in, row);) {
            if (row.empty() || row[0] < '0' || row[0] > '1') continue;
            std::string bits;
            for (char c : row)
                if (c == '0' || c == '1') bits += c;
            rows.push_back(bits);
        }
        const int64_t first = times ? *lines[0].TimeUs : 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const int64_t at = (times ? *lines[k].TimeUs : int64_t(k)) - first;
            ASSERT_LT(size_t(at), rows.size()) << csv;
            EXPECT_EQ(rows[size_t(at)], Bits(lines[k].A1, 8) + Bits(lines[k].A3, 4) + Bits(lines[k].E1, 8)) << k;
        }
    }
}
