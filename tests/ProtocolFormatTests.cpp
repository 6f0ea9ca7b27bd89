// SPDX-License-Identifier: GPL-3.0-or-later
// The protocol's text: line, header, file names, files, and the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "Fixture.h"
#include "ports/ValueConverter.h"
#include "protocol/ProtocolFormat.h"
#include "protocol/RecordedLine.h"

TEST(ProtocolFormat, LineHeaderAndFileName) {
    // A1 = 5, A3 = 2, E1 = 129, bit 0 first
    EXPECT_EQ(ProtocolLine("10100000", "0100", "10000001"), "10100000 0100\t10000001");
    EXPECT_EQ(ProtocolHeader, "Register A1/3\tRegister E1");
    EXPECT_EQ(MakeProtocolFileName(LocalTime{2005, 12, 14, 9, 5, 3}), "14-12-2005_09-05-03.prt");
    EXPECT_EQ(MakeProtocolFileName(LocalTime{12345, 1, 2, 23, 59, 0}), "02-01-12345_23-59-00.prt");
    EXPECT_EQ(MakeProtocolFileName(LocalTime{987, 1, 2, 0, 0, 0}), "02-01-0987_00-00-00.prt");
}

TEST(ProtocolFormat, FileHasHeaderAndCrLfAfterEveryLine) {
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "a.prt";
    ASSERT_TRUE(WriteProtocolFile(path, {"10100000 0100\t10000001", "00000000 0000\t00000000"}));
    EXPECT_EQ(ReadFileBytes(path),
              "Register A1/3\tRegister E1\r\n10100000 0100\t10000001\r\n00000000 0000\t00000000\r\n");
    EXPECT_FALSE(WriteProtocolFile(folder + "missing/a.prt", {}));
    std::filesystem::remove_all(folder);
}

TEST(ProtocolFormat, WriterPutsEveryLineIntoTheFileAtOnce) {
    const std::string folder = MakeTempFolder();
    ProtocolWriter w;
    ASSERT_TRUE(w.Create(folder + "p.prt"));
    w.WriteLine(ProtocolHeader);
    w.WriteLine("11111111 1111\t11111111");
    // still open: another reader already sees every byte
    EXPECT_EQ(ReadFileBytes(folder + "p.prt"), "Register A1/3\tRegister E1\r\n11111111 1111\t11111111\r\n");
    w.Close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.Create(folder + "no/such/folder.prt"));
    std::filesystem::remove_all(folder);
}

