// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, idle state, address choice, port rights, exit and About box.
#include <set>

#include "app/CMainApp.h"
#include "ports/ValueConverter.h"
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
// Ids of the controls that must be enabled right after start-up, before an address is chosen. The
// idle-state test compares every control with a non-negative id against this set, so a control
// that starts enabled needs an entry here.
const std::set<int> kIdleEnabled = {IDC_LPT_ADDRESS, IDC_GAMEPORT_ADDRESS, IDC_SIMULATE,    IDC_LIST_SUPPRESSED,
                                    IDC_A_PANEL,     IDC_E_PANEL,          IDC_VIEWER_LOAD, IDC_PROTOCOL_LIST,
                                    IDC_LIST_SAVE,   IDC_LIST_SAVE_AS,     IDC_LIST_CLEAR};
}

// The expected values follow from value = value * 10 + (character - 48), applied to every
// character whether it is a digit or not. "5a" gives 5 * 10 + (97 - 48) = 99, and a leading zero
// does not switch to octal, so "0378" stays 378. Empty text leaves the starting value 0.
TEST(ValueConverterTest, ParseDecimalAddsEveryCharacterAndWraps) {
    ValueConverter vc;
    struct Case {
        std::string text;
        int32_t value;
    } cases[] = {
        {"", 0},
        {"888", 888},
        {"0378", 378},
        {"5a", 99},
        {"632", 632},
        {"-1", -29},        // '-' is 45: (45 - 48) * 10 + 1
        {"4294967296", 0},  // wraps in 32 bits
        {"2147483648", INT32_MIN},
        {"\xC3\xA4", (int32_t(int8_t(0xC3)) - 48) * 10 + int32_t(int8_t(0xA4)) - 48},  // signed characters
    };
    // The text is streamed into the message because the loop sets no trace, so this is what
    // identifies the failing row.
    for (const auto& c : cases) EXPECT_EQ(vc.ParseDecimal(c.text), c.value) << c.text;
}

TEST_F(MainDialogTest, WarningComesFirstThenTheIdleState) {
    auto& d = Start();
    // ASSERT rather than EXPECT, because a failure must end the test before boxes[0] is indexed.
    ASSERT_GE(BoxCount(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "<<< !!! WICHTIGER HINWEIS !!! >>>");
    EXPECT_EQ(host.boxes[0].text,
              "<<< !!! ACHTUNG !!! >>>\n\nDie Benutzung des Programms geschieht auf eigene Gefahr\n\nIch übernehme "
              "keine Haftung für Schäden die durch dieses Programm entstehen\nmfg Ambrost");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Warning);
    EXPECT_EQ(host.boxes[0].ownerTemplate, IDD_MAIN);
    // without Settings.dat the load fails after the warning, then the defaults apply
    ASSERT_EQ(BoxCount(), 2u);
    EXPECT_EQ(host.boxes[1].text, "Fehler beim Laden der Einstellungen");

    for (const auto& c : d.Controls()) {
        // Controls with a negative template id are left out. For the rest the comparison works
        // both ways: an enabled control missing from the set fails just like a listed one that is
        // disabled.
        if (c.tpl->id < 0) continue;
        EXPECT_EQ(c.enabled, kIdleEnabled.count(c.tpl->id) == 1) << "control " << c.tpl->id;
    }
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "500");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_DURATION), "10");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_CYCLE), "100");
    EXPECT_EQ(d.ComboSelection(IDC_PATTERN_CRITERION), 0);
    EXPECT_EQ(d.ComboSelection(IDC_PROTOCOL_CRITERION), 0);
    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_OWN_CYCLE), 1);
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 0);
    // default icons: A1 green, A3 yellow, E1 red, all off; window icon 128
    EXPECT_EQ(d.GetIcon(IDC_A1_BIT0 + 7), IDI_ROUND_GREEN_OFF);
    EXPECT_EQ(d.GetIcon(IDC_A3_BIT0), IDI_ROUND_YELLOW_OFF);
    EXPECT_EQ(d.GetIcon(kE1Buttons[0]), IDI_ROUND_RED_OFF);
    EXPECT_EQ(d.WindowIcon(), IDI_MAIN);
    EXPECT_EQ(d.ComboCount(IDC_LPT_ADDRESS), 4);
    ASSERT_EQ(d.SystemMenuExtras().size(), 2u);
    EXPECT_EQ(d.SystemMenuExtras()[1].text, "&Info über Quendrix...");
    // The log holds reads as well as writes, so start-up may not touch a port in either direction.
    EXPECT_TRUE(host.bus.log.empty());
}

