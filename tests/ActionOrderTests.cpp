// SPDX-License-Identifier: GPL-3.0-or-later
// Faults that live in the order of user actions, found by the action fuzzer
// (fuzz/MainDialogFuzz.cpp): each is the shortest sequence that showed it.
#include <tuple>
#include "app/CCircuitCheckDialog.h"

#include "app/CPatternEditorDialog.h"
#include "ports/Gameport.h"
#include "tests/MainProbe.h"
#include "tests/ProtocolTestFixture.h"

namespace {
class ActionOrderTest : public ProtocolTest {
protected:
    // The window on both ports, with a loop limit short enough that a
    // gameport axis made never to end fails its measurement quickly.
    CMainDialog& StartWithShortLoopLimit() {
        SettingsRecord r = SettingsRecord::Defaults();
        r.GameportLoopLimit = 5000;
        WriteSettings(r);
        host.bus.gameport.address = 513;
        auto& d = Start();
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        return d;
    }
    // An endless pattern running, with a protocol file made beside it.
    CMainDialog& StartEndlessRunWithProtocol() {
        auto& d = StartWithShortLoopLimit();
        d.Click(IDC_MODE_AUTOMATIC);
        LoadPatternFile("muster.txt", "1\t1\t5\r\n0\t2\t5\r\n");
        d.Click(IDC_PATTERN_ENDLESS);
        d.Click(IDC_PATTERN_RUN);
        host.AdvanceMs(20);
        CreateProtocol("neu");
        return d;
    }
};
}  // namespace

// An exit refused for a bad number has closed the protocol file already; the
// panel must not go on showing a recording it can no longer write.
TEST_F(ActionOrderTest, RefusedExitLeavesNoProtocolOnThePanel) {
    auto& d = StartWithPorts();
    const std::string path = CreateProtocol("neu");
    ASSERT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " neu");
    d.TypeText(IDC_PROTOCOL_DURATION, "2000");  // allowed: 0 to 1000
    const size_t boxes = BoxCount();
    d.PressKey(Dialog::Key::Escape);

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Bitte eine ganze Zahl zwischen 0 und 1000 eingeben.");
    EXPECT_FALSE(d.IsEnded());
    EXPECT_FALSE(probe::ProtocolFileIsOpen(d));
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_CREATE));
    for (int id : {IDC_PROTOCOL_RUN, IDC_PROTOCOL_STOP, IDC_PROTOCOL_CYCLE, IDC_PROTOCOL_SYNCHRONOUS})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    EXPECT_EQ(ReadFileBytes(path), Header());
    // the refused text stays, open for the correction; then the program ends
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_DURATION));
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_DURATION), "2000");
    d.TypeText(IDC_PROTOCOL_DURATION, "10");
    d.PressKey(Dialog::Key::Escape);
    EXPECT_TRUE(d.IsEnded());
}

// "Aus" clicked while the load's hint is open switches the panel off; the
// load that goes on must not bring a pattern back under "Aus".
TEST_F(ActionOrderTest, LoadFinishedAfterAusLeavesThePanelOff) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    d.Click(IDC_SIMULATE);
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_AUTOMATIC);
    WriteFileBytes(folder + "muster.txt", "1\t1\t5\r\n0\t2\t5\r\n");
    host.Answer({0, 0, [&] { d.Click(IDC_MODE_OFF); }});  // the hint
    host.fileAnswers.push_back(folder + "muster.txt");
    d.Click(IDC_PATTERN_LOAD);

    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
    for (int id : {IDC_PATTERN_LOAD, IDC_PATTERN_CREATE, IDC_PATTERN_RUN, IDC_PATTERN_STOP})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    d.Click(IDC_PATTERN_RUN);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));

    // chosen again, "Automatik" loads as ever
    d.Click(IDC_MODE_AUTOMATIC);
    host.fileAnswers.push_back(folder + "muster.txt");
    d.Click(IDC_PATTERN_LOAD);
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " muster.txt");
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_RUN));
}

