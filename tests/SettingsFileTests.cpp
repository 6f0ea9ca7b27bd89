// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/SettingsBoxes.h"
#include "settings/SettingsFile.h"
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {

namespace fs = std::filesystem;

// The file that the default settings give, byte for byte.
const std::string kDefaultFile = "500\t-501\r\n"
                                 "0\t-1\r\n"
                                 "10\t-11\r\n"
                                 "0\t-1\r\n"
                                 "100\t-101\r\n"
                                 "513 544 \t4294966921\r\n"
                                 "632 888 908 956 \t4294966519\r\n"
                                 "1\t4294967294\r\n"
                                 "10000000\t4284967295\r\n"
                                 "0.00075\t4294967220\r\n"
                                 "0.00075\t4294967220\r\n"
                                 "0.00075\t4294967220\r\n"
                                 "0.00075\t4294967220\r\n"
                                 "0\t-1\r\n"
                                 "1\t-2\r\n"
                                 "2\t-3\r\n"
                                 "0\t-1\r\n"
                                 "18446744073699549551";

using ValueTexts = std::array<std::string, 17>;

// The value texts of a record as they stand in the file; the address texts
// are taken as file bytes unchanged.
ValueTexts TextsOf(const SettingsRecord& r) {
    // Six significant digits, as in the file. Values that need an exponent may look different
    // there (the file has three exponent digits, as in 1.5e-007), so this helper fits values like
    // 0.00075, which print without one.
    auto cal = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6g", v);
        return std::string(buf);
    };
    // The order is that of the file: index i is line i + 1. The gameport addresses come before the
    // LPT addresses.
    return {std::to_string(r.DefaultPatternDuration),
            std::to_string(r.DefaultPatternCriterion),
            std::to_string(r.DefaultProtocolDuration),
            std::to_string(r.DefaultProtocolCriterion),
            std::to_string(r.DefaultProtocolCycleMs),
            r.GameportAddresses,
            r.LptAddresses,
            std::to_string(r.PauseMs),
            std::to_string(r.GameportLoopLimit),
            cal(r.GameportCalibration[0]),
            cal(r.GameportCalibration[1]),
            cal(r.GameportCalibration[2]),
            cal(r.GameportCalibration[3]),
            std::to_string(r.IconRegister1),
            std::to_string(r.IconRegister3),
            std::to_string(r.IconGameport),
            std::to_string(r.MainIcon)};
}

// The 18 lines (without line ends) of a consistent file: every check number
// and the checksum computed from the value texts, whatever they hold, so
// that a case can change one thing and leave the rest consistent.
std::vector<std::string> ConsistentLines(const ValueTexts& v) {
    std::vector<std::string> lines;
    // Sums up in 64 bits and wraps around, so negative values simply count backwards.
    uint64_t total = 0;
    for (int i = 0; i < 17; ++i) {
        std::string check;
        if (i <= 4 || i >= 13) {
            const int64_t n = std::strtoll(v[i].c_str(), nullptr, 10);
            check = std::to_string(-n - 1);
            total += uint64_t(n);
        } else if (i == 5 || i == 6) {
            uint32_t sum = 0;
            // Bytes count as signed, so those from 0x80 up are subtracted: 0xe4 adds -28. Counting
            // them unsigned would give other checks for texts with umlauts.
            for (char c : v[i]) sum += uint32_t(int32_t(static_cast<signed char>(c)));
            check = std::to_string(uint32_t(~sum));
            total += sum;
        } else if (i == 7 || i == 8) {
            const uint64_t n = std::strtoull(v[i].c_str(), nullptr, 10);
            // Only the low 32 bits go into the check, while the total takes the whole number. The
            // two part ways just for values that are too large, such as 4294967296.
            check = std::to_string(uint32_t(~uint32_t(n)));
            total += n;
        } else {
            // The value is scaled and cut to a whole number, not rounded: 0.000123457 becomes
            // 12.3457 and counts as 12. It is computed from the text, so it follows the digits
            // that stand in the file.
            const auto scaled = int64_t(std::strtod(v[i].c_str(), nullptr) * 100000.0);
            check = std::to_string(uint32_t(~uint32_t(uint64_t(scaled))));
            total += uint64_t(scaled);
        }
        lines.push_back(v[i] + "\t" + check);
    }
    // The last line is the complement of the total alone, with no TAB and no check of its own.
    lines.push_back(std::to_string(~total));
    return lines;
}

