// SPDX-License-Identifier: GPL-3.0-or-later
// Creating, running and stopping a receive protocol, by hand and on timers.
#include <sys/stat.h>

#include <algorithm>

#include "platform/Path.h"
#include "tests/MainProbe.h"
#include "tests/ProtocolTestFixture.h"

namespace {
const std::string kZero8 = "00000000", kZero4 = "0000";
}

TEST_F(ProtocolTest, CreateAsksForANameUntilItIsAProtocolAndWritesTheHeaderAtOnce) {
    auto& d = StartWithPorts();
    host.localTime = LocalTime{2005, 12, 14, 9, 5, 3};
    const int64_t at = host.NowMs();
    host.localTime.second -= int(at / 1000);  // 09:05:03 now, on the virtual clock
    host.fileAnswers = {folder + "Versuch.txt", folder + "Versuch.prt"};
    const size_t boxes = BoxCount();
    d.Click(IDC_PROTOCOL_CREATE);

    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Die Daten werden in einem Protokoll mit dem Dateiformat '.prt' gespeichert\n\n"
                              "Diese Dateien können mit jedem Texteditor geöffnet werden");
    EXPECT_EQ(LastBox().caption, "Hinweis");
    EXPECT_EQ(LastBox().icon, MsgIcon::Information);
    ASSERT_EQ(host.fileDialogs.size(), 2u);  // the .txt name brought the dialog back
    const FileDialogRequest& req = host.fileDialogs[0];
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.defaultExt, "prt");
    EXPECT_EQ(req.filter, "Protokoll (*.prt)|*.prt||");
    EXPECT_EQ(req.initialFolder, folder);
    EXPECT_TRUE(req.hideReadOnly);
    EXPECT_EQ(req.fileName, "");

    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"Versuch_14-12-2005_09-05-03.prt"}));
    EXPECT_EQ(ReadFileBytes(folder + "Versuch_14-12-2005_09-05-03.prt"), Header());
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " Versuch");
    EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_CREATE));
    for (int id :
         {IDC_PROTOCOL_WITHOUT_PATTERN, IDC_PROTOCOL_WITH_PATTERN, IDC_PROTOCOL_DURATION, IDC_PROTOCOL_CRITERION,
          IDC_PROTOCOL_OWN_CYCLE, IDC_PROTOCOL_CYCLE, IDC_PROTOCOL_RUN, IDC_PROTOCOL_STOP, IDC_PROTOCOL_STATUS})
        EXPECT_TRUE(d.IsEnabled(id)) << id;
    EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_SYNCHRONOUS));
    EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_OWN_CYCLE), 1);
    EXPECT_EQ(d.GetCheck(IDC_PATTERN_ENDLESS), 1);
    EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_WITHOUT_PATTERN), 1);
}

TEST_F(ProtocolTest, CancelledOrUncreatableProtocolLeavesNoProtocol) {
    auto& d = StartWithPorts();
    d.Click(IDC_PROTOCOL_CREATE);  // no answer: cancelled
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_CREATE));
    EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_RUN));

    host.fileAnswers.push_back(folder + "fehlt/Versuch.prt");
    const size_t boxes = BoxCount();
    d.Click(IDC_PROTOCOL_CREATE);
    ASSERT_EQ(BoxCount(), boxes + 2);
    EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der Protokoll-Datei");
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_CREATE));
    ToggleA1(0);  // nothing to write to
    EXPECT_FALSE(probe::ProtocolFileIsOpen(d));

    // A named pipe in the way of the new name is refused, not waited on.
    const std::string pipe = folder + "Rohr_" + MakeProtocolFileName(host.Now());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    host.fileAnswers.push_back(folder + "Rohr.prt");
    d.Click(IDC_PROTOCOL_CREATE);
    ASSERT_EQ(BoxCount(), boxes + 4);
    EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der Protokoll-Datei");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_FALSE(probe::ProtocolFileIsOpen(d));
}