// "mit Ausgangsmuster" chosen, then "Aus": the pattern is no longer loaded,
// so the recording must not start it behind a panel that says "Aus".
TEST_F(ActionOrderTest, RecordingWithPatternAfterAusIsRefused) {
    auto& d = StartWithPorts();
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("muster.txt", "1\t1\t5\r\n0\t2\t5\r\n");
    ASSERT_TRUE(d.IsEnabled(IDC_PATTERN_RUN));
    CreateProtocol("neu");
    d.Click(IDC_PROTOCOL_WITH_PATTERN);
    d.Click(IDC_MODE_OFF);
    const size_t boxes = BoxCount();
    d.Click(IDC_PROTOCOL_RUN);

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Das Ausgabemuster muß erst geladen werden");
    EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_WITHOUT_PATTERN), 1);
    EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_SYNCHRONOUS));
    for (int id :
         {ID_TIMER_PATTERN_STEP, ID_TIMER_PATTERN_DURATION, ID_TIMER_PROTOCOL_CYCLE, ID_TIMER_PROTOCOL_DURATION})
        EXPECT_FALSE(host.TimerArmed(d, id)) << id;
    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_RUN));

    // without the pattern it records as ever
    d.Click(IDC_PROTOCOL_RUN);
    EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
}

// An LPT address whose control register would lie past the last port (from a
// long number in the settings) is refused as on the real ports, so nothing
// reaches a port outside the claimed range.
TEST_F(ActionOrderTest, LptAddressAtTheTopOfThePortSpaceFallsBackToSimulation) {
    SettingsRecord r = SettingsRecord::Defaults();
    r.LptAddresses = "65535 ";
    WriteSettings(r);
    auto& d = Start();
    const size_t boxes = BoxCount();
    d.SelectItem(IDC_LPT_ADDRESS, 0);

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Kein Zugriff auf die Ports ab Adresse 65535.\n\nDer Portbereich ist ungültig.\n\n"
                              "Die Ports werden jetzt simuliert.");
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    d.Click(IDC_MODE_OFF);
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0);
    EXPECT_TRUE(host.bus.log.empty());
    EXPECT_EQ(host.bus.unclaimedAccesses, 0u);
}

// The protocol's "&Beenden" puts the outputs to "Aus": a pattern run beside a
// recording without pattern, loaded or offered for loading, goes off with it,
// so nothing drives the outputs behind a panel that says "Aus".
TEST_F(ActionOrderTest, ProtocolEndTakesThePatternPanelToAus) {
    enum class Pattern { Running, Loaded, ReadyToLoad };
    for (Pattern p : {Pattern::Running, Pattern::Loaded, Pattern::ReadyToLoad}) {
        SCOPED_TRACE(int(p));
        host.bus.gameport.address = 513;
        WriteSettings(SettingsRecord::Defaults());
        auto& d = Start();
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        CreateProtocol("neu" + std::to_string(int(p)));
        d.SelectItem(IDC_PROTOCOL_CRITERION, 1);  // "Zeilen"
        d.Click(IDC_PROTOCOL_RUN);
        d.Click(IDC_MODE_AUTOMATIC);
        if (p != Pattern::ReadyToLoad) LoadPatternFile("muster.txt", "1\t3\t20\r\n0\t12\t20\r\n");
        if (p == Pattern::Running) d.Click(IDC_PATTERN_RUN);
        host.AdvanceMs(50);
        d.Click(IDC_PROTOCOL_STOP);
        host.bus.ClearLog();

        EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_DURATION));
        EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
        for (int id : {IDC_PATTERN_LOAD, IDC_PATTERN_CREATE, IDC_PATTERN_RUN, IDC_PATTERN_STOP})
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        d.Click(IDC_PATTERN_RUN);
        host.AdvanceMs(200);
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
        for (int v : PortBytes(888)) EXPECT_EQ(v, 0);
        dlg.reset();
    }
}

