// SPDX-License-Identifier: GPL-3.0-or-later
// Pattern table files: bytes, parse, checks, messages. The pattern program is
// a plain class here, driven without a dialog.
#include <optional>

#include "app/PatternLoading.h"
#include "pattern/PatternFormat.h"
#include "pattern/PatternProgram.h"
#include "ports/ValueConverter.h"
#include "tests/Fixture.h"

namespace {
const std::string kLoaded = "Das Muster wurde erfolgreich geladen";
const std::string kBadBytes = "Das gewählte Musterprogramm enthält ungültige Zeichen";
const std::string kBadData = "Die Musterprogramm Datei enthält ungültige Daten";
const std::string kMissing = "Es fehlt mindestens ein Wert";
const std::string kLoadFailed = "Beim Laden des Musters ist ein Fehler aufgetreten";
const std::string kNoJumpBack = "Das Musterprogramm enthält am Programmschluss keinen Rücksprung";
const std::string kTooFewRows = "Das Musterprogramm muss mindestens zwei Zeilen enthalten";

const std::string kFourRows = "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250\r\n";

struct Tables {
    std::vector<uint32_t> next;
    std::vector<uint16_t> values;
    std::vector<uint32_t> times;
};

class PatternTableTest : public ::testing::Test {
protected:
    PatternTableTest() : folder(MakeTempFolder()), host(folder) {}
    ~PatternTableTest() override { std::filesystem::remove_all(folder); }

    bool Read(const std::string& bytes) {
        WriteFileBytes(folder + "p.txt", bytes);
        host.boxes.clear();
        return ReadPatternFile(host, pattern, converter, folder + "p.txt");
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : host.boxes) t.push_back(b.text);
        return t;
    }

    std::string folder;
    TestHost host;
    ValueConverter converter;
    PatternProgram pattern;
};
}  // namespace