// The two choices open separate halves of the panel: the LPT address enables modes, output bits
// and output inversion, while the input bits and protocol creation stay disabled until the
// gameport address is chosen too.
TEST_F(MainDialogTest, ChoosingAddressesOpensEachSide) {
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    EXPECT_EQ(probe::LptAddressInUse(d), 888);
    EXPECT_FALSE(d.IsEnabled(IDC_LPT_ADDRESS));
    for (int id : {IDC_MODE_OFF, IDC_MODE_AUTOMATIC, IDC_MODE_MANUAL, IDC_A1_BIT0, IDC_A1_BIT0 + 7, IDC_A3_BIT0 + 3,
                   IDC_INVERT_ALL_OUTPUTS, kOutputInvertBoxes[0], kOutputInvertBoxes[11]})
        EXPECT_TRUE(d.IsEnabled(id)) << id;
    EXPECT_FALSE(d.IsEnabled(kE1Buttons[0]));
    EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_CREATE));
    EXPECT_TRUE(host.bus.Writes().empty());  // the first write comes with the next cycle
    d.SelectItem(IDC_LPT_ADDRESS, 2);        // disabled: no second choice
    EXPECT_EQ(probe::LptAddressInUse(d), 888);

    d.SelectItem(IDC_GAMEPORT_ADDRESS, 1);
    EXPECT_EQ(probe::GameportAddressInUse(d), 544);
    EXPECT_FALSE(d.IsEnabled(IDC_GAMEPORT_ADDRESS));
    for (int id : {IDC_PROTOCOL_CREATE, IDC_INVERT_ALL_INPUTS, kE1Buttons[0], kE1Buttons[7], IDC_INVERT_INPUT_BIT0 + 7})
        EXPECT_TRUE(d.IsEnabled(id)) << id;
    // Each pair is a first port and a number of ports, in the order of the choices. 888 with 3
    // reaches up to 890, the port that receives the control byte; the gameport needs just 544.
    EXPECT_EQ(host.bus.claims, (std::vector<std::pair<uint16_t, uint16_t>>{{888, 3}, {544, 1}}));
}

TEST_F(MainDialogTest, RefusedPortRightFallsBackToSimulation) {
    auto& d = Start();
    host.bus.refuseClaims = true;
    const size_t before = BoxCount();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    ASSERT_EQ(BoxCount(), before + 1);
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);
    EXPECT_EQ(LastBox().text, "Kein Zugriff auf die Ports ab Adresse 888.\n\n" + host.bus.refuseReason +
                                  "\n\nDie Ports werden jetzt simuliert.");
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    EXPECT_TRUE(d.IsEnabled(IDC_A1_BIT0));  // the output side opens all the same

    // switching simulation off again asks again
    d.Click(IDC_SIMULATE);
    // The second box shows that clearing the check box requests the port right anew. As
    // refuseClaims is still set, the request fails again and the check box returns to 1.
    EXPECT_EQ(BoxCount(), before + 2);
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);

    // A manual output and a close would both write to a real port, so the empty log below shows
    // that the fallback covers the whole session and not just the moment of refusal.
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0);
    d.Close();
    EXPECT_TRUE(host.bus.log.empty());
    EXPECT_EQ(host.bus.unclaimedAccesses, 0u);
}