// A load that fails while a run goes on: the steps under its messages keep to
// the running pattern, so no row of the refused file reaches the outputs.
TEST_F(ActionOrderTest, StepsUnderAFailingLoadKeepToTheRunningPattern) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t boxes;
    } cases[] = {
        {"missing value", "1\t200\t1\r\n0\t2\r\n", 3},
        {"no jump back", "1\t200\t1\r\n2\t201\t1\r\n", 2},
    };
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.Click(IDC_MODE_AUTOMATIC);
        LoadPatternFile("lauf.txt", "1\t3\t1\r\n0\t5\t1\r\n");
        d.Click(IDC_PATTERN_ENDLESS);
        d.Click(IDC_PATTERN_RUN);
        host.AdvanceMs(10);
        d.Click(IDC_MODE_AUTOMATIC);   // the run goes on, loading is offered
        host.Answer({0, 0, nullptr});  // the hint
        for (size_t i = 1; i < c.boxes; ++i) host.Answer({0, 20, nullptr});
        host.bus.ClearLog();
        LoadPatternFile("x.txt", c.bytes);

        const std::vector<int> bytes = PortBytes(888);
        ASSERT_GT(bytes.size(), 2u);  // steps went on under the messages
        for (int v : bytes) EXPECT_TRUE(v == 3 || v == 5 || v == 0) << v;
        EXPECT_EQ(bytes.back(), 0);
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    }
}

// Closing the main window asks about the editor's unsaved pattern; while that
// question is open, the main window's close cannot ask it again underneath.
TEST_F(ActionOrderTest, ExitQuestionAboutTheEditorIsAskedOnce) {
    auto& d = StartWithPorts();
    d.ChooseMenu(ID_PATTERN_EDIT);
    ASSERT_TRUE(probe::PatternEditor(d));
    probe::PatternEditor(d)->Click(IDC_EDITOR_ADD_ROW);  // a change not saved
    const size_t boxes = BoxCount();
    host.Answer({IDCANCEL, 0, [&] {
                     d.Close();
                     d.ChooseMenu(ID_PROGRAM_EXIT);
                     d.PressKey(Dialog::Key::Escape);
                 }});
    d.Close();

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Das Muster wurde geändert.\n\nSollen die Änderungen gespeichert werden?");
    EXPECT_FALSE(d.IsEnded());
    EXPECT_TRUE(d.IsWindowEnabled());
    // answered "Nein", the program ends
    host.Answer({IDNO, 0, nullptr});
    d.Close();
    EXPECT_TRUE(d.IsEnded());
}

// "&Muster laden" clicked again under its own hint (a box without owner, so
// the window stays usable) does not start a second load inside the first.
TEST_F(ActionOrderTest, LoadClickedUnderItsOwnHintLoadsOnce) {
    auto& d = StartWithPorts();
    d.Click(IDC_MODE_AUTOMATIC);
    const size_t boxes = BoxCount();
    host.Answer({0, 0, [&] {
                     d.Click(IDC_PATTERN_LOAD);
                     d.Click(IDC_PATTERN_LOAD);
                 }});
    LoadPatternFile("muster.txt", "1\t1\t5\r\n0\t2\t5\r\n");

    ASSERT_EQ(BoxCount(), boxes + 2);  // the hint, then the success
    EXPECT_EQ(LastBox().text, "Das Muster wurde erfolgreich geladen");
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " muster.txt");
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_RUN));
    EXPECT_TRUE(host.fileAnswers.empty());
    // once done, loading works again after "Automatik"
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("zwei.txt", "1\t3\t5\r\n0\t4\t5\r\n");
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " zwei.txt");
}

// "Ports simulieren" switched off while another field holds a refused text:
// the range message comes, and the ports are claimed all the same before a
// cycle reaches them.
TEST_F(ActionOrderTest, SimulationOffUnderARefusedTextClaimsThePorts) {
    auto& d = StartWithPorts();
    CreateProtocol("neu");
    d.TypeText(IDC_PROTOCOL_DURATION, "");
    const size_t boxes = BoxCount();
    d.Click(IDC_SIMULATE);

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Bitte eine ganze Zahl eingeben.");
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 0);
    d.TypeText(IDC_PROTOCOL_DURATION, "5");
    host.bus.ClearLog();
    d.Click(IDC_A1_BIT0);
    EXPECT_EQ(host.bus.unclaimedAccesses, 0u);
    EXPECT_EQ(PortBytes(888), std::vector<int>{1});
}