// Line ends go between the lines only, so the result ends without one; cases that need it add it
// themselves. A count beyond the number of lines takes all of them.
std::string Join(const std::vector<std::string>& lines, size_t count, const std::string& eol = "\r\n") {
    std::string out;
    for (size_t i = 0; i < count && i < lines.size(); ++i) {
        if (i) out += eol;
        out += lines[i];
    }
    return out;
}
std::string Join(const std::vector<std::string>& lines) { return Join(lines, lines.size()); }

std::string ConsistentFile(const ValueTexts& v) { return Join(ConsistentLines(v)); }

// The entries in the order shown, so a comparison covers number, order and text at once.
std::vector<std::string> Items(const CMainDialog& d, int combo) {
    std::vector<std::string> items;
    for (int i = 0; i < d.ComboCount(combo); ++i) items.push_back(d.ComboItem(combo, i));
    return items;
}

// The same numbers as in the default address texts. A list that was never filled from a file
// therefore looks like one filled from the defaults, and FileRecord uses other addresses to tell
// them apart.
const std::vector<std::string> kTemplateLptItems = {"632", "888", "908", "956"};
const std::vector<std::string> kTemplateGameportItems = {"513", "544"};

// Tests here write a settings file by hand or through SaveSettings, start the program on it and
// judge the load by the boxes and the controls. A start shows one notice in any case; a second box
// means that the load failed.
class SettingsFileTest : public MainDialogTest {
protected:
    // Starts afresh: a new dialog on the current file, no boxes recorded before.
    CMainDialog& Restart() {
        // The old dialog goes before its boxes are cleared and the new one starts, so nothing of
        // the previous case is counted. The settings file is left as the case wrote it.
        dlg.reset();
        host.boxes.clear();
        return Start();
    }
    // A record whose values differ from the defaults where a user would see it.
    static SettingsRecord FileRecord() {
        SettingsRecord r = SettingsRecord::Defaults();
        r.DefaultPatternDuration = 777;
        r.GameportAddresses = "800 900 ";
        r.LptAddresses = "700 ";
        return r;
    }
    void ExpectOnlyTheWarningBox() {
        // Prints the last box if the count is wrong, which names the load error at once. Call it
        // directly after a start, while no other box has been recorded.
        ASSERT_EQ(BoxCount(), 1u) << LastBox().text;
        EXPECT_EQ(host.boxes[0].caption, "<<< !!! WICHTIGER HINWEIS !!! >>>");
    }
};

TEST_F(SettingsFileTest, SavingTheDefaultsWritesTheFileOfTheDefaultsByteForByte) {
    EXPECT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
    EXPECT_EQ(ReadFileBytes(SettingsPath()), kDefaultFile);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(fs::exists(SettingsPath() + ".tmp"));
    // The test's own file builder agrees, so the cases below start from a valid file.
    EXPECT_EQ(ConsistentFile(TextsOf(SettingsRecord::Defaults())), kDefaultFile);
}

TEST_F(SettingsFileTest, TheFileOfTheDefaultsLoadsWithoutMessage) {
    WriteFileBytes(SettingsPath(), kDefaultFile);
    CMainDialog& d = Start();
    ExpectOnlyTheWarningBox();
    const SettingsRecord def = SettingsRecord::Defaults();
    EXPECT_EQ(probe::Settings(d).DefaultPatternDuration, 500);
    EXPECT_EQ(probe::Settings(d).DefaultProtocolDuration, 10);
    EXPECT_EQ(probe::Settings(d).DefaultProtocolCycleMs, 100);
    EXPECT_EQ(probe::Settings(d).PauseMs, 1u);
    EXPECT_EQ(probe::Settings(d).GameportLoopLimit, 10000000u);
    // An exact comparison is right here: the file's text and this literal are the same decimal
    // number and give the same double.
    for (double c : probe::Settings(d).GameportCalibration) EXPECT_EQ(c, 0.00075);
    EXPECT_EQ(probe::Settings(d).LptAddresses, def.LptAddresses);
    EXPECT_EQ(probe::Settings(d).GameportAddresses, def.GameportAddresses);
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "500");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_DURATION), "10");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_CYCLE), "100");
    EXPECT_EQ(d.ComboSelection(IDC_PATTERN_CRITERION), 0);
    EXPECT_EQ(d.ComboSelection(IDC_PROTOCOL_CRITERION), 0);
    EXPECT_EQ(Items(d, IDC_LPT_ADDRESS), kTemplateLptItems);
    EXPECT_EQ(Items(d, IDC_GAMEPORT_ADDRESS), kTemplateGameportItems);
    // The three buttons stand for icon choices 0, 1 and 2 of the default file, and the window icon
    // for main icon 0.
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0), 135);
    EXPECT_EQ(d.GetIcon(IDC_A3_BIT0), 133);
    EXPECT_EQ(d.GetIcon(kE1Buttons[0]), 137);
    EXPECT_EQ(d.WindowIcon(), 128);
}