// A line the disk does not take (it is full) ends the recording as its time
// would, the box names the file, and the lines before stay in it.
TEST_F(ProtocolTest, AFailedWriteEndsTheRecordingAndKeepsTheLinesBefore) {
    auto& d = StartWithPorts();
    const std::string path = CreateProtocol("Voll");
    d.Click(IDC_PROTOCOL_RUN);
    ToggleA1(0);
    const std::string before = ReadFileBytes(path);
    ASSERT_EQ(before, Header() + Line("10000000", kZero4, "10000000"));
    const size_t boxes = BoxCount();
    {
        FileSizeLimit full(before.size());
        ToggleA1(1);
        host.AdvanceMs(500);
    }
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Fehler beim Schreiben der Protokoll-Datei: " + path);
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_CREATE));
    EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_STOP));
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(ProtocolTest, ConstantOutputsAddNothingWhateverTheInputsDo) {
    auto& d = StartWithPorts();
    const std::string first = CreateProtocol("Eins");
    d.Click(IDC_PROTOCOL_RUN);
    host.AdvanceMs(350);
    d.Click(IDC_INVERT_INPUT_BIT0 + 3);  // the inputs change, the outputs do not
    host.AdvanceMs(300);
    // the program's first cycle is new against nothing written yet
    EXPECT_EQ(ReadFileBytes(first), Header() + Line(kZero8, kZero4, kZero8));
    d.Click(IDC_PROTOCOL_STOP);

    // a later protocol: its first cycle equals the last line written before
    d.Click(IDC_MODE_MANUAL);
    const std::string second = CreateProtocol("Zwei");
    d.Click(IDC_PROTOCOL_RUN);
    host.AdvanceMs(1000);
    d.Click(IDC_PROTOCOL_STOP);
    EXPECT_EQ(ReadFileBytes(second), Header());
}

TEST_F(ProtocolTest, HandSetBitsAreRecordedWithTheLoopedBackInputs) {
    auto& d = StartWithPorts();
    const std::string path = CreateProtocol("Hand");
    ToggleA1(0);                         // A1 = 1: recorded before the run too
    ToggleA1(2);                         // A1 = 5
    d.Click(IDC_A3_BIT0 + 1);            // A3 = 2
    d.Click(IDC_INVERT_INPUT_BIT0 + 7);  // E1 = 5 ^ 128 from the next cycle on
    ToggleA1(0);
    ToggleA1(0);  // A1 = 5 again, E1 = 133
    const std::string expected = Header() + Line("10000000", kZero4, "10000000") +
                                 Line("10100000", kZero4, "10100000") + Line("10100000", "0100", "10100000") +
                                 Line("00100000", "0100", "00100001") + Line("10100000", "0100", "10100001");
    // still open, as after a kill: every written line is in the file
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(ListLines().size(), 5u);
    EXPECT_EQ(ListLines()[3], "00100000 0100\t00100001");
}

TEST_F(ProtocolTest, LineLimitStopsOnTheTickAfterTheLastLine) {
    struct Case {
        int duration;
        size_t lines;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.duration);
        auto& d = StartWithPorts();
        const std::string path = CreateProtocol("Zeilen" + std::to_string(c.duration));
        d.SelectItem(IDC_PROTOCOL_CRITERION, 1);
        d.TypeText(IDC_PROTOCOL_DURATION, std::to_string(c.duration));
        d.Click(IDC_PROTOCOL_RUN);
        EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_RUN));
        EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_STOP));
        EXPECT_EQ(host.TimerPeriod(d, ID_TIMER_PROTOCOL_CYCLE), 100u);
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
        for (int i = 0; i < 6; ++i) {
            ToggleA1(i);  // one new line before each tick
            host.AdvanceMs(100);
        }
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(size_t(std::count(bytes.begin(), bytes.end(), '\n')), 1 + c.lines);
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
        EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
        dlg.reset();
    }
}

// A recording limited by seconds ends when its time is up; only then the box
// says so (length, lines, file), and nothing is recorded while it stands.
TEST_F(ProtocolTest, SecondsEndTheRecordingBeforeTheBoxSaysSo) {
    struct Case {
        const char* duration;
        int toggles;  // one new line per protocol cycle before the end
        const char* text;
    } cases[] = {
        {"10", 3, "Die Aufzeichnung ist nach 10 Sekunden beendet.\n\n4 Zeilen stehen in der Datei „"},
        {"1", 0, "Die Aufzeichnung ist nach 1 Sekunde beendet.\n\n1 Zeile steht in der Datei „"},
        {"0", 0, "Die Aufzeichnung ist nach 0 Sekunden beendet.\n\n1 Zeile steht in der Datei „"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        auto& d = StartWithPorts();
        const std::string path = CreateProtocol(std::string("Sek") + c.duration);
        d.TypeText(IDC_PROTOCOL_DURATION, c.duration);
        ToggleA1(0);
        const size_t boxes = BoxCount();
        std::string underBox;
        bool timersUnderBox = true;
        host.Answer({IDOK, 0, [&] {
                         host.AdvanceMs(2500);  // 25 protocol cycles, were it still recording
                         underBox = ReadFileBytes(path);
                         timersUnderBox = host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE) ||
                                          host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION);
                     }});
        d.Click(IDC_PROTOCOL_RUN);
        for (int i = 1; i <= c.toggles; ++i) {
            ToggleA1(i);
            host.AdvanceMs(1000);
        }
        host.AdvanceMs(10001);

        ASSERT_EQ(BoxCount(), boxes + 1);
        EXPECT_EQ(LastBox().text, c.text + PathFileName(path) + "“.");
        EXPECT_EQ(LastBox().caption, "Quendrix");
        EXPECT_EQ(LastBox().ownerTemplate, IDD_MAIN);
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(size_t(std::count(bytes.begin(), bytes.end(), '\n')), size_t(2 + c.toggles));
        EXPECT_EQ(underBox, bytes);  // the file was whole and did not grow under the box
        EXPECT_FALSE(timersUnderBox);
        EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
        dlg.reset();
    }
}