// "Aus&führen" clicked while a recording runs and another field holds a
// refused text: the recording's time runs out under the range message and
// takes the panel to "Aus" (the pattern unloaded); answered, nothing starts.
TEST_F(ActionOrderTest, RunClickedUnderARecordingsEndStartsNothing) {
    auto& d = StartWithPorts();
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("muster.txt", "1\t1\t5\r\n0\t2\t5\r\n");
    CreateProtocol("neu");
    d.TypeText(IDC_PROTOCOL_CYCLE, "0");  // refused at every read; the recording starts all the same
    d.Click(IDC_PROTOCOL_RUN);
    ASSERT_TRUE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
    const size_t boxes = BoxCount();
    host.Answer({0, 10500, nullptr});  // the range message, while the recording's 10 s run out
    d.Click(IDC_PATTERN_RUN);

    ASSERT_GT(BoxCount(), boxes + 1);
    EXPECT_EQ(host.boxes[boxes].text, "Bitte eine ganze Zahl zwischen 10 und 100000 eingeben.");
    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_DURATION));
    host.bus.ClearLog();
    host.AdvanceMs(100);
    EXPECT_TRUE(PortBytes(888).empty());
}

// The editor's hand-over shows its success box without owner, so the main
// window stays usable under it. Whatever reset the program there ("Protokoll
// laden", loaded or cancelled) or handed over a second time, the hand-over
// that goes on after the box must not bring the pattern back under "Aus".
TEST_F(ActionOrderTest, HandOverFinishedAfterAResetLeavesThePanelOff) {
    enum Under {
        ViewerLoads,
        ViewerLoadsRunUnderARefusedText,
        SecondHandOverThenViewerCancelled,
        ViewerCancelledUnderASecondHandOver
    };
    for (Under u : {ViewerLoads, ViewerLoadsRunUnderARefusedText, SecondHandOverThenViewerCancelled,
                    ViewerCancelledUnderASecondHandOver}) {
        SCOPED_TRACE(int(u));
        auto& d = StartWithPorts();
        d.Click(IDC_MODE_AUTOMATIC);
        WriteFileBytes(folder + "p.prt", Header() + Line("10100000", "0100", "10000001"));
        d.ChooseMenu(ID_PATTERN_EDIT);
        ASSERT_TRUE(probe::PatternEditor(d));
        auto& e = *probe::PatternEditor(d);
        for (auto [row, col, text] : {std::tuple{0, int(kEditorNext), "1"},
                                      {0, int(kEditorValue), "5"},
                                      {0, int(kEditorTime), "10"},
                                      {1, int(kEditorNext), "0"},
                                      {1, int(kEditorValue), "0"},
                                      {1, int(kEditorTime), "5"}})
            ASSERT_TRUE(e.EditCell(IDC_EDITOR_TABLE, row, col, text));
        const auto viewer = [&](bool loads) {
            host.fileAnswers.push_back(loads ? std::optional<std::string>(folder + "p.prt") : std::nullopt);
            d.Click(IDC_VIEWER_LOAD);
        };
        const size_t boxes = BoxCount();
        if (u == ViewerLoads || u == ViewerLoadsRunUnderARefusedText) {
            host.Answer({0, 0, [&] { viewer(true); }});
        } else if (u == SecondHandOverThenViewerCancelled) {
            host.Answer({0, 0, [&] {
                             e.Click(IDC_EDITOR_HAND_OVER);
                             viewer(false);
                         }});
            host.Answer({0, 0, nullptr});
        } else {
            host.Answer({0, 0, [&] { e.Click(IDC_EDITOR_HAND_OVER); }});
            host.Answer({0, 0, [&] { viewer(false); }});
        }
        e.Click(IDC_EDITOR_HAND_OVER);

        EXPECT_EQ(host.boxes[boxes].text, "Das Muster wurde erfolgreich geladen");
        if (u == SecondHandOverThenViewerCancelled || u == ViewerCancelledUnderASecondHandOver) {
            EXPECT_EQ(host.boxes[boxes + 1].text.rfind("Das Hauptfenster nimmt gerade kein Muster an.", 0), 0u);
        }
        EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
        EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
        for (int id : {IDC_PATTERN_LOAD, IDC_PATTERN_CREATE, IDC_PATTERN_RUN, IDC_PATTERN_STOP})
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        if (u == ViewerLoadsRunUnderARefusedText) {
            d.TypeText(IDC_PROTOCOL_DURATION, "");
            host.Answer({0, 4, nullptr});
        }
        d.Click(IDC_PATTERN_RUN);
        host.AdvanceMs(50);
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_DURATION));
        if (u == ViewerLoads) {
            EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 1);  // the viewer still shows its line
        }
        dlg.reset();
    }
}

