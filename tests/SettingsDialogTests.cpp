// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog, opened from the menu as the user does.
#include <algorithm>
#include <functional>
#include <optional>

#include "settings/SettingsFile.h"
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
// The check number is the 32-bit complement of the value times 100000: 0.00075 gives 75, and
// 4294967295 - 75 = 4294967220. The text keeps its own line end, and it must stand above
// kDefaultsFile, which is built from it when the program starts.
const std::string kCalibrationLine = "0.00075\t4294967220\r\n";
// The last number is the 64-bit complement of the sum of all lines. Numbers count as themselves,
// address texts as the sum of their bytes (374 and 776) and each calibration value as 75. The
// total is 10002064, and 18446744073709551615 - 10002064 = 18446744073699549551.
const std::string kDefaultsFile = "500\t-501\r\n0\t-1\r\n10\t-11\r\n0\t-1\r\n100\t-101\r\n513 544 \t4294966921\r\n"
                                  "632 888 908 956 \t4294966519\r\n1\t4294967294\r\n10000000\t4284967295\r\n" +
                                  kCalibrationLine + kCalibrationLine + kCalibrationLine + kCalibrationLine +
                                  "0\t-1\r\n1\t-2\r\n2\t-3\r\n0\t-1\r\n18446744073699549551";

const std::string kCalibrationHint =
    "Kurzbeschreibung wie man den Gameport kalibriert:\n\nAls 1. setzt man alle Porteingänge auf low.\nDanach klickt "
    "man auf [ Aktualisieren ].\nDurch diesen Tastendruck werden die aktuellen Portwerte gehohlt.\nIst dass "
    "geschehen, setzt mal alle Eingänge auf high\nund klickt wieder auf [ Aktualisieren ].\nIst dies geschehen, "
    "übernimmt man die Werte indem man auf [ OK ]\nklickt.\n\nWenn man sich nicht sicher ist dass die Messergebnisse "
    "stimmen,\nkann man die Werte mehrmals aktualisieren bevor man auf [ OK ]\nklickt.\n\n!!!ACHTUNG!!!\nDiese "
    "Kalibrierung sollte mit der gleichen Schaltung erfolgen,\nmit der später die Messwerte erfasst werden.";
const std::string kNoGameport = "Die Gameport-Adresse muß erst eingestellt werden";
const std::string kSimulated = "Die Ports werden simuliert\nDa gibt's nichts zu kalibrieren!!!";

// Line n (1-based) of a settings file, without its line end.
std::string FileLine(const std::string& bytes, int n) {
    // Each turn jumps behind the next line end, so line n must exist. The last line has no line
    // end: find then gives npos, and substr cuts the huge length at the end of the text.
    // FileLine("a\r\nb", 2) starts at 3 and returns "b".
    size_t start = 0;
    for (int i = 1; i < n; ++i) start = bytes.find("\r\n", start) + 2;
    return bytes.substr(start, bytes.find("\r\n", start) - start);
}

// Common ground for the tests below: start the program on a known settings file, run a script
// inside the modal settings dialog, then look at the file, the main dialog and the message boxes
// recorded since the last mark.
class SettingsDialogTest : public MainDialogTest {
protected:
    // Starts with the defaults saved, so no load message gets in the way.
    CMainDialog& StartWithFile() {
        // The file must be there before Start, because the settings are loaded while the program
        // starts.
        WriteFileBytes(SettingsPath(), kDefaultsFile);
        auto& d = Start();
        // Marked after the start, so that the boxes of the start itself are not counted by
        // NewBoxes.
        boxesBefore = host.boxes.size();
        return d;
    }
    // "Manuelle Einstellungen" with what the user does in the dialog.
    void Edit(std::function<void(Dialog&)> script) {
        // The script is set before the menu command, since the dialog runs modally within
        // ChooseMenu. When Edit returns the script has run, so tests may capture locals by
        // reference and check them right after.
        host.ScriptModal(IDD_SETTINGS, std::move(script));
        dlg->ChooseMenu(ID_SETTINGS_EDIT);
    }
    std::vector<RecordedBox> NewBoxes() const {
        // A copy of the boxes from the mark to the end, empty if nothing was shown. The host's
        // list must not be shortened below the mark in between.
        return {host.boxes.begin() + std::ptrdiff_t(boxesBefore), host.boxes.end()};
    }
    // Read from disk at each call, so a test sees what was really written and not what the program
    // holds in memory.
    std::string File() const { return ReadFileBytes(SettingsPath()); }
    // The duration edit opens with a loaded pattern.
    void OpenPatternPanel() {
        // An output address, the automatic mode and a loaded pattern come first, in this order;
        // only then is the duration edit checked to be open for typing.
        dlg->SelectItem(IDC_LPT_ADDRESS, 1);
        dlg->Click(IDC_MODE_AUTOMATIC);
        LoadPatternFile("muster.txt", "1\t1\t500\r\n0\t2\t500\r\n");
        // A failed ASSERT leaves only this helper, not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(dlg->IsEnabled(IDC_PATTERN_DURATION));
        boxesBefore = host.boxes.size();
    }
    // Index of the first box that NewBoxes returns. Tests set it again after steps whose boxes are
    // not their concern.
    size_t boxesBefore = 0;
};
}  // namespace