// A timer tick may run a cycle while the refusal box is open: it must find
// simulation already on and touch no unclaimed port.
TEST_F(MainDialogTest, RefusalBoxOpensWithSimulationAlreadyOn) {
    struct Case {
        const char* name;
        bool viaSimulateBox;  // refusal when simulation is switched off, else on the gameport choice
    } cases[] = {{"gameport choice", false}, {"simulation switched off", true}};
    for (const auto& c : cases) {
        TestHost h(folder);
        CMainDialog d(h);
        h.Open(d);
        // With simulation on first, both addresses can be chosen without a refusal, which then
        // comes from the click that switches simulation off. In the other case the LPT right is
        // granted and the gameport choice is refused.
        if (c.viaSimulateBox) d.Click(IDC_SIMULATE);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        if (c.viaSimulateBox) d.SelectItem(IDC_GAMEPORT_ADDRESS, 1);
        h.bus.refuseClaims = true;
        // -1 is neither check state, so a box that never opened fails the comparison with 1
        // instead of passing unnoticed.
        int checkWhileOpen = -1;
        // The callback runs while the box is open, which is the moment a timer tick could get in.
        // It must be queued before the action that raises the box.
        h.Answer({0, 0, [&] {
                      checkWhileOpen = d.GetCheck(IDC_SIMULATE);
                      probe::RunCycleAsTick(d);  // what a tick does
                  }});
        if (c.viaSimulateBox)
            d.Click(IDC_SIMULATE);
        else
            d.SelectItem(IDC_GAMEPORT_ADDRESS, 1);
        ASSERT_EQ(h.boxes.back().caption, "Fehler") << c.name;
        EXPECT_EQ(checkWhileOpen, 1) << c.name;
        EXPECT_EQ(h.bus.unclaimedAccesses, 0u) << c.name;
        EXPECT_EQ(h.bus.ReadCount(544), 0u) << c.name;
    }
}

TEST_F(MainDialogTest, RefusedGameportAfterAWrittenLptLeavesItAtZero) {
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0);
    d.Click(IDC_A3_BIT0 + 2);
    auto w = host.bus.Writes();
    // These checks establish that a non-zero data byte really reached the port; without that, the
    // zeros expected later would prove nothing.
    ASSERT_GE(w.size(), 2u);
    ASSERT_EQ(w.back().port, 890);
    ASSERT_EQ(w[w.size() - 2].value, 0x01);

    host.bus.ClearLog();
    host.bus.refuseClaims = true;
    // 99 is a count this test cannot produce, so the assertion on 2 also fails if the callback
    // never ran.
    size_t writesAtBox = 99;
    host.Answer({0, 0, [&] { writesAtBox = host.bus.Writes().size(); }});
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 1);
    ASSERT_EQ(writesAtBox, 2u);  // the zeros come before the box
    w = host.bus.Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].port, 888);
    EXPECT_EQ(w[0].value, 0);
    EXPECT_EQ(w[1].port, 890);
    EXPECT_EQ(w[1].value, 0);
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    EXPECT_EQ(host.bus.unclaimedAccesses, 0u);

    d.Click(IDC_A1_BIT0 + 1);  // simulated from now on
    d.ChooseMenu(ID_PROGRAM_EXIT);
    // Still the two zeros from the refusal: neither the simulated bit click nor the exit adds a
    // write.
    EXPECT_EQ(host.bus.Writes().size(), 2u);
}