// The viewer loaded under the hint of "Muster laden", whose file dialog is
// then cancelled: the viewer holds the program, and the cancelled load must
// not run a cycle of zeros over the bits of the line it shows.
TEST_F(ActionOrderTest, LoadCancelledAfterTheViewerTookOverLeavesItsLine) {
    auto& d = StartWithPorts();
    d.Click(IDC_MODE_AUTOMATIC);
    WriteFileBytes(folder + "p.prt", Header() + Line("10100000", "0100", "10000001"));
    const auto shown = [&] {
        std::vector<int> v;
        for (int k = 0; k < 8; ++k) v.push_back(d.GetIcon(IDC_A1_BIT0 + k));
        for (int k = 0; k < 8; ++k) v.push_back(d.GetIcon(kE1Buttons[k]));
        return v;
    };
    std::vector<int> viewerShows;
    host.Answer({0, 0, [&] {  // the hint
                     host.fileAnswers.push_back(folder + "p.prt");
                     d.Click(IDC_VIEWER_LOAD);
                     viewerShows = shown();
                     host.fileAnswers.push_back(std::nullopt);  // the pattern's file dialog
                 }});
    d.Click(IDC_PATTERN_LOAD);

    EXPECT_TRUE(host.fileAnswers.empty());
    ASSERT_EQ(viewerShows.size(), 16u);
    EXPECT_EQ(viewerShows[0], IDI_ROUND_GREEN_ON);
    EXPECT_EQ(viewerShows[8 + 7], IDI_ROUND_RED_ON);
    EXPECT_EQ(shown(), viewerShows);
    EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 1);
    EXPECT_EQ(d.GetText(IDC_VIEWER_LOAD), "Protokoll schließen");
}

// "Stopp" ends the run with a cycle of zeros; when that cycle's measurement
// fails, the program is reset under it, and its "Aus" must stand: no pattern
// can be loaded and run behind it.
TEST_F(ActionOrderTest, StopWhoseCycleFailsLeavesThePanelOff) {
    auto& d = StartWithShortLoopLimit();
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("muster.txt", "1\t1\t5\r\n0\t2\t5\r\n");
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(12);
    host.bus.gameport.axisNs[0] = std::nullopt;  // axis X1 never ends from now on
    const size_t boxes = BoxCount();
    d.Click(IDC_PATTERN_STOP);

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, kGameportErrorText);
    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    for (int id : {IDC_PATTERN_LOAD, IDC_PATTERN_CREATE, IDC_PATTERN_RUN, IDC_PATTERN_STOP})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    d.Click(IDC_PATTERN_LOAD);
    EXPECT_EQ(BoxCount(), boxes + 1);  // no hint: nothing is loaded
    d.Click(IDC_PATTERN_RUN);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
}