TEST_F(SettingsDialogTest, OkOnTheDefaultsWritesTheWorkedExample) {
    Start();  // no Settings.dat: the defaults
    ASSERT_EQ(host.boxes.back().text, "Fehler beim Laden der Einstellungen");
    // Moves the mark behind the load message that was just checked, so that the boxes counted
    // below come from the settings dialog and the reload.
    boxesBefore = host.boxes.size();
    Edit([](Dialog& s) { s.Click(IDOK); });
    EXPECT_EQ(File(), kDefaultsFile);
    EXPECT_TRUE(NewBoxes().empty());  // the reload after OK finds the new file
}

// The duration is typed into the main dialog and is not in the file, so the settings dialog can
// only have it from the main dialog's field. The other values are those of the file.
TEST_F(SettingsDialogTest, ShowsTheMainDialogsCurrentValues) {
    auto& d = StartWithFile();
    OpenPatternPanel();
    d.TypeText(IDC_PATTERN_DURATION, "1234");
    Edit([](Dialog& s) {
        EXPECT_EQ(s.GetText(IDC_SET_PAUSE), "1");
        EXPECT_EQ(s.GetText(IDC_SET_LOOP_LIMIT), "10000000");
        EXPECT_EQ(s.GetText(IDC_SET_LPT_ADDRESSES), "632 888 908 956 ");
        EXPECT_EQ(s.GetText(IDC_SET_GAMEPORT_ADDRESSES), "513 544 ");
        EXPECT_EQ(s.GetText(IDC_SET_PATTERN_DURATION), "1234");
        EXPECT_EQ(s.GetText(IDC_SET_PATTERN_CRITERION), "0");
        EXPECT_EQ(s.GetText(IDC_SET_PROTOCOL_DURATION), "10");
        EXPECT_EQ(s.GetText(IDC_SET_PROTOCOL_CRITERION), "0");
        EXPECT_EQ(s.GetText(IDC_SET_PROTOCOL_CYCLE), "100");
        // The file stores the four icon choices as list positions: 0 and 1 for the two registers,
        // 2 for the gameport and 0 for the main icon.
        EXPECT_EQ(s.ComboSelection(IDC_SET_MAIN_ICON), 0);
        EXPECT_EQ(s.ComboSelection(IDC_SET_ICON_REG1), 0);
        EXPECT_EQ(s.ComboSelection(IDC_SET_ICON_REG3), 1);
        EXPECT_EQ(s.ComboSelection(IDC_SET_ICON_GAMEPORT), 2);
        EXPECT_EQ(s.ComboItem(IDC_SET_ICON_REG3, 1), "Rund-Gelb");
        s.Click(IDOK);
    });
    // Signed values carry their complement as the check: -1234 - 1 = -1235.
    EXPECT_EQ(FileLine(File(), 1), "1234\t-1235");
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "1234");
    EXPECT_TRUE(NewBoxes().empty());
}

// The main dialog reads its own fields before the settings dialog opens. A refusal there gives one
// message but does not stop the menu command.
TEST_F(SettingsDialogTest, RefusedMainDialogFieldStillOpensTheDialog) {
    auto& d = StartWithFile();
    OpenPatternPanel();
    // 0 lies just below the main dialog's range of 1 to 100000.
    d.TypeText(IDC_PATTERN_DURATION, "0");
    std::string shown;
    Edit([&](Dialog& s) {
        shown = s.GetText(IDC_SET_PATTERN_DURATION);
        s.Click(IDCANCEL);
    });
    auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Bitte eine ganze Zahl zwischen 1 und 100000 eingeben.");
    // The owner tells the two dialogs apart: this message belongs to the main dialog, as the
    // settings dialog was not yet the one asking.
    EXPECT_EQ(boxes[0].ownerTemplate, IDD_MAIN);
    EXPECT_EQ(shown, "0");  // a 32-bit number outside the range is read all the same
}