TEST_F(MainDialogTest, ExitWritesRawZerosOnlyToARealChosenPort) {
    struct Case {
        bool chooseLpt;
        bool simulate;
        bool expectWrites;
    } cases[] = {{false, false, false}, {false, true, false}, {true, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        TestHost h(folder);
        CMainDialog d(h);
        h.Open(d);
        if (c.simulate) d.Click(IDC_SIMULATE);
        if (c.chooseLpt) d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.Click(kOutputInvertBoxes[0]);  // inversion must not reach the raw zeros
        d.ChooseMenu(ID_PROGRAM_EXIT);
        EXPECT_TRUE(d.IsEnded());
        auto w = h.bus.Writes();
        if (c.expectWrites) {
            ASSERT_EQ(w.size(), 2u);
            EXPECT_EQ(w[0].port, 888);
            EXPECT_EQ(w[0].value, 0);
            EXPECT_EQ(w[1].port, 890);
            EXPECT_EQ(w[1].value, 0);
            // the port is let go only after the zeros
            EXPECT_EQ(h.bus.releases, std::vector<size_t>{h.bus.log.size()});
            // The claim entered when the address was chosen must be gone again after the exit.
            EXPECT_TRUE(h.bus.claims.empty());
        } else {
            EXPECT_TRUE(w.empty()) << c.chooseLpt << c.simulate;
        }
    }
}

// Leaving with an invalid duration is refused, yet the timers are stopped and the outputs zeroed
// all the same. A second attempt with a valid value then ends the dialog.
TEST_F(MainDialogTest, ExitWithBadDurationKeepsWindowButZeroesAndStopsTimers) {
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0 + 2);  // data register now 0x04
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    // The file answer has to be queued before the click that asks for a protocol file.
    host.fileAnswers.push_back(folder + "Lauf.prt");
    d.Click(IDC_PROTOCOL_CREATE);
    d.Click(IDC_PROTOCOL_RUN);  // a protocol cycle runs
    // Confirms the timer is armed first, so that finding it disarmed later really shows that the
    // exit stopped it.
    ASSERT_TRUE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    // The duration field is not among the controls enabled at start, so the test enables it
    // directly to bring in a value below the minimum of 1.
    d.Enable(IDC_PATTERN_DURATION, true);
    d.TypeText(IDC_PATTERN_DURATION, "0");
    host.bus.ClearLog();
    d.PressKey(Dialog::Key::Escape);
    EXPECT_FALSE(d.IsEnded());
    EXPECT_EQ(LastBox().text, "Bitte eine ganze Zahl zwischen 1 und 100000 eingeben.");
    EXPECT_EQ(d.FocusId(), IDC_PATTERN_DURATION);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
    auto w = host.bus.Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].value, 0);
    EXPECT_EQ(w[1].value, 0);

    // 20 lies within 1 to 100000, so this attempt passes the check that stopped the first one. It
    // also takes another route, the system menu instead of Escape.
    d.TypeText(IDC_PATTERN_DURATION, "20");
    d.ChooseSystemMenu(SC_CLOSE);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.Result(), IDOK);
}

TEST_F(MainDialogTest, EnterDoesNothingAndTheAppEndsWithTheDialog) {
    auto& d = Start();
    d.PressKey(Dialog::Key::Enter);
    EXPECT_FALSE(d.IsEnded());

    // The application gets its own host, so its boxes and modal runs are not mixed with those of
    // the fixture's dialog.
    TestHost h(folder);
    host.boxes.clear();
    // The script plays the user and closes the main dialog, which lets InitInstance return.
    h.ScriptModal(IDD_MAIN, [](Dialog& main) { main.Close(); });
    CMainApp app;
    EXPECT_EQ(app.InitInstance(h), 0);
    EXPECT_EQ(h.modalRuns, std::vector<int>{IDD_MAIN});
    EXPECT_EQ(h.boxes[0].caption, "<<< !!! WICHTIGER HINWEIS !!! >>>");
}

TEST_F(MainDialogTest, AboutBoxFromMenuAndSystemMenu) {
    auto& d = Start();
    // One script serves both openings below, so its checks run for the menu and for the system
    // menu.
    host.ScriptModal(IDD_ABOUTBOX, [](Dialog& about) {
        EXPECT_EQ(about.Template().caption, "Info über Quendrix");
        about.PressKey(Dialog::Key::Enter);  // OK is the default button
        EXPECT_TRUE(about.IsEnded());
    });
    d.ChooseMenu(ID_HELP_ABOUT);
    d.ChooseSystemMenu(IDM_ABOUTBOX);
    EXPECT_EQ(host.modalRuns, (std::vector<int>{IDD_ABOUTBOX, IDD_ABOUTBOX}));
    // The Enter that closed the About box must not end the main dialog as well.
    EXPECT_FALSE(d.IsEnded());
}