TEST_F(SettingsFileTest, SavedValuesComeBackIntoTheControls) {
    // Every field but the calibration is set to something other than its default, so a value that
    // was not loaded, or landed in a neighbouring field, shows up.
    SettingsRecord r = SettingsRecord::Defaults();
    r.DefaultPatternDuration = 1234;
    r.DefaultPatternCriterion = 2;
    r.DefaultProtocolDuration = 7;
    r.DefaultProtocolCriterion = 1;
    r.DefaultProtocolCycleMs = 250;
    r.GameportAddresses = "300 ";
    r.LptAddresses = "100 200 ";
    r.PauseMs = 5;
    // Below the 1000 that the settings dialog demands. The loader does not apply the dialog's
    // range, so the value comes back as it is.
    r.GameportLoopLimit = 42;
    r.IconRegister1 = 3;
    r.IconRegister3 = 4;
    // The highest positions that load: 5 for a register or the gameport and 17 for the main icon.
    // One more, 6 or 18, is refused in the test of the broken files.
    r.IconGameport = 5;
    r.MainIcon = 17;
    ASSERT_TRUE(SaveSettings(host, r).Ok());

    CMainDialog& d = Start();
    ExpectOnlyTheWarningBox();
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "1234");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_DURATION), "7");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_CYCLE), "250");
    EXPECT_EQ(d.ComboSelection(IDC_PATTERN_CRITERION), 2);
    EXPECT_EQ(d.ComboSelection(IDC_PROTOCOL_CRITERION), 1);
    EXPECT_EQ(Items(d, IDC_LPT_ADDRESS), (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(Items(d, IDC_GAMEPORT_ADDRESS), (std::vector<std::string>{"300"}));
    EXPECT_EQ(probe::Settings(d).PauseMs, 5u);
    EXPECT_EQ(probe::Settings(d).GameportLoopLimit, 42u);
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0), 154);
    EXPECT_EQ(d.GetIcon(IDC_A3_BIT0), 159);
    EXPECT_EQ(d.GetIcon(kE1Buttons[0]), 156);
    EXPECT_EQ(d.WindowIcon(), 156);
}

// One way to spoil the settings file, with the message that must follow.
struct FailureCase {
    // Shown by SCOPED_TRACE, so a failure tells which case it belongs to.
    const char* name;
    // Prepares the program folder; the default writes the file's bytes.
    std::function<void(const std::string& path)> prepare;
    const char* message;
    MsgIcon icon;
    // False unless a case says otherwise. The icon choices are tested after the lists were filled,
    // so those cases alone set it.
    bool listsFromFile = false;  // the failure came after the address lists were filled
};