TEST_F(SettingsDialogTest, CancelChangesNothing) {
    const std::vector<std::pair<const char*, std::function<void(Dialog&)>>> ways = {
        {"Abbrechen", [](Dialog& s) { s.Click(IDCANCEL); }},
        {"Escape", [](Dialog& s) { s.PressKey(Dialog::Key::Escape); }},
        {"close box", [](Dialog& s) { s.Close(); }},
    };
    // Each way out gets a fresh file and a fresh program, so a change left by one cannot hide in
    // the next.
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        auto& d = StartWithFile();
        d.SelectItem(IDC_LPT_ADDRESS, 1);  // a reset would offer the list again
        Edit([&](Dialog& s) {
            // All three entries differ from what the file holds, so whichever of them slipped
            // through would show in a check below.
            s.TypeText(IDC_SET_PATTERN_DURATION, "42");
            s.TypeText(IDC_SET_LPT_ADDRESSES, "1 2 ");
            s.SelectItem(IDC_SET_ICON_REG1, 4);
            cancel(s);
            EXPECT_TRUE(s.IsEnded());
        });
        EXPECT_EQ(File(), kDefaultsFile);
        // Choosing an address locks the list. It is still locked here, which shows that no reset
        // has run.
        EXPECT_FALSE(d.IsEnabled(IDC_LPT_ADDRESS));
        EXPECT_TRUE(probe::OutputsChosen(d));
        EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "500");
        // Four items are those of the file; the typed "1 2 " would have left two.
        EXPECT_EQ(d.ComboCount(IDC_LPT_ADDRESS), 4);
        EXPECT_EQ(probe::A1Icons(d).Off, IDI_ROUND_GREEN_OFF);
        EXPECT_TRUE(NewBoxes().empty());
    }
}

TEST_F(SettingsDialogTest, OutOfRangeValueKeepsTheDialogOpen) {
    // One field is spoiled per case and the rest stay valid, so the message and the focus must
    // come from that field. 999 is one below the lowest loop limit and 4294967296 one above the
    // highest. An empty field gets the message without a range.
    struct Case {
        int id;
        const char* typed;
        std::string message;
    } cases[] = {
        {IDC_SET_PATTERN_DURATION, "0", "Bitte eine ganze Zahl zwischen 1 und 2147483647 eingeben."},
        {IDC_SET_LOOP_LIMIT, "999", "Bitte eine ganze Zahl zwischen 1000 und 4294967295 eingeben."},
        {IDC_SET_LOOP_LIMIT, "4294967296", "Bitte eine ganze Zahl zwischen 1000 und 4294967295 eingeben."},
        {IDC_SET_PATTERN_CRITERION, "3", "Bitte eine ganze Zahl zwischen 0 und 2 eingeben."},
        {IDC_SET_PROTOCOL_DURATION, "0", "Bitte eine ganze Zahl zwischen 1 und 2147483647 eingeben."},
        {IDC_SET_PROTOCOL_CRITERION, "2", "Bitte eine ganze Zahl zwischen 0 und 1 eingeben."},
        {IDC_SET_PROTOCOL_CYCLE, "9", "Bitte eine ganze Zahl zwischen 10 und 2147483647 eingeben."},
        {IDC_SET_PAUSE, "", "Bitte eine ganze Zahl eingeben."},
        {IDC_SET_LOOP_LIMIT, "", "Bitte eine ganze Zahl eingeben."},
        {IDC_SET_PATTERN_DURATION, "", "Bitte eine ganze Zahl eingeben."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        StartWithFile();
        bool open = false;
        int focus = 0;
        Edit([&](Dialog& s) {
            s.TypeText(c.id, c.typed);
            s.Click(IDOK);
            // Taken inside the script, while the dialog is still there to be asked; after Edit the
            // run is over.
            open = !s.IsEnded();
            focus = s.FocusId();
        });
        EXPECT_TRUE(open);
        // The focus goes to the refused field, so the user can correct it at once.
        EXPECT_EQ(focus, c.id);
        auto boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].ownerTemplate, IDD_SETTINGS);
        // A refusal writes nothing at all, not even the fields that were valid.
        EXPECT_EQ(File(), kDefaultsFile);
    }
}