// One data line as the reader scans it: values and list text, or the message.
TEST(ProtocolFormat, ScanOfOneDataLine) {
    struct Case {
        const char* line;
        std::optional<ProtocolScan> error;  // none: accepted
        int a1, a3, e1;
        const char* shown;
    };
    const Case cases[] = {
        {"10100000 0100\t10000001", {}, 5, 2, 129, "10100000 0100\t10000001"},
        {"10000000 0000\t00000000", {}, 1, 0, 0, "10000000 0000\t00000000"},
        {"00000000 0001\t00000000", {}, 0, 8, 0, "00000000 0001\t00000000"},
        {"11111111 1111 11111111", {}, 255, 15, 255, "11111111 1111\t11111111"},  // blank before E1
        {"12000000 0000\t00000000", {}, 1, 0, 0, "12000000 0000\t00000000"},      // a 2 is a clear bit
        {"10000000 0000\t00000001 Kommentar", {}, 1, 0, 128, "10000000 0000\t00000001"},
        {"10000000\t0000\t00000000", ProtocolScan::InvalidCharacter, 0, 0, 0, ""},  // tab after A1
        {"1000000 0000\t00000000", ProtocolScan::InvalidSequence, 0, 0, 0, ""},     // A1 too short
        {"100000000 0000\t00000000", ProtocolScan::InvalidSequence, 0, 0, 0, ""},   // A1 too long
        {"10000000  0000\t00000000", ProtocolScan::InvalidSequence, 0, 0, 0, ""},   // two blanks
        {"10000000 000\t00000000", ProtocolScan::InvalidSequence, 0, 0, 0, ""},
        {"10000000 0000\t0000000", ProtocolScan::InvalidSequence, 0, 0, 0, ""},
        {"10000000 0000\t000000000", ProtocolScan::InvalidSequence, 0, 0, 0, ""},
        {"10000000 0000\t0000000x", ProtocolScan::InvalidCharacter, 0, 0, 0, ""},
        {"10000000 0000\t00000000\r", ProtocolScan::InvalidCharacter, 0, 0, 0, ""},  // a CR not before LF
        {"1000a000 0000\t00000000", ProtocolScan::InvalidCharacter, 0, 0, 0, ""},
        {"10000000", ProtocolScan::InvalidCharacter, 0, 0, 0, ""},  // the text ends where A3 should come
        {"10000000 0000", ProtocolScan::InvalidCharacter, 0, 0, 0, ""},
        {"10000000 0000\t", ProtocolScan::InvalidSequence, 0, 0, 0, ""},  // E1 empty at the appended blank
        {" 10000000 0000\t00000000", ProtocolScan::InvalidSequence, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ProtocolValues v;
        std::string shown = "x";
        const ProtocolScan r = ScanProtocolLine(c.line, v, shown);
        if (c.error) {
            EXPECT_EQ(r, *c.error);
            EXPECT_EQ(shown, "x");
            continue;
        }
        ASSERT_EQ(r, ProtocolScan::Ok);
        EXPECT_EQ(v.a1, c.a1);
        EXPECT_EQ(v.a3, c.a3);
        EXPECT_EQ(v.e1, c.e1);
        EXPECT_EQ(shown, std::string("x") + c.shown);
    }
}

// A line made of the cycle's bit texts reads back as its values in each of
// the readers: the file's, the list's and the timing diagram's.
TEST(ProtocolFormat, EveryLineTheCycleMakesReadsBackToItsValues) {
    const ValueConverter converter;
    for (int a1 = 0; a1 < 256; a1 += 17)
        for (int a3 = 0; a3 < 16; ++a3)
            for (const int e1 : {0, 1, 128, 170, 255}) {
                std::string a1Bits, a3Bits, e1Bits;
                converter.ToBitText8(uint8_t(a1), a1Bits);
                ASSERT_TRUE(converter.ToBitText4(uint8_t(a3), a3Bits));
                converter.ToBitText8(uint8_t(e1), e1Bits);
                const std::string line = ProtocolLine(a1Bits, a3Bits, e1Bits);
                SCOPED_TRACE(line);

                const auto parsed = ParseRecordedLine(line);
                ASSERT_TRUE(parsed);
                EXPECT_EQ(*parsed, (RecordedLine{uint8_t(a1), uint8_t(a3), uint8_t(e1), std::nullopt}));

                ProtocolValues scanned;
                std::string shown;
                ASSERT_EQ(ScanProtocolLine(line, scanned, shown), ProtocolScan::Ok);
                EXPECT_EQ(shown, line);
                EXPECT_EQ((std::vector<int>{scanned.a1, scanned.a3, scanned.e1}), (std::vector<int>{a1, a3, e1}));

                const ProtocolReadResult read = ReadProtocol(std::string(ProtocolHeader) + "\r\n" + line + "\r\n");
                ASSERT_EQ(read.status, ProtocolReadStatus::Loaded);
                EXPECT_EQ((std::vector<int>{read.a1.at(0), read.a3.at(0), read.e1.at(0)}),
                          (std::vector<int>{a1, a3, e1}));
            }
}

TEST(ProtocolFormat, ReadingWholeFiles) {
    using S = ProtocolReadStatus;
    struct Case {
        const char* name;
        std::string bytes;
        S status;
        size_t lines;
    };
    const std::string l1 = "10100000 0100\t10000001";
    const Case cases[] = {
        {"CR LF", "Kopf\r\n" + l1 + "\r\n" + l1 + "\r\n", S::Loaded, 2},
        {"LF only, last line without end", "Kopf\n" + l1 + "\n" + l1, S::Loaded, 2},
        {"empty line ends the data", "Kopf\r\n" + l1 + "\r\n\r\nMüll\r\n", S::Loaded, 1},
        {"empty second line", "Kopf\r\n\r\n" + l1 + "\r\n", S::NoData, 0},
        {"header only", "Kopf\r\n", S::NoData, 0},
        {"no line end at all", "Kopf ohne Ende", S::NoLineEnd, 0},
        {"empty file", "", S::NoLineEnd, 0},
        {"bad line after good ones", "K\n" + l1 + "\n10000000\t0000\t00000000\n", S::InvalidCharacter, 1},
        {"short field", "K\n" + l1 + "\n1 0000\t00000000\n", S::InvalidSequence, 1},
        {"a CR not before LF", "K\r\n" + l1 + "\r\r\n", S::InvalidCharacter, 0},
        {"lenient lines", "K\n12000000 0001 00000009 Rest\n", S::Loaded, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProtocolReadResult r = ReadProtocol(c.bytes);
        for (size_t step : {1, 2, 7}) {  // a file read in pieces: the same
            ProtocolReader reader;
            for (size_t at = 0; at < c.bytes.size() && reader.Feed(std::string_view(c.bytes).substr(at, step));
                 at += step) {
            }
            const ProtocolReadResult p = reader.Finish();
            EXPECT_EQ(p.status, r.status) << step;
            EXPECT_EQ(p.a1, r.a1) << step;
            ASSERT_EQ(p.lines.size(), r.lines.size());
            for (size_t i = 0; i < r.lines.size(); ++i) EXPECT_EQ(p.lines[i], r.lines[i]);
        }
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.lines.size(), c.lines);
        EXPECT_EQ(r.a1.size(), c.lines);
        if (c.status == S::Loaded && c.lines == 2) {
            EXPECT_EQ(r.lines[0], l1);
            EXPECT_EQ(r.a1[0], 5);
            EXPECT_EQ(r.a3[0], 2);
            EXPECT_EQ(r.e1[0], 129);
        }
    }
}

// A line of the writer's layout is taken without the field scan: with any
// character at any place it reads as the scan reads it, whole or in pieces.
TEST(ProtocolFormat, LaidOutLinesReadAsTheScanReadsThem) {
    const std::string good = "10100000 0100\t10000001";
    for (size_t at = 0; at < good.size(); ++at) {
        for (char c : {'0', '1', '2', '9', '/', ':', 'a', ' ', '\t', '\r', '\0', char(0x31 | 0x80), char(0xFF)}) {
            std::string line = good;
            line[at] = c;
            SCOPED_TRACE("position " + std::to_string(at) + ", character " + std::to_string(int(uint8_t(c))));
            ProtocolValues v;
            std::string shown;
            const ProtocolScan scan = ScanProtocolLine(line, v, shown);
            const std::string file = "Kopf\r\n" + good + "\r\n" + line + "\r\n" + good + "\r\n";
            for (size_t step : {file.size(), size_t(1), size_t(5)}) {
                ProtocolReader reader;
                for (size_t from = 0; from < file.size(); from += step)
                    if (!reader.Feed(std::string_view(file).substr(from, step))) break;
                const ProtocolReadResult r = reader.Finish();
                if (scan != ProtocolScan::Ok) {
                    EXPECT_EQ(r.status, scan == ProtocolScan::InvalidCharacter ? ProtocolReadStatus::InvalidCharacter
                                                                               : ProtocolReadStatus::InvalidSequence);
                    EXPECT_EQ(r.lines.size(), 1u);
                    continue;
                }
                EXPECT_EQ(r.status, ProtocolReadStatus::Loaded);
                ASSERT_EQ(r.lines.size(), 3u);
                EXPECT_EQ(r.lines[1], shown);
                EXPECT_EQ(r.a1[1], v.a1);
                EXPECT_EQ(r.a3[1], v.a3);
                EXPECT_EQ(r.e1[1], v.e1);
            }
        }
    }
}