// Each case spoils one thing in an otherwise consistent file. After the message the program must
// run on the defaults, and no value from the part that was read may remain in force.
TEST_F(SettingsFileTest, EachBrokenFileShowsItsMessageAndTheDefaultsApply) {
    const ValueTexts base = TextsOf(FileRecord());
    // The returned function holds its own copy of the bytes, so it can be called long after the
    // text it was made from is gone.
    auto bytes = [](std::string b) { return [b](const std::string& path) { WriteFileBytes(path, b); }; };
    // Replaces the text of one line, counted from 1, and computes checks and checksum anew. What
    // fails is then the value itself and not a sum that no longer fits.
    auto with = [&](int line, std::string text) {
        ValueTexts v = base;
        v[size_t(line - 1)] = std::move(text);
        return ConsistentLines(v);
    };
    auto linesWithBadCheck = ConsistentLines(base);
    // The right check for 778 would be -779.
    linesWithBadCheck[0] = "778\t-778";
    auto calibrationWithBadCheck = ConsistentLines(base);
    calibrationWithBadCheck[10] = "0.00076\t4294967220";  // the check of 0.00075
    auto linesWithOldChecksum = with(1, "778");
    linesWithOldChecksum[17] = ConsistentLines(base)[17];
    auto blankLineBeforeText = ConsistentLines(base);
    // Blank lines are skipped before numbers but not before an address text, where the empty line
    // is itself taken as the text.
    blankLineBeforeText[5] = "\r\n" + blankLineBeforeText[5];

    // The three messages follow the stages of the load: a value that cannot be read or does not
    // fit its type, a value that disagrees with its check number, and a total that disagrees with
    // the checksum. A missing or unreadable checksum belongs to the last stage, not to the first.
    const char* kRead = "Fehler beim Lesen der Einstellungen";
    const char* kInvalid = "Die gelesenen Daten sind ungültig";
    const char* kChecksum = "Die gelesenen Daten sind fehlerhaft";
    const std::vector<FailureCase> cases = {
        {"missing file", [](const std::string&) {}, "Fehler beim Laden der Einstellungen", MsgIcon::Error},
        {"a folder in its place", [](const std::string& p) { fs::create_directory(p); },
         "Fehler beim Laden der Einstellungen", MsgIcon::Error},
        // no writer ever comes: the start must not wait for one
        {"a named pipe in its place", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         "Fehler beim Laden der Einstellungen", MsgIcon::Error},
        {"empty file", bytes(""), kRead, MsgIcon::Error},
        {"ends after line 9", bytes(Join(ConsistentLines(base), 9) + "\r\n"), kRead, MsgIcon::Error},
        {"ends inside an address text", bytes(Join(ConsistentLines(base), 6) + "\r\n700 "), kRead, MsgIcon::Error},
        {"value not a number", bytes(Join(with(8, "x"))), kRead, MsgIcon::Error},
        {"check number not a number", bytes("500\tx\r\n"), kRead, MsgIcon::Error},
        {"signed value too large", bytes(Join(with(1, "2147483648"))), kRead, MsgIcon::Error},
        {"unsigned value too large", bytes(Join(with(9, "4294967296"))), kRead, MsgIcon::Error},
        {"icon index too large for 16 bits", bytes(Join(with(14, "65536"))), kRead, MsgIcon::Error},
        {"check number too large", bytes("500\t-4294967297\r\n"), kRead, MsgIcon::Error},
        {"calibration beyond a double", bytes(Join(with(10, "1e999"))), kRead, MsgIcon::Error},
        {"address text of 1000 characters", bytes(Join(with(7, std::string(999, '2') + " "))), kRead, MsgIcon::Error},
        {"address text of 999 characters", bytes(Join(with(7, std::string(998, '1') + " "))), kRead, MsgIcon::Error},
        {"value changed, check number not", bytes(Join(linesWithBadCheck)), kInvalid, MsgIcon::Warning},
        {"TAB inside an address text", bytes(Join(with(7, "632\t888 "))), kInvalid, MsgIcon::Warning},
        {"blank line before an address text", bytes(Join(blankLineBeforeText)), kInvalid, MsgIcon::Warning},
        {"calibration changed, check number not", bytes(Join(calibrationWithBadCheck)), kInvalid, MsgIcon::Warning},
        {"value and check changed, checksum not", bytes(Join(linesWithOldChecksum)), kChecksum, MsgIcon::Warning},
        {"checksum missing", bytes(Join(ConsistentLines(base), 17) + "\r\n"), kChecksum, MsgIcon::Warning},
        {"checksum not a number", bytes(Join(ConsistentLines(base), 17) + "\r\nx"), kChecksum, MsgIcon::Warning},
        {"checksum beyond 64 bits", bytes(Join(ConsistentLines(base), 17) + "\r\n99999999999999999999"), kChecksum,
         MsgIcon::Warning},
        {"IconRegister1 6", bytes(Join(with(14, "6"))), "Fehler bei der Iconauswahl des Register1", MsgIcon::Warning,
         true},
        {"IconRegister3 6", bytes(Join(with(15, "6"))), "Fehler bei der Iconauswahl des Register3", MsgIcon::Warning,
         true},
        {"IconGameport 6", bytes(Join(with(16, "6"))), "Fehler bei der Iconauswahl des Gameport Register",
         MsgIcon::Warning, true},
        {"MainIcon 18", bytes(Join(with(17, "18"))), "Fehler bei der Haupt-Iconauswahl", MsgIcon::Warning, true},
    };

    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away a folder or a pipe as well as a file, so each case begins with nothing under
        // that name.
        fs::remove_all(SettingsPath());
        c.prepare(SettingsPath());
        CMainDialog& d = Restart();
        // The notice of the start and exactly one error: the load stops at the first thing it
        // finds wrong.
        ASSERT_EQ(BoxCount(), 2u);
        EXPECT_EQ(LastBox().text, c.message);
        EXPECT_EQ(LastBox().caption, "Fehler");
        EXPECT_EQ(LastBox().icon, c.icon);
        EXPECT_EQ(LastBox().ownerTemplate, IDD_MAIN);
        // The defaults are in force, file values are gone.
        EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "500");
        EXPECT_EQ(probe::Settings(d).LptAddresses, "632 888 908 956 ");
        EXPECT_EQ(probe::Settings(d).GameportAddresses, "513 544 ");
        EXPECT_EQ(d.GetIcon(kE1Buttons[0]), 137);
        EXPECT_EQ(d.WindowIcon(), 128);
        // The address boxes hold the file's lists only when they were filled before the failure.
        const std::vector<std::string> lptItems{"700"}, gameportItems{"800", "900"};
        // A late failure resets the settings but leaves the lists as they were filled, which is
        // why list and setting can differ here.
        EXPECT_EQ(Items(d, IDC_LPT_ADDRESS), c.listsFromFile ? lptItems : kTemplateLptItems);
        EXPECT_EQ(Items(d, IDC_GAMEPORT_ADDRESS), c.listsFromFile ? gameportItems : kTemplateGameportItems);
    }
}