// The counterpart of the refused values above: the lowest values, and the highest for the duration
// and the pattern criterion, pass the dialog, the file and the reload.
TEST_F(SettingsDialogTest, BoundsAreAccepted) {
    StartWithFile();
    Edit([](Dialog& s) {
        s.TypeText(IDC_SET_PAUSE, "0");
        s.TypeText(IDC_SET_LOOP_LIMIT, "1000");
        s.TypeText(IDC_SET_PATTERN_DURATION, "2147483647");
        s.TypeText(IDC_SET_PATTERN_CRITERION, "2");
        s.TypeText(IDC_SET_PROTOCOL_DURATION, "1");
        s.TypeText(IDC_SET_PROTOCOL_CRITERION, "1");
        s.TypeText(IDC_SET_PROTOCOL_CYCLE, "10");
        s.Click(IDOK);
    });
    const std::string f = File();
    // The highest duration still has a check within 32 signed bits: -2147483647 - 1 = -2147483648.
    EXPECT_EQ(FileLine(f, 1), "2147483647\t-2147483648");
    EXPECT_EQ(FileLine(f, 2), "2\t-3");
    EXPECT_EQ(FileLine(f, 3), "1\t-2");
    EXPECT_EQ(FileLine(f, 4), "1\t-2");
    EXPECT_EQ(FileLine(f, 5), "10\t-11");
    // Pause and loop limit are unsigned, so their checks are taken from 4294967295: 0 gives
    // 4294967295 itself and 1000 gives 4294966295.
    EXPECT_EQ(FileLine(f, 8), "0\t4294967295");
    EXPECT_EQ(FileLine(f, 9), "1000\t4294966295");
    // in force after the reload
    EXPECT_EQ(probe::Settings(*dlg).PauseMs, 0u);
    EXPECT_EQ(probe::Settings(*dlg).GameportLoopLimit, 1000u);
    EXPECT_EQ(dlg->ComboSelection(IDC_PATTERN_CRITERION), 2);
    EXPECT_EQ(dlg->ComboSelection(IDC_PROTOCOL_CRITERION), 1);
    EXPECT_EQ(dlg->GetText(IDC_PROTOCOL_CYCLE), "10");
}

TEST_F(SettingsDialogTest, AddressTextsStopAtWhatTheFileCanHoldAndReadBack) {
    auto& d = StartWithFile();
    std::string many;
    // 600 pairs make 1200 characters, well past the 998 that the edit takes.
    for (int i = 0; i < 600; ++i) many += "1 ";
    size_t typed = 0;
    Edit([&](Dialog& s) {
        s.TypeText(IDC_SET_LPT_ADDRESSES, many);
        typed = s.GetText(IDC_SET_LPT_ADDRESSES).size();
        s.Click(IDOK);
    });
    // Typing stops after 499 whole pairs of "1 ", hence 499 list items after the reload. A longer
    // text would be written but refused when the file is read again.
    EXPECT_EQ(typed, 998u);
    EXPECT_TRUE(NewBoxes().empty());  // saved and loaded back
    EXPECT_EQ(d.ComboCount(IDC_LPT_ADDRESS), 499);
}

TEST_F(SettingsDialogTest, ListsAtTheLimitOfTheFileLoadAndConfirmUnchanged) {
    // 998 characters without an end space: the loader makes 999 of them.
    std::string full = "11";
    // 2 + 498 * 2 = 998 characters, and 1 + 498 = 499 numbers.
    for (int i = 0; i < 498; ++i) full += " 1";
    SettingsRecord r = SettingsRecord::Defaults();
    r.LptAddresses = full;
    r.GameportAddresses = full;
    // Saved without the dialog, so that the start has to cope with a full-length text that lacks
    // its end space.
    ASSERT_TRUE(SaveSettings(host, r).Ok());
    const std::string saved = File();
    auto& d = Start();
    boxesBefore = host.boxes.size();
    EXPECT_EQ(probe::Settings(d).LptAddresses.size(), 999u);
    size_t shown = 0;
    Edit([&](Dialog& s) {
        shown = s.GetText(IDC_SET_LPT_ADDRESSES).size();
        s.Click(IDOK);
    });
    EXPECT_EQ(shown, 999u);
    EXPECT_TRUE(NewBoxes().empty());
    // The dialog showed 999 characters, yet the file has the same 998 again: the end space which
    // the loader added is not written back when there is no room for it.
    EXPECT_EQ(File(), saved);  // the same lines again, so they load again
    EXPECT_EQ(d.ComboCount(IDC_LPT_ADDRESS), 499);
    EXPECT_EQ(d.ComboCount(IDC_GAMEPORT_ADDRESS), 499);

    // Only the one end space is free: a 999th character of its own is refused.
    bool open = false;
    Edit([&](Dialog& s) {
        // SetText puts the whole text in at once, where typing would stop at the limit. The 999th
        // character is a digit, so dropping an end space cannot help and OK has to refuse.
        s.SetText(IDC_SET_GAMEPORT_ADDRESSES, full + "2");
        s.Click(IDOK);
        // Asked before the cancel below, which ends the dialog in any case.
        open = !s.IsEnded();
        s.Click(IDCANCEL);
    });
    EXPECT_TRUE(open);
    auto boxes = NewBoxes();
    // The mark was not moved after the first Edit, which showed no box, so this one is the
    // refusal.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Bitte nicht mehr als 998 Zeichen eingeben.");
    EXPECT_EQ(File(), saved);
}

