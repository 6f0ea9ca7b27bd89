// SPDX-License-Identifier: GPL-3.0-or-later
// "Reset" and "Standardeinstellung" from the menu.
#include "settings/SettingsFile.h"
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
class ResetTest : public MainDialogTest {
protected:
    // A valid Settings.dat with other address lists and durations.
    void WriteOtherSettings() {
        SettingsRecord r = SettingsRecord::Defaults();
        r.LptAddresses = "100 200 ";
        r.GameportAddresses = "300 ";
        r.DefaultPatternDuration = 777;
        r.IconRegister1 = 3;
        ASSERT_TRUE(SaveSettings(host, r).Ok());
    }
};
}  // namespace

TEST_F(ResetTest, ResetStopsTimersForgetsTheLptChoiceAndReloads) {
    auto& d = Start();
    d.Click(IDC_SIMULATE);
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0 + 4);
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("muster.txt", "1\t1\t500\r\n0\t2\t500\r\n");
    d.TypeText(IDC_PATTERN_DURATION, "5000");
    d.Click(IDC_PATTERN_RUN);  // "Millisekunden": step and duration timers
    ASSERT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_DURATION));
    host.fileAnswers.push_back(folder + "Lauf.prt");
    d.Click(IDC_PROTOCOL_CREATE);
    d.Click(IDC_PROTOCOL_RUN);  // timers 3 and 4
    ASSERT_TRUE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
    const size_t boxes = BoxCount();
    d.ChooseMenu(ID_SETTINGS_RESET);

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Fehler beim Laden der Einstellungen");
    for (int id : {1, 2, 3, 4}) EXPECT_FALSE(host.TimerArmed(d, id)) << id;
    EXPECT_TRUE(d.IsEnabled(IDC_LPT_ADDRESS));
    EXPECT_TRUE(d.IsEnabled(IDC_GAMEPORT_ADDRESS));
    EXPECT_FALSE(d.IsEnabled(IDC_A1_BIT0));
    EXPECT_FALSE(d.IsEnabled(IDC_MODE_MANUAL));
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0 + 4), IDI_ROUND_GREEN_OFF);
    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);  // left as it was
    EXPECT_FALSE(probe::OutputsChosen(d));
    host.AdvanceMs(1000);  // nothing ticks any more
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
}

TEST_F(ResetTest, ResetWritesNoPortAndStandardSettingsShowsNoMessage) {
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0);
    host.bus.ClearLog();
    d.ChooseMenu(ID_SETTINGS_RESET);
    EXPECT_TRUE(host.bus.log.empty());  // the hardware keeps its last values

    d.SelectItem(IDC_LPT_ADDRESS, 1);
    const size_t boxes = BoxCount();
    d.ChooseMenu(ID_SETTINGS_DEFAULTS);
    EXPECT_EQ(BoxCount(), boxes);
    EXPECT_TRUE(host.bus.log.empty());
    EXPECT_TRUE(d.IsEnabled(IDC_LPT_ADDRESS));
}

TEST_F(ResetTest, ViewerHoldsOffResetButNotStandardSettings) {
    auto& d = Start();
    WriteFileBytes(folder + "p.prt", "Register A1/3\tRegister E1\r\n10000000 0000\t00000000\r\n");
    host.fileAnswers.push_back(folder + "p.prt");
    d.Click(IDC_VIEWER_LOAD);  // a protocol shown in the viewer
    ASSERT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 1);
    const size_t boxes = BoxCount();
    d.ChooseMenu(ID_SETTINGS_RESET);
    EXPECT_EQ(BoxCount(), boxes);
    EXPECT_FALSE(d.IsEnabled(IDC_LPT_ADDRESS));
    EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 1);

    d.ChooseMenu(ID_SETTINGS_DEFAULTS);
    EXPECT_TRUE(d.IsEnabled(IDC_LPT_ADDRESS));
    EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 0);
    EXPECT_FALSE(d.IsEnabled(IDC_VIEWER_NEXT));
    // the caption stays; the next press loads again
    EXPECT_EQ(d.GetText(IDC_VIEWER_LOAD), "Protokoll schließen");
    host.fileAnswers.push_back(folder + "p.prt");
    d.Click(IDC_VIEWER_LOAD);
    EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 1);
}

TEST_F(ResetTest, StandardSettingsKeepTheLoadedAddressListsUntilTheNextReset) {
    WriteOtherSettings();
    auto& d = Start();
    EXPECT_EQ(BoxCount(), 1u);  // only the warning
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "777");
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0), IDI_RECT_GREEN_OFF);
    ASSERT_EQ(d.ComboCount(IDC_LPT_ADDRESS), 2);

    d.ChooseMenu(ID_SETTINGS_DEFAULTS);
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "500");
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0), IDI_ROUND_GREEN_OFF);
    EXPECT_EQ(d.ComboCount(IDC_LPT_ADDRESS), 2);
    EXPECT_EQ(d.ComboItem(IDC_LPT_ADDRESS, 1), "200");
    EXPECT_EQ(d.ComboCount(IDC_GAMEPORT_ADDRESS), 1);
    EXPECT_EQ(probe::Settings(d).LptAddresses, "632 888 908 956 ");  // what the settings dialog would show

    d.ChooseMenu(ID_SETTINGS_RESET);
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "777");
    EXPECT_EQ(probe::Settings(d).LptAddresses, "100 200 ");
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    EXPECT_EQ(probe::LptAddressInUse(d), 200);
}