// Departures from the normal form that the loader has to accept. Each is checked by the 777 of the
// file, since defaults taken over silently would show 500.
TEST_F(SettingsFileTest, FilesThatLoadWithoutMessage) {
    const ValueTexts base = TextsOf(FileRecord());
    const auto lines = ConsistentLines(base);
    auto spaced = lines;
    spaced[1] = "\r\n\r\n  \t" + spaced[1];                      // blank lines and spaces before a value
    // The TAB stays and the white space follows it, so the check number stands two lines further
    // down.
    spaced[2].replace(spaced[2].find('\t'), 1, "\t\r\n \r\n ");  // and before a check number
    spaced[17] = "\r\n\r\n" + spaced[17];                        // and before the checksum
    auto unsignedCheck = lines;
    // 4294967295 - 777 = 4294966518, the same 32 bits as the usual -778. Both ways of writing them
    // must pass.
    unsignedCheck[0] = "777\t4294966518";  // the complement of 777, written unsigned
    ValueTexts longText = base;
    // 997 digits and the end space. One digit more is the case of 999 characters that fails above.
    longText[6] = std::string(997, '7') + " ";  // 998 characters: the longest that can be read back
    ValueTexts tiny = base;
    tiny[9] = "1e-400";  // too small for a double: reads as 0, only too large fails

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"CR LF line ends", Join(lines)},
        {"LF line ends", Join(lines, lines.size(), "\n")},
        {"bytes after the checksum", Join(lines) + "\r\nxyz\t12\r\n\x01\xff"},
        {"blank lines and spaces before numbers", Join(spaced)},
        {"check number written unsigned", Join(unsignedCheck)},
        {"calibration below the range of a double", ConsistentFile(tiny)},
        {"address text of 998 characters", ConsistentFile(longText)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        WriteFileBytes(SettingsPath(), file);
        CMainDialog& d = Restart();
        ExpectOnlyTheWarningBox();
        EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "777");
    }
    // The dialog left by the loop belongs to the last case, so the case with the long address text
    // has to stay at the end of the list.
    EXPECT_EQ(Items(*dlg, IDC_LPT_ADDRESS), std::vector<std::string>{std::string(997, '7')});
}

TEST_F(SettingsFileTest, CriterionOutsideTheItemsLoadsWithoutSelection) {
    ValueTexts v = TextsOf(SettingsRecord::Defaults());
    // The loader takes any number that fits the type. With no such item in the list, nothing is
    // selected and the setting keeps the 7.
    v[1] = "7";
    // A valid value beside the odd one: the second list must still be set.
    v[3] = "1";
    WriteFileBytes(SettingsPath(), ConsistentFile(v));
    CMainDialog& d = Start();
    ExpectOnlyTheWarningBox();
    EXPECT_EQ(probe::Settings(d).DefaultPatternCriterion, 7);
    EXPECT_EQ(d.ComboSelection(IDC_PATTERN_CRITERION), -1);
    EXPECT_EQ(d.ComboSelection(IDC_PROTOCOL_CRITERION), 1);
}