TEST_F(SettingsDialogTest, AddressTextLimitCountsCharacters) {
    auto& d = StartWithFile();
    std::string typed;
    for (int i = 0; i < 500; ++i) typed += "1ä";  // 1000 characters, 1500 bytes
    std::string kept;
    Edit([&](Dialog& s) {
        s.TypeText(IDC_SET_LPT_ADDRESSES, typed);
        kept = s.GetText(IDC_SET_LPT_ADDRESSES);
        s.Click(IDOK);
    });
    // Each "1ä" is three bytes in UTF-8, and 998 characters are 499 such pairs: 499 * 3 = 1497
    // bytes. A limit counted in bytes would cut earlier and could split the last letter.
    EXPECT_EQ(kept, typed.substr(0, 1497));  // 998 characters, the last one whole
    EXPECT_TRUE(NewBoxes().empty());
    // one byte per character in the file: the line reads back
    EXPECT_EQ(FileLine(File(), 7).find('\t'), 998u);
    // The loader drops the letters without ending the number there, so the 499 ones run together
    // into a single item.
    ASSERT_EQ(d.ComboCount(IDC_LPT_ADDRESS), 1);
    EXPECT_EQ(d.ComboItem(IDC_LPT_ADDRESS, 0), std::string(499, '1'));
}

TEST_F(SettingsDialogTest, IconsChosenAreInForceAfterOk) {
    auto& d = StartWithFile();
    Edit([](Dialog& s) {
        s.SelectItem(IDC_SET_ICON_REG1, 3);  // "Rechteck-Grün"
        s.SelectItem(IDC_SET_MAIN_ICON, 5);  // "Smyly2"
        s.Click(IDOK);
    });
    const std::string f = File();
    EXPECT_EQ(FileLine(f, 14), "3\t-4");
    EXPECT_EQ(FileLine(f, 15), "1\t-2");
    EXPECT_EQ(FileLine(f, 16), "2\t-3");
    EXPECT_EQ(FileLine(f, 17), "5\t-6");
    EXPECT_EQ(d.WindowIcon(), IDI_SMILEY2);
    // OK has reset the program, so the address and the mode have to be chosen anew before an
    // output can be switched.
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0);
    // One clicked bit and one left alone show both pictures of the chosen pair. Register 3 keeps
    // its own choice, the yellow one.
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0), IDI_RECT_GREEN_ON);
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0 + 1), IDI_RECT_GREEN_OFF);
    EXPECT_EQ(d.GetIcon(IDC_A3_BIT0), IDI_ROUND_YELLOW_OFF);
}

TEST_F(SettingsDialogTest, OkResetsTheProgram) {
    auto& d = StartWithFile();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    Edit([](Dialog& s) { s.Click(IDOK); });
    // The list is open again and the output buttons are locked, as before an address was chosen.
    EXPECT_TRUE(d.IsEnabled(IDC_LPT_ADDRESS));
    EXPECT_FALSE(probe::OutputsChosen(d));
    EXPECT_FALSE(d.IsEnabled(IDC_A1_BIT0));
}