TEST_F(ProtocolTest, StopShowsTheFixedPanelWhateverTheSettingsSay) {
    SettingsRecord r = SettingsRecord::Defaults();
    r.DefaultProtocolCycleMs = 250;
    r.DefaultProtocolDuration = 20;
    r.DefaultProtocolCriterion = 1;
    WriteSettings(r);
    auto& d = Start();
    d.Click(IDC_SIMULATE);
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    ASSERT_EQ(d.GetText(IDC_PROTOCOL_CYCLE), "250");
    CreateProtocol("Panel");
    d.Click(IDC_PROTOCOL_RUN);
    EXPECT_EQ(host.TimerPeriod(d, ID_TIMER_PROTOCOL_CYCLE), 250u);
    EXPECT_EQ(d.GetCheck(IDC_MODE_MANUAL), 1);  // without pattern the bits are set by hand
    host.AdvanceMs(600);
    d.Click(IDC_PROTOCOL_STOP);

    EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_WITHOUT_PATTERN), 1);
    EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_OWN_CYCLE), 1);
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_CYCLE), "100");
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_DURATION), "10");
    EXPECT_EQ(d.ComboSelection(IDC_PROTOCOL_CRITERION), 0);
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
    for (int id : {IDC_PROTOCOL_WITHOUT_PATTERN, IDC_PROTOCOL_SYNCHRONOUS, IDC_PROTOCOL_OWN_CYCLE, IDC_PROTOCOL_RUN,
                   IDC_PROTOCOL_STOP, IDC_PROTOCOL_STATUS})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_CREATE));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
}

TEST_F(ProtocolTest, WithPatternWithoutALoadedPatternFallsBackToItsOwnCycle) {
    auto& d = StartWithPorts();
    CreateProtocol("Muster");
    d.Click(IDC_PROTOCOL_WITH_PATTERN);
    EXPECT_EQ(LastBox().text, "Das Ausgabemuster muß erst geladen werden");
    EXPECT_EQ(LastBox().caption, "Hinweis");
    EXPECT_EQ(LastBox().icon, MsgIcon::Warning);
    EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_WITHOUT_PATTERN), 1);
    EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_OWN_CYCLE), 1);
    EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_SYNCHRONOUS));
}

TEST_F(ProtocolTest, ListSuppressedByTheHeaderBoxWhileTheFileGoesOn) {
    auto& d = StartWithPorts();
    const std::string path = CreateProtocol("Kopf");
    ToggleA1(0);
    d.Click(IDC_LIST_SUPPRESSED);
    ToggleA1(1);
    ToggleA1(2);
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"10000000 0000\t10000000"}));
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 4);
}

TEST_F(ProtocolTest, ResetClosesTheFileWithItsLines) {
    auto& d = StartWithPorts();
    const std::string path = CreateProtocol("Reset");
    d.Click(IDC_PROTOCOL_RUN);
    ToggleA1(4);
    host.AdvanceMs(250);
    d.ChooseMenu(ID_SETTINGS_RESET);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
    EXPECT_EQ(ReadFileBytes(path), Header() + Line("00001000", kZero4, "00001000"));
}

// A limit reached before a run (by an earlier line-limited recording, or by
// lines written while the protocol was idle) does not end the new run.
TEST_F(ProtocolTest, ARunIsNotEndedByALimitReachedBeforeIt) {
    auto& d = StartWithPorts();
    CreateProtocol("Erst");
    d.SelectItem(IDC_PROTOCOL_CRITERION, 1);
    d.TypeText(IDC_PROTOCOL_DURATION, "1");
    d.Click(IDC_PROTOCOL_RUN);
    ToggleA1(0);
    host.AdvanceMs(100);
    ASSERT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");

    d.Click(IDC_MODE_MANUAL);
    CreateProtocol("Dann");
    d.TypeText(IDC_PROTOCOL_DURATION, "2");
    d.Click(IDC_PROTOCOL_WITHOUT_PATTERN);    // reads the duration
    for (int i = 1; i < 5; ++i) ToggleA1(i);  // four lines while idle: more than 2
    d.Click(IDC_PROTOCOL_RUN);                // seconds
    host.AdvanceMs(1500);
    EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " Dann");
}