TEST_F(SettingsFileTest, AddressListsKeepOnlyRunsOfDigits) {
    struct Case {
        // The address text as it stands in the file, the items made from it, and the text that the
        // settings keep afterwards.
        const char* stored;
        std::vector<std::string> items;
        const char* field;
    };
    // Spaces separate and other characters vanish, so "0x378" closes up to "0378" and a text
    // without an end space gets one. The last literal is split after \xe4 because the digits
    // behind it would otherwise be read as part of the escape.
    const Case cases[] = {
        {"0x378  888 ", {"0378", "888"}, "0378 888 "},
        {"632 888", {"632", "888"}, "632 888 "},
        {"", {}, ""},
        {" \xe4"
         "12 ",
         {"12"},
         "12 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ValueTexts v = TextsOf(SettingsRecord::Defaults());
        // The same text goes into both address lines, so both lists are held to the same rules.
        v[6] = c.stored;
        v[5] = c.stored;
        WriteFileBytes(SettingsPath(), ConsistentFile(v));
        CMainDialog& d = Restart();
        ExpectOnlyTheWarningBox();
        EXPECT_EQ(Items(d, IDC_LPT_ADDRESS), c.items);
        EXPECT_EQ(probe::Settings(d).LptAddresses, c.field);
        EXPECT_EQ(Items(d, IDC_GAMEPORT_ADDRESS), c.items);
        EXPECT_EQ(probe::Settings(d).GameportAddresses, c.field);
    }
}

TEST_F(SettingsFileTest, CalibrationValuesRoundTripToSixDigits) {
    SettingsRecord r = SettingsRecord::Defaults();
    // The last one rounds up to 0.00075: its check must follow the written text
    // (scaled 75), not the value in memory (scaled 74).
    r.GameportCalibration[0] = 0.000123456789;
    // Too small to leave anything after scaling: 0.015 is cut to 0, whose check is 4294967295. The
    // written text has a three-digit exponent.
    r.GameportCalibration[1] = 1.5e-7;
    // Rounded to 1.23457e+006 in the file. Scaled this is 123457000000, of which the low 32 bits
    // are 3197915712, and 4294967295 - 3197915712 = 1097051583.
    r.GameportCalibration[2] = 1234567.0;
    r.GameportCalibration[3] = 0.000749999996;
    ASSERT_TRUE(SaveSettings(host, r).Ok());
    const std::string file = ReadFileBytes(SettingsPath());
    // The leading line end pins the first value to the start of a line, and the unbroken text
    // proves that the four values follow one another.
    EXPECT_NE(file.find("\r\n0.000123457\t4294967283\r\n"
                        "1.5e-007\t4294967295\r\n"
                        "1.23457e+006\t1097051583\r\n"
                        "0.00075\t4294967220\r\n"),
              std::string::npos)
        << file;

    CMainDialog& d = Start();
    ExpectOnlyTheWarningBox();
    // What comes back is the rounded text, not the value that was saved: the seventh digit and
    // those behind it are lost.
    EXPECT_EQ(probe::Settings(d).GameportCalibration[0], 0.000123457);
    EXPECT_EQ(probe::Settings(d).GameportCalibration[1], 1.5e-7);
    EXPECT_EQ(probe::Settings(d).GameportCalibration[2], 1234570.0);
    EXPECT_EQ(probe::Settings(d).GameportCalibration[3], 0.00075);
}

TEST_F(SettingsFileTest, TextsAreWrittenInWindows1252) {
    SettingsRecord r = SettingsRecord::Defaults();
    r.GameportAddresses = "513 ä€Ω 544 ";  // Ω has no byte in the code page
    ASSERT_TRUE(SaveSettings(host, r).Ok());
    const std::string file = ReadFileBytes(SettingsPath());
    // The check is made from the bytes written, with signed values: ä counts -28, € counts -128
    // and the question mark 63. The sum is 313, and 4294967295 - 313 = 4294966982.
    EXPECT_NE(file.find("\r\n513 \xe4\x80? 544 \t4294966982\r\n"), std::string::npos) << file;

    CMainDialog& d = Start();
    ExpectOnlyTheWarningBox();
    // The middle word has no digit at all, so it leaves no item, not even an empty one.
    EXPECT_EQ(Items(d, IDC_GAMEPORT_ADDRESS), (std::vector<std::string>{"513", "544"}));
}

TEST_F(SettingsFileTest, SavingReplacesTheOldFileAndLeavesNoTemporaryFile) {
    WriteFileBytes(SettingsPath(), "old");
    ASSERT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
    EXPECT_EQ(ReadFileBytes(SettingsPath()), kDefaultFile);
    // Counting what is in the folder finds a leftover under whatever name, not just the one ending
    // in .tmp.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenKeepsTheOldOne) {
    // The dialog is needed as owner of the boxes. There is no settings file yet, so the start
    // records its own load message; hence the counts below are compared with a value taken just
    // before.
    CMainDialog& d = Start();
    auto expectSaveBox = [&](const TestHost& h) {
        ASSERT_FALSE(h.boxes.empty());
        EXPECT_EQ(h.boxes.back().text, "Fehler beim Speichern der Einstellungen");
        EXPECT_EQ(h.boxes.back().caption, "Fehler");
        EXPECT_EQ(h.boxes.back().icon, MsgIcon::Error);
        EXPECT_EQ(h.boxes.back().ownerTemplate, IDD_MAIN);
    };

    {
        SCOPED_TRACE("folder cannot be made");
        // A plain file where a folder is needed makes the path impossible for every user, root
        // included.
        WriteFileBytes(folder + "a-file", "");
        TestHost elsewhere(folder + "a-file/no-such-folder/");
        EXPECT_FALSE(SaveSettingsShown(elsewhere, &d, SettingsRecord::Defaults()));
        EXPECT_EQ(elsewhere.boxes.size(), 1u);
        expectSaveBox(elsewhere);
        // The attempt must not harm the file that stands in the way.
        EXPECT_EQ(ReadFileBytes(folder + "a-file"), "");
    }
    WriteFileBytes(SettingsPath(), "old settings");
    {
        // No write bit at all: refused for every user, root included, where
        // the replace through a temporary file would have gone through.
        SCOPED_TRACE("read-only file");
        fs::permissions(SettingsPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const size_t before = BoxCount();
        EXPECT_FALSE(SaveSettingsShown(host, &d, SettingsRecord::Defaults()));
        EXPECT_EQ(BoxCount(), before + 1);
        expectSaveBox(host);
        EXPECT_EQ(ReadFileBytes(SettingsPath()), "old settings");
        EXPECT_EQ(fs::status(SettingsPath()).permissions(), fs::perms(0444));
        EXPECT_FALSE(fs::exists(SettingsPath() + ".tmp"));
        // Writable again, since the next part expects to fail on the file size and not on the
        // permissions.
        fs::permissions(SettingsPath(), fs::perms(0644));
    }
    {
        SCOPED_TRACE("disk full while writing");
        // A file size limit makes the write itself fail, as a full disk would.
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // The signal sent at the limit would end the test program by default. Ignored, it lets the
        // write return an error that the save can report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // 100 bytes are less than the new settings need, so the write fails part of the way
        // through. Only the soft limit is lowered, as that one may be raised again without special
        // rights.
        small.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const size_t before = BoxCount();
        // The result is kept and judged only after limit and signal are restored, so that the
        // checks and their output do not run under the small limit.
        const bool saved = SaveSettingsShown(host, &d, SettingsRecord::Defaults());
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(BoxCount(), before + 1);
        expectSaveBox(host);
        // A write that broke off half way must not have touched the old settings.
        EXPECT_EQ(ReadFileBytes(SettingsPath()), "old settings");
        EXPECT_FALSE(fs::exists(SettingsPath() + ".tmp"));
    }
}

TEST_F(SettingsFileTest, SavingKeepsTheFilesModeAndWritesThroughALink) {
    const auto mode = [](const std::string& p) { return fs::status(p).permissions(); };
    // Several modes, because a single one could happen to equal what a newly made file gets by
    // default.
    for (fs::perms m : {fs::perms(0600), fs::perms(0664), fs::perms(0640)}) {
        SCOPED_TRACE(int(m));
        WriteFileBytes(SettingsPath(), "old");
        // Set after writing, since the mode must be the one found by the save, whatever the file
        // was created with.
        fs::permissions(SettingsPath(), m);
        ASSERT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
        EXPECT_EQ(ReadFileBytes(SettingsPath()), kDefaultFile);
        EXPECT_EQ(mode(SettingsPath()), m);
    }
    fs::remove(SettingsPath());

    fs::create_directory(folder + "store");
    WriteFileBytes(folder + "store/real.dat", "old");
    fs::permissions(folder + "store/real.dat", fs::perms(0600));
    // A relative target counts from the folder of the link, so it leads to the file in store below
    // the program folder.
    fs::create_symlink("store/real.dat", SettingsPath());
    ASSERT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
    // Putting a new file over the link's own name would have cut the link and left the real file
    // old. Both must hold: the link remains and its target has the new bytes.
    EXPECT_TRUE(fs::is_symlink(SettingsPath()));
    EXPECT_EQ(ReadFileBytes(folder + "store/real.dat"), kDefaultFile);
    EXPECT_EQ(mode(folder + "store/real.dat"), fs::perms(0600));
    // The folder behind the link must be free of temporary files too.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + "store"), fs::directory_iterator()), 1);
    CMainDialog& d = Restart();
    ExpectOnlyTheWarningBox();
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "500");

    // A link that leads nowhere yet: the file is made where it points.
    fs::remove(SettingsPath());
    fs::create_symlink("store/new.dat", SettingsPath());
    ASSERT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
    EXPECT_TRUE(fs::is_symlink(SettingsPath()));
    EXPECT_EQ(ReadFileBytes(folder + "store/new.dat"), kDefaultFile);
}

TEST_F(SettingsFileTest, WithoutRoomForTheTemporaryFileAWritableFileIsWrittenInPlace) {
    // Shorter than the new settings, so writing in place has to lengthen the file; the case of a
    // longer one follows below.
    WriteFileBytes(SettingsPath(), "old settings, longer than nothing but shorter than the new ones");
    fs::permissions(SettingsPath(), fs::perms(0640));
    // Something that is no file of ours holds the name a temporary file once
    // had: the save goes by it.
    fs::create_directory(SettingsPath() + ".tmp");
    ASSERT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(ReadFileBytes(SettingsPath()), kDefaultFile);
    EXPECT_EQ(fs::status(SettingsPath()).permissions(), fs::perms(0640));
    // The folder that holds the name is neither removed nor replaced by the save.
    EXPECT_TRUE(fs::is_directory(SettingsPath() + ".tmp"));
    fs::remove(SettingsPath() + ".tmp");

    // A longer old file is cut to the new length.
    WriteFileBytes(SettingsPath(), kDefaultFile + std::string(5000, 'x'));
    fs::create_directory(SettingsPath() + ".tmp");
    ASSERT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
    EXPECT_EQ(ReadFileBytes(SettingsPath()), kDefaultFile);
    fs::remove(SettingsPath() + ".tmp");

    // A folder the user may not write to: saved all the same. (Root may write
    // there and goes through the temporary file; a user takes the in-place road.)
    fs::permissions(folder, fs::perms(0555));
    WriteFileBytes(SettingsPath(), "old");
    // Kept until the folder is writable again, so that the mode is restored before anything is
    // checked.
    const bool saved = SaveSettings(host, SettingsRecord::Defaults()).Ok();
    fs::permissions(folder, fs::perms(0755));
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFileBytes(SettingsPath()), kDefaultFile);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(SettingsFileTest, AMissingOrUnreadableChecksumCountsAsZero) {
    // The defaults total 10002064; this criterion makes the total all ones,
    // whose complement, and so the checksum, is 0.
    ValueTexts v = TextsOf(SettingsRecord::Defaults());
    // The default criterion is 0, so the total becomes 10002064 - 10002065 = -1, which is all ones
    // in 64 bits. The complement of that is 0.
    v[1] = "-10002065";
    const auto lines = ConsistentLines(v);
    // Checked first, because the other cases mean something only if the right checksum really is
    // 0.
    ASSERT_EQ(lines[17], "0");
    // The 17 value lines without a final line end, so each case decides what follows them.
    const std::string body = Join(lines, 17);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"checksum 0", body + "\r\n0"},
        {"checksum missing", body + "\r\n"},
        {"file ends after line 17", body},
        {"checksum not a number", body + "\r\nx"},
        {"checksum beyond 64 bits", body + "\r\n99999999999999999999"},
    };
    // The same odd endings are refused in the test of the broken files, where the right checksum
    // is not 0. They pass here only because an unreadable checksum is compared as 0.
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        WriteFileBytes(SettingsPath(), file);
        CMainDialog& d = Restart();
        ExpectOnlyTheWarningBox();
        // The odd value is in force, so the file was really loaded and not replaced by the
        // defaults. As it matches no item, the list shows no selection.
        EXPECT_EQ(probe::Settings(d).DefaultPatternCriterion, -10002065);
        EXPECT_EQ(d.ComboSelection(IDC_PATTERN_CRITERION), -1);
    }
}

}  // namespace