TEST_F(SettingsDialogTest, FailedSaveStillEndsWithOkAndResets) {
    auto& d = StartWithFile();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    // The file has to go first, since a folder cannot be made under a name that is in use. A
    // folder there makes both the save and the later reload fail.
    std::filesystem::remove(SettingsPath());
    std::filesystem::create_directory(SettingsPath());  // cannot be written as a file
    bool endedOk = false;
    Edit([&](Dialog& s) {
        s.TypeText(IDC_SET_PATTERN_DURATION, "42");
        s.Click(IDOK);
        endedOk = s.IsEnded() && s.Result() == IDOK;
    });
    EXPECT_TRUE(endedOk);
    auto boxes = NewBoxes();
    // Only the first box is checked, because the reload that follows may add its own message about
    // the folder.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "Fehler beim Speichern der Einstellungen");
    EXPECT_EQ(boxes[0].caption, "Fehler");
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(boxes[0].ownerTemplate, IDD_SETTINGS);
    EXPECT_TRUE(d.IsEnabled(IDC_LPT_ADDRESS));  // reset all the same
    // The typed value reached no file, so the reload cannot bring it back.
    EXPECT_NE(d.GetText(IDC_PATTERN_DURATION), "42");
}

// Without a reset there is no reload, so the dialog hands its values to the main dialog's controls
// itself. This path differs from the loader in several points, which the checks below hold fast.
TEST_F(SettingsDialogTest, WhileTheViewerHoldsTheProgramOkTakesOverDirectly) {
    auto& d = StartWithFile();
    probe::SetViewerShowsProtocol(d, true);  // as after loading a protocol into the viewer: no reset
    Edit([](Dialog& s) {
        s.TypeText(IDC_SET_LPT_ADDRESSES, "0x378  888");
        s.TypeText(IDC_SET_GAMEPORT_ADDRESSES, " abc ");
        s.TypeText(IDC_SET_PATTERN_DURATION, "777");
        s.TypeText(IDC_SET_PATTERN_CRITERION, "2");
        s.TypeText(IDC_SET_PROTOCOL_CRITERION, "1");
        s.TypeText(IDC_SET_PROTOCOL_CYCLE, "250");
        s.TypeText(IDC_SET_LOOP_LIMIT, "5000");
        s.SelectItem(IDC_SET_ICON_REG1, 3);
        s.Click(IDOK);
    });
    ASSERT_EQ(d.ComboCount(IDC_LPT_ADDRESS), 2);
    // Split at spaces only, with the double space giving no empty item. The loader would keep just
    // the digits and make "0378" of it.
    EXPECT_EQ(d.ComboItem(IDC_LPT_ADDRESS, 0), "0x378");
    EXPECT_EQ(d.ComboItem(IDC_LPT_ADDRESS, 1), "888");
    ASSERT_EQ(d.ComboCount(IDC_GAMEPORT_ADDRESS), 1);
    EXPECT_EQ(d.ComboItem(IDC_GAMEPORT_ADDRESS, 0), "abc");
    EXPECT_EQ(d.ComboSelection(IDC_PATTERN_CRITERION), 2);
    EXPECT_EQ(d.ComboSelection(IDC_PROTOCOL_CRITERION), 1);
    // The list shows 2 while the stored default is still 0: only the control was set.
    EXPECT_EQ(probe::Settings(d).DefaultPatternCriterion, 0);  // the field itself stays
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "777");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_CYCLE), "250");
    EXPECT_EQ(probe::Settings(d).GameportLoopLimit, 5000u);
    // address texts and icons wait for the next reload
    EXPECT_EQ(probe::Settings(d).LptAddresses, "632 888 908 956 ");
    EXPECT_EQ(probe::A1Icons(d).Off, IDI_ROUND_GREEN_OFF);
    // The file already has the new icon, although the window still shows the old one.
    EXPECT_EQ(FileLine(File(), 14), "3\t-4");
}

// ---------------------------------------------------------------- calibration