TEST_F(PatternTableTest, FourRowExampleHoldsTheZeroEntryAndStepsRound) {
    ASSERT_TRUE(Read(kFourRows));
    EXPECT_EQ(pattern.NextSteps, (std::vector<uint32_t>{1, 2, 3, 0, 0}));
    EXPECT_EQ(pattern.Values, (std::vector<uint16_t>{1, 2, 260, 8, 0}));
    EXPECT_EQ(pattern.Times, (std::vector<uint32_t>{500, 500, 250, 250, 0}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Hinweis");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(host.boxes[0].ownerTemplate, 0);

    std::vector<int> rows;
    std::vector<uint16_t> values;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(pattern.Cursor);
        ASSERT_TRUE(AdvancePatternStep(host, pattern));
        values.push_back(pattern.CurrentValue);
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(values, (std::vector<uint16_t>{1, 2, 260, 8, 1, 2}));
    EXPECT_EQ(pattern.CurrentTime, 500u);
}

TEST_F(PatternTableTest, FileBytesToResultAndMessages) {
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        std::vector<std::string> messages;
        std::optional<Tables> tables = std::nullopt;
    };
    const Tables single{{0}, {0}, {0}};
    const Case cases[] = {
        {"without the final line break",
         "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250",
         true,
         {kLoaded},
         Tables{{1, 2, 3, 0, 0}, {1, 2, 260, 8, 0}, {500, 500, 250, 250, 0}}},
        {"header line", "Nächster Schritt\tWert\tZeit\r\n" + kFourRows, false, {kBadBytes}},
        {"decimal comma", "1\t1\t0,5\r\n0\t2\t5", false, {kBadBytes}},
        {"point", "1\t1\t0.5\r\n0\t2\t5", false, {kBadBytes}},
        {"minus sign", "1\t-1\t5\r\n0\t2\t5", false, {kBadBytes}},
        {"hash, first refused byte", "1\t1\t5#\r\n0\t2\t5", false, {kBadBytes}},
        {"bytes from 0x80 and up to 0x22 separate",
         "1\xA0"
         "1\"500\r\n0\xFF"
         "2\x01"
         "5",
         true,
         {kLoaded},
         Tables{{1, 0, 0}, {1, 2, 0}, {500, 5, 0}}},
        {"11 digits", "1\t12345678901\t5\r\n0\t2\t5", false, {kBadData, kLoadFailed}, single},
        {"10 digits in the very first field", "0000000001\t1\t5\r\n0\t2\t5", true, {kLoaded}},
        {"10 digits in a later first field", "1\t1\t5\r\n0000000000\t2\t5", false, {kBadData, kLoadFailed}, single},
        {"9 digits in a later first field", "1\t1\t5\r\n000000000\t2\t5", true, {kLoaded}},
        {"10 digits in fields 2 and 3",
         "1\t0000065537\t4294967295\r\n0\t2\t5",
         true,
         {kLoaded},
         Tables{{1, 0, 0}, {1, 2, 0}, {4294967295u, 5, 0}}},
        {"text ends in field 1", "1\t1\t5\r\n0", false, {kBadData, kLoadFailed}, single},
        {"text ends in field 2", "1\t1\t5\r\n0\t2", false, {kBadData, kLoadFailed}, single},
        {"text ends right after field 1's separator", "1\t1\t5\r\n0\t", false, {kBadData, kLoadFailed}, single},
        {"text ends in field 3", "1\t1\t5\r\n0\t2\t5", true, {kLoaded}},
        {"missing value with the line break", "1\t1\t5\r\n0\t2\r\n", false, {kMissing, kLoadFailed}},
        {"LF-only lines shift the fields", "1\t1\t500\n2\t2\t500\n0\t3\t500\n", false, {kMissing, kLoadFailed}},
        {"last row jumps to itself", "1\t1\t5\r\n1\t2\t5", false, {kNoJumpBack}},
        {"last row jumps to the zero entry", "1\t1\t5\r\n2\t2\t5", false, {kNoJumpBack}},
        {"next step N runs the zero entry", "3\t1\t5\r\n2\t2\t5\r\n0\t3\t5", true, {kLoaded}},
        {"next step beyond N",
         "5\t1\t5\r\n2\t2\t5\r\n0\t3\t5",
         false,
         {"Das Musterprogramm enthält in Zeile 1 den nächsten Schritt 5\n\nErlaubt sind die Schritte 0 bis 3"}},
        {"65536 is 0, 4095 and 4096 load",
         "1\t65536\t5\r\n2\t4095\t5\r\n0\t4096\t0",
         true,
         {kLoaded},
         Tables{{1, 2, 0, 0}, {0, 4095, 4096, 0}, {5, 5, 0, 0}}},
        {"one row", "0\t1\t5\r\n", false, {kTooFewRows}},
        {"no number at all", "", false, {kTooFewRows}},
        {"only line breaks", "\r\n\r\n", false, {kTooFewRows}},
        {"a field missing in each column reads 0",
         "1\t1\t5\r\n\t2\t5\r\n2\t\t5\r\n0\t3\t",
         true,
         {kLoaded},
         Tables{{1, 0, 2, 0, 0}, {1, 2, 0, 3, 0}, {5, 5, 5, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatternProgram fresh;
        pattern = fresh;
        EXPECT_EQ(Read(c.bytes), c.loads);
        EXPECT_EQ(pattern.Loaded, c.loads);
        EXPECT_EQ(Texts(), c.messages);
        if (c.tables) {
            EXPECT_EQ(pattern.NextSteps, c.tables->next);
            EXPECT_EQ(pattern.Values, c.tables->values);
            EXPECT_EQ(pattern.Times, c.tables->times);
        }
    }
}

TEST_F(PatternTableTest, IconsAndCaptionsOfTheFailures) {
    struct Case {
        std::string bytes;
        std::vector<MsgIcon> icons;
    } cases[] = {
        {"a", {MsgIcon::Error}},
        {"1\t1\t5\r\n0", {MsgIcon::Error, MsgIcon::Warning}},
        {"1\t1\t5\r\n0\t2\r\n", {MsgIcon::Warning, MsgIcon::Warning}},
        {"1\t1\t5\r\n1\t2\t5", {MsgIcon::Warning}},
    };
    for (const auto& c : cases) {
        Read(c.bytes);
        ASSERT_EQ(host.boxes.size(), c.icons.size()) << c.bytes;
        for (size_t i = 0; i < c.icons.size(); ++i) {
            EXPECT_EQ(host.boxes[i].icon, c.icons[i]) << c.bytes;
            EXPECT_EQ(host.boxes[i].caption, "Fehler");
            EXPECT_EQ(host.boxes[i].ownerTemplate, 0);
        }
    }
    host.boxes.clear();
    EXPECT_FALSE(ReadPatternFile(host, pattern, converter, folder + "fehlt.txt"));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Fehler beim Öffnen der Muster-Datei");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
}

TEST_F(PatternTableTest, RefusedBytesAndUnopenableFilesKeepTheEarlierPattern) {
    ASSERT_TRUE(Read(kFourRows));
    AdvancePatternStep(host, pattern);
    EXPECT_FALSE(Read(kFourRows + "x"));
    EXPECT_FALSE(ReadPatternFile(host, pattern, converter, folder + "fehlt.txt"));
    EXPECT_TRUE(pattern.Loaded);
    EXPECT_EQ(pattern.Cursor, 1);
    EXPECT_EQ(pattern.Values, (std::vector<uint16_t>{1, 2, 260, 8, 0}));

    // a parse failure unloads and resets the cursor
    EXPECT_FALSE(Read("1\t1\t5\r\n0"));
    EXPECT_FALSE(pattern.Loaded);
    EXPECT_EQ(pattern.Cursor, 0);
    host.boxes.clear();
    EXPECT_FALSE(AdvancePatternStep(host, pattern));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Das Muster wurde nicht geladen");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Warning);
}

TEST_F(PatternTableTest, NothingOfALongerEarlierPatternLeaksIntoEmptyFields) {
    ASSERT_TRUE(Read(kFourRows));
    // row 0 has no digits at all; it must read as zeros, not as the old row 0
    ASSERT_TRUE(Read("\t\t\r\n2\t2\t5\r\n0\t3\t5"));
    EXPECT_EQ(pattern.NextSteps, (std::vector<uint32_t>{0, 2, 0, 0}));
    EXPECT_EQ(pattern.Values, (std::vector<uint16_t>{0, 2, 3, 0}));
    EXPECT_EQ(pattern.Times, (std::vector<uint32_t>{0, 5, 5, 0}));
}

TEST_F(PatternTableTest, NextStepNOutputsZeroForNoTimeThenRowZero) {
    ASSERT_TRUE(Read("3\t1\t5\r\n2\t2\t5\r\n0\t3\t5"));
    std::vector<std::pair<uint16_t, uint32_t>> steps;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(AdvancePatternStep(host, pattern));
        steps.push_back({pattern.CurrentValue, pattern.CurrentTime});
    }
    EXPECT_EQ(steps, (std::vector<std::pair<uint16_t, uint32_t>>{{1, 5}, {0, 0}, {1, 5}}));
}

TEST(PatternBytes, PermittedSet) {
    for (int b = 0; b < 256; ++b) {
        const bool digit = b >= '0' && b <= '9';
        const bool expected = digit || b <= 0x22 || b >= 0x80;
        EXPECT_EQ(IsPatternByte(static_cast<unsigned char>(b)), expected) << b;
    }
}