// A recording "mit Ausgangsmuster" started while another field holds a
// refused text: under the range messages a running pattern's measurement
// fails and resets the program, which closes the file; answered, the
// recording starts no timer behind a panel that offers no "&Beenden".
TEST_F(ActionOrderTest, RecordingStartedUnderAResetStartsNothing) {
    auto& d = StartEndlessRunWithProtocol();
    d.Click(IDC_PROTOCOL_WITH_PATTERN);
    ASSERT_EQ(d.GetCheck(IDC_PROTOCOL_WITH_PATTERN), 1);
    d.TypeText(IDC_PROTOCOL_CYCLE, "");          // refused at every read
    host.bus.gameport.axisNs[0] = std::nullopt;  // axis X1 never ends from now on
    for (int i = 0; i < 4; ++i) host.Answer({0, 500, nullptr});
    d.Click(IDC_PROTOCOL_RUN);

    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_FALSE(probe::ProtocolFileIsOpen(d));
    for (int id : {ID_TIMER_PROTOCOL_CYCLE, ID_TIMER_PROTOCOL_DURATION, ID_TIMER_PATTERN_STEP})
        EXPECT_FALSE(host.TimerArmed(d, id)) << id;
    EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_STOP));
}

// "Automatik" clicked again while a pattern runs and another field holds a
// refused text: under the range messages the run's measurement fails and
// resets the program; answered, the panel stays at "Aus" and offers no
// "Muster laden", so no run can start behind "Aus".
TEST_F(ActionOrderTest, AutomaticUnderAResetLeavesThePanelOff) {
    auto& d = StartEndlessRunWithProtocol();
    d.TypeText(IDC_PROTOCOL_CYCLE, "");          // refused at every read
    host.bus.gameport.axisNs[0] = std::nullopt;  // axis X1 never ends from now on
    for (int i = 0; i < 4; ++i) host.Answer({0, 500, nullptr});
    d.Click(IDC_MODE_AUTOMATIC);

    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_LOAD));
    EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_CREATE));
    EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_RUN));
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
    for (int id : {ID_TIMER_PATTERN_STEP, ID_TIMER_PATTERN_DURATION}) EXPECT_FALSE(host.TimerArmed(d, id)) << id;
}

// A check whose measurement fails lists the lines measured before it and no
// other: the failed line has no result row (when it was the first, the table
// stays empty instead of showing a row that is not there).
namespace {
class CheckFailureTest : public ActionOrderTest {
protected:
    void FailAfter(int measured) {
        SettingsRecord r = SettingsRecord::Defaults();
        r.GameportLoopLimit = 5000;
        WriteSettings(r);
        host.bus.gameport.address = 513;
        host.bus.circuit.lptAddress = 888;
        host.bus.circuit.answer = [](uint8_t data, uint8_t) { return data; };
        auto& d = Start();
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        std::string bytes = Header();
        for (int k = 0; k < 5; ++k) bytes += Line("10000000", "0000", "10000000");
        WriteFileBytes(folder + "f.prt", bytes);
        host.fileAnswers = {folder + "f.prt"};
        d.ChooseMenu(ID_PROTOCOL_CHECK);
        ASSERT_FALSE(host.modelessOpen.empty());
        auto* w = dynamic_cast<CCircuitCheckDialog*>(host.modelessOpen.back());
        ASSERT_NE(w, nullptr);
        if (measured > 0) {
            w->Click(IDC_CHECK_START);
            host.AdvanceMs(150);  // two lines at the period of 100 ms
        }
        // the circuit goes: axis X1 never ends
        host.bus.circuit.answer = nullptr;
        host.bus.gameport.axisNs[0] = std::nullopt;
        const size_t boxes = BoxCount();
        if (measured == 0)
            w->Click(IDC_CHECK_START);
        else
            host.AdvanceMs(100);

        ASSERT_EQ(BoxCount(), boxes + 1);
        EXPECT_EQ(LastBox().text, kGameportErrorText);
        EXPECT_FALSE(w->Running());
        ASSERT_EQ(w->TableRowCount(IDC_CHECK_LIST), measured);
        for (int k = 0; k < measured; ++k) EXPECT_EQ(w->TableCell(IDC_CHECK_LIST, k, 0), std::to_string(k + 1));
        EXPECT_EQ(w->GetText(IDC_CHECK_STATUS),
                  "f.prt: Abgebrochen nach " + std::to_string(measured) + " von 5 Zeilen.");
    }
};
}  // namespace

TEST_F(CheckFailureTest, OnTheFirstLineTheTableStaysEmpty) { FailAfter(0); }

TEST_F(CheckFailureTest, AfterTwoLinesTheTableHasThoseTwo) { FailAfter(2); }