TEST_F(SettingsDialogTest, CalibrationIsRefusedWithoutARealGameport) {
    // The second case meets both reasons at once and expects the gameport message, so the missing
    // address is tested before the simulation.
    struct Case {
        const char* name;
        bool simulate, gameport;
        std::string text, caption;
        MsgIcon icon;
    } cases[] = {
        {"simulated", true, true, kSimulated, "Ahm, ich glaube diese Auswahl war etwas Sinnlos", MsgIcon::Information},
        {"no gameport, simulated", true, false, kNoGameport, "Fehler", MsgIcon::Warning},
        {"no gameport", false, false, kNoGameport, "Fehler", MsgIcon::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = StartWithFile();
        if (c.simulate) d.Click(IDC_SIMULATE);
        if (c.gameport) d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        // Choosing things in the main dialog is over here; from now on the list names just the
        // dialogs that the menu command opens.
        host.modalRuns.clear();
        bool open = false;
        Edit([&](Dialog& s) {
            s.Click(IDC_SET_CALIBRATE);
            open = !s.IsEnded();
        });
        EXPECT_TRUE(open);
        auto boxes = NewBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].icon, c.icon);
        EXPECT_EQ(boxes[0].ownerTemplate, IDD_SETTINGS);
        // Only the settings dialog has run: the refusal comes before the calibration dialog is
        // opened.
        EXPECT_EQ(host.modalRuns, std::vector<int>{IDD_SETTINGS});
    }
}

TEST_F(SettingsDialogTest, EnterStartsTheCalibrationNotOk) {
    StartWithFile();
    bool open = false;
    Edit([&](Dialog& s) {
        // No gameport is chosen, so the message about it proves that Enter pressed the calibration
        // button. OK would have ended the dialog.
        s.PressKey(Dialog::Key::Enter);
        open = !s.IsEnded();
    });
    EXPECT_TRUE(open);
    auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNoGameport);
    EXPECT_EQ(File(), kDefaultsFile);
}

// A gameport list of "0" offers address 0, which stands for no gameport.
TEST_F(SettingsDialogTest, GameportAddressZeroIsNoGameportToCalibrate) {
    auto& d = StartWithFile();
    Edit([](Dialog& s) {
        // The list is changed by way of the dialog, and the reload after OK then offers the "0" as
        // an item to choose.
        s.TypeText(IDC_SET_GAMEPORT_ADDRESSES, "0");
        s.Click(IDOK);
    });
    ASSERT_EQ(d.ComboItem(IDC_GAMEPORT_ADDRESS, 0), "0");
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    boxesBefore = host.boxes.size();
    host.modalRuns.clear();
    // Emptied last, so that any port access found below must come from the calibration attempt.
    host.bus.ClearLog();
    Edit([](Dialog& s) { s.Click(IDC_SET_CALIBRATE); });
    auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNoGameport);
    EXPECT_EQ(host.modalRuns, std::vector<int>{IDD_SETTINGS});
    EXPECT_TRUE(host.bus.log.empty());
}

TEST_F(SettingsDialogTest, RefusedLoopLimitStopsTheCalibration) {
    auto& d = StartWithFile();
    // With a gameport chosen and no simulation, the loop limit is the only thing left to refuse.
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    host.modalRuns.clear();
    Edit([](Dialog& s) {
        s.TypeText(IDC_SET_LOOP_LIMIT, "999");
        s.Click(IDC_SET_CALIBRATE);
    });
    auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Bitte eine ganze Zahl zwischen 1000 und 4294967295 eingeben.");
    EXPECT_EQ(host.modalRuns, std::vector<int>{IDD_SETTINGS});
}

namespace {
// Adds a gameport that answers on the bus, so that calibration can really measure. The fixture's
// default file supplies the matching address.
class CalibrateFromSettingsTest : public SettingsDialogTest {
protected:
    // A real gameport chosen, ports not simulated.
    CMainDialog& StartWithGameport() {
        // The same address as the first item of the file's list "513 544 ", which is chosen below;
        // otherwise the measurement would ask a port where no gameport is.
        host.bus.gameport.address = 513;
        auto& d = StartWithFile();
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        host.modalRuns.clear();
        host.bus.ClearLog();
        return d;
    }
    std::vector<std::string> CalibrationLines() const {
        const std::string f = File();
        return {FileLine(f, 10), FileLine(f, 11), FileLine(f, 12), FileLine(f, 13)};
    }
};
}  // namespace

TEST_F(CalibrateFromSettingsTest, MidpointsAreSavedWithOk) {
    auto& d = StartWithGameport();
    // Both scripts must be in place before the menu command, as the calibration dialog runs nested
    // inside the settings dialog.
    host.ScriptModal(IDD_CALIBRATE, [this](Dialog& c) {
        host.bus.gameport.readCostNs = 100000;
        // The axes end after 0, 100000, 200000 and 300000 ns, but time passes in whole reads of
        // 100000 ns. So even the first axis measures one read, the same as the second.
        for (int k = 0; k < 4; ++k) host.bus.gameport.axisNs[k] = 100000 * k;
        c.Click(IDC_CAL_UPDATE);  // 0.0001, 0.0001, 0.0002, 0.0003 s
        host.bus.gameport.readCostNs = 400000;
        c.Click(IDC_CAL_UPDATE);  // 0.0004 s each
        c.Click(IDOK);
    });
    Edit([](Dialog& s) {
        s.Click(IDC_SET_CALIBRATE);
        s.Click(IDOK);
    });
    EXPECT_EQ(host.modalRuns, (std::vector<int>{IDD_SETTINGS, IDD_CALIBRATE}));
    auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kCalibrationHint);
    EXPECT_EQ(boxes[0].caption, "Hinweis");
    EXPECT_EQ(boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes[0].ownerTemplate, IDD_SETTINGS);
    auto lines = CalibrationLines();
    // Half way between the lowest and highest measurement: (0.0001 + 0.0004) / 2 = 0.00025 for the
    // first two, (0.0002 + 0.0004) / 2 = 0.0003 and (0.0003 + 0.0004) / 2 = 0.00035.
    EXPECT_EQ(lines[0].substr(0, lines[0].find('\t')), "0.00025");
    EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "0.00025");
    EXPECT_EQ(lines[2].substr(0, lines[2].find('\t')), "0.0003");
    EXPECT_EQ(lines[3].substr(0, lines[3].find('\t')), "0.00035");
    // in force after the reload
    EXPECT_DOUBLE_EQ(probe::Settings(d).GameportCalibration[0], 0.00025);
    EXPECT_DOUBLE_EQ(probe::Settings(d).GameportCalibration[3], 0.00035);
}

TEST_F(CalibrateFromSettingsTest, CalibrationThatEndsWithoutOkKeepsTheValues) {
    // All cases make one update first, so there are measured values that could wrongly be taken
    // over. The settings dialog is then confirmed with OK, which does write the file.
    struct Case {
        const char* name;
        bool neverEnds;
        std::function<void(Dialog&)> end;  // after one update
        size_t boxes;                      // the hint, and the failure
    } cases[] = {
        {"Abbrechen", false, [](Dialog& c) { c.Click(IDCANCEL); }, 1},
        {"close box", false, [](Dialog& c) { c.Close(); }, 1},
        {"failed update", true, [](Dialog&) {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithGameport();
        host.bus.gameport.readCostNs = 400000;
        // Without a time the axis never ends and the update runs into the loop limit. The other
        // cases set the axis back to 0, since the host is shared by all passes.
        host.bus.gameport.axisNs[1] = c.neverEnds ? std::nullopt : std::optional<int64_t>(0);
        host.ScriptModal(IDD_CALIBRATE, [&](Dialog& cal) {
            cal.Click(IDC_CAL_UPDATE);
            c.end(cal);
        });
        Edit([](Dialog& s) {
            s.TypeText(IDC_SET_LOOP_LIMIT, "1000");  // the limit typed here is the one used
            s.Click(IDC_SET_CALIBRATE);
            s.Click(IDOK);
        });
        EXPECT_EQ(NewBoxes().size(), c.boxes);
        if (c.neverEnds) {
            EXPECT_EQ(host.boxes.back().ownerTemplate, IDD_CALIBRATE);
            // The limit of 1000 typed in the settings dialog gives 1001 reads; the 10000000 of the
            // file would have allowed far more.
            EXPECT_EQ(host.bus.ReadCount(513), 1001u);
        }
        // FileLine cuts the line end off while kCalibrationLine has one, so it is added for the
        // comparison.
        for (const auto& line : CalibrationLines()) EXPECT_EQ(line + "\r\n", kCalibrationLine);
    }
}

TEST_F(CalibrateFromSettingsTest, CalibratedValuesAreLostWithAbbrechen) {
    StartWithGameport();
    host.bus.gameport.readCostNs = 400000;
    host.ScriptModal(IDD_CALIBRATE, [](Dialog& c) {
        c.Click(IDC_CAL_UPDATE);
        c.Click(IDOK);
    });
    Edit([](Dialog& s) {
        s.Click(IDC_SET_CALIBRATE);
        s.Click(IDCANCEL);
    });
    // Shows that the calibration did take place. Its OK passes the values only to the settings
    // dialog, and the cancel there drops them before they reach the file.
    EXPECT_EQ(host.modalRuns, (std::vector<int>{IDD_SETTINGS, IDD_CALIBRATE}));
    EXPECT_EQ(File(), kDefaultsFile);
}
