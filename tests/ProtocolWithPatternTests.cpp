// SPDX-License-Identifier: GPL-3.0-or-later
// Recording while a loaded pattern drives the outputs: the pattern loaded
// through its file dialog, the protocol created through its own, both run
// on the virtual clock.
#include <functional>
#include <optional>

#include "tests/MainProbe.h"
#include "tests/ProtocolTestFixture.h"

namespace {
// four rows: next step, value, time; 260 puts 1 on A3 and 4 on A1
const std::string kFourRows = "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250\r\n";
constexpr uint16_t kData = 888;
constexpr int kLines = 1;
constexpr int kPasses = 2;

struct Row {
    const char* a1;
    const char* a3;
};
// the bit texts of each row (data register 1, 2, 4, 8)
const Row kRows[] = {{"10000000", "0000"}, {"01000000", "0000"}, {"00100000", "1000"}, {"00010000", "0000"}};

class PatternProtocolTest : public ProtocolTest {
protected:
    // Real ports on the test bus with a gameport, both addresses chosen, the
    // four-row pattern loaded in "Automatik", a protocol created and set to
    // "mit Ausgangsmuster" in the given timing.
    CMainDialog& StartRecording(const std::string& title, bool synchronous) {
        host.bus.gameport.address = 513;
        WriteSettings(SettingsRecord::Defaults());
        auto& d = Start();
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.Click(IDC_MODE_AUTOMATIC);
        LoadPatternFile("vier.txt", kFourRows);
        path = CreateProtocol(title);
        d.Click(IDC_PROTOCOL_WITH_PATTERN);
        d.Click(synchronous ? IDC_PROTOCOL_SYNCHRONOUS : IDC_PROTOCOL_OWN_CYCLE);
        host.bus.ClearLog();
        boxesBefore = BoxCount();
        return d;
    }
    std::string RowLine(int row) const { return Line(kRows[row].a1, kRows[row].a3, e1); }
    std::string ZeroLine() const { return Line("00000000", "0000", e1); }
    std::string Lines(std::initializer_list<int> rows) const {
        std::string s = Header();
        for (int r : rows) s += RowLine(r);
        return s;
    }
    std::vector<int> DataBytes() const { return PortBytes(kData); }
    void ExpectBothStopped(const CMainDialog& d, size_t boxes = 0) {
        for (int id :
             {ID_TIMER_PATTERN_STEP, ID_TIMER_PATTERN_DURATION, ID_TIMER_PROTOCOL_CYCLE, ID_TIMER_PROTOCOL_DURATION})
            EXPECT_FALSE(host.TimerArmed(d, id)) << id;
        EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
        EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_RUN));
        EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
        EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_CREATE));
        EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_SYNCHRONOUS));
        EXPECT_EQ(d.GetCheck(IDC_PROTOCOL_WITHOUT_PATTERN), 1);
        EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
        ASSERT_FALSE(DataBytes().empty());
        EXPECT_EQ(DataBytes().back(), 0);
        EXPECT_EQ(BoxCount(), boxesBefore + boxes);  // no other message on the way
    }

    std::string path;
    // the input the bus's gameport gives: constant, nothing drives it
    std::string e1 = "00000000";
    size_t boxesBefore = 0;
};
}  // namespace

// Each row reaches the port, the list and the file when its step comes due;
// the protocol's own cycle adds nothing while the outputs stand.
TEST_F(PatternProtocolTest, WithPatternRecordsEachRowAtItsStepTime) {
    for (bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous);
        auto& d = StartRecording(synchronous ? "Sync" : "Zyklus", synchronous);
        d.Click(IDC_PROTOCOL_RUN);
        for (int id : {IDC_PATTERN_LIMITED, IDC_PATTERN_DURATION, IDC_PATTERN_CRITERION, IDC_PATTERN_ENDLESS,
                       IDC_PROTOCOL_WITH_PATTERN, IDC_PROTOCOL_SYNCHRONOUS, IDC_PROTOCOL_OWN_CYCLE, IDC_PROTOCOL_RUN})
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_STOP));
        EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_STOP));
        EXPECT_EQ(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE), !synchronous);
        EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));  // "Sekunden" 10

        // row times 500, 500, 250, 250 from the first step at 1 ms; looked at
        // half-way through each row
        struct Sample {
            int64_t at;
            std::initializer_list<int> rows;
        };
        const int64_t start = host.NowMs();
        for (const Sample& s : {Sample{250, {0}}, Sample{750, {0, 1}}, Sample{1120, {0, 1, 2}},
                                Sample{1370, {0, 1, 2, 3}}, Sample{1620, {0, 1, 2, 3, 0}}}) {
            host.AdvanceMs(start + s.at - host.NowMs());
            SCOPED_TRACE(s.at);
            EXPECT_EQ(ReadFileBytes(path), Lines(s.rows));
            EXPECT_EQ(ListLines().size(), s.rows.size());
        }
        EXPECT_EQ(ListLines()[2], ProtocolLine(kRows[2].a1, kRows[2].a3, e1));
        EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 4, 8, 1}));
        d.Click(IDC_PROTOCOL_STOP);
        // "&Beenden" switches the outputs off; the file was closed first
        EXPECT_EQ(ReadFileBytes(path), Lines({0, 1, 2, 3, 0}));
        ExpectBothStopped(d);
        dlg.reset();
    }
}

// The pattern run by its own button while a protocol stands open: steps are
// recorded in either timing, the zeroed outputs of "Stop&p" only in
// synchronous timing (where every cycle may be recorded).
TEST_F(PatternProtocolTest, SynchronousTimingRecordsTheZeroedOutputsOfStop) {
    for (bool synchronous : {true, false}) {
        SCOPED_TRACE(synchronous);
        auto& d = StartRecording(synchronous ? "Sync" : "Zyklus", synchronous);
        d.Click(IDC_PATTERN_RUN);
        host.AdvanceMs(750);
        d.Click(IDC_PATTERN_STOP);
        std::string expected = Lines({0, 1});
        if (synchronous) expected += ZeroLine();
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 0}));
        EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
        EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_SYNCHRONOUS));
        EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " " + std::string(synchronous ? "Sync" : "Zyklus"));
        dlg.reset();
    }
}

// "Durchgänge" ends the pattern and, with it, the recording it drives: after
// the last row of the second pass has stood for its time.
TEST_F(PatternProtocolTest, PassesEndThePatternAndTheRecording) {
    for (bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous);
        auto& d = StartRecording(synchronous ? "Sync" : "Zyklus", synchronous);
        d.Click(IDC_PATTERN_LIMITED);  // a new protocol makes the pattern endless
        d.SelectItem(IDC_PATTERN_CRITERION, kPasses);
        d.TypeText(IDC_PATTERN_DURATION, "2");
        d.Click(IDC_PROTOCOL_RUN);
        host.AdvanceMs(2700);  // the last row of the second pass comes at about 2750
        EXPECT_EQ(ReadFileBytes(path), Lines({0, 1, 2, 3, 0, 1, 2}));
        EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
        host.AdvanceMs(500);  // the own cycle stops on its next tick, the steps after the row's time
        std::string expected = Lines({0, 1, 2, 3, 0, 1, 2, 3});
        if (synchronous) expected += ZeroLine();  // the stop's own cycle
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 4, 8, 1, 2, 4, 8, 0}));
        ExpectBothStopped(d);
        host.AdvanceMs(1000);
        EXPECT_EQ(ReadFileBytes(path), expected);
        dlg.reset();
    }
}

// A recording limited in lines stops the pattern it records, on the tick
// after its last line: the own cycle's tick, or the next step in synchronous
// timing.
TEST_F(PatternProtocolTest, LineLimitStopsThePatternToo) {
    for (bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous);
        auto& d = StartRecording(synchronous ? "Sync" : "Zyklus", synchronous);
        d.SelectItem(IDC_PROTOCOL_CRITERION, kLines);
        d.TypeText(IDC_PROTOCOL_DURATION, "3");
        d.Click(IDC_PROTOCOL_RUN);
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_DURATION));
        host.AdvanceMs(1050);  // the third row came at about 1000
        EXPECT_EQ(ReadFileBytes(path), Lines({0, 1, 2}));
        EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
        host.AdvanceMs(synchronous ? 250 : 100);  // the third row keeps its time, or the next cycle
        std::string expected = Lines({0, 1, 2});
        if (synchronous) expected += ZeroLine();  // the stop's own cycle
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 4, 0}));
        ExpectBothStopped(d);
        dlg.reset();
    }
}

// "Durchgänge" of a pattern run by its own button while a recording without
// pattern goes on: the recording ends at once with the step that completes
// the last pass, and that step is still in the file and the list; the
// pattern stops on its next tick.
TEST_F(PatternProtocolTest, PassesEndARecordingWithoutPatternAtOnceKeepingTheLastRow) {
    auto& d = StartRecording("Ohne", false);
    d.Click(IDC_PROTOCOL_WITHOUT_PATTERN);
    d.Click(IDC_PROTOCOL_RUN);  // its own cycle, the bits by hand
    d.Click(IDC_PATTERN_LIMITED);
    d.SelectItem(IDC_PATTERN_CRITERION, kPasses);
    d.TypeText(IDC_PATTERN_DURATION, "1");
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(1300);  // the last row comes at about 1250
    EXPECT_EQ(ReadFileBytes(path), Lines({0, 1, 2, 3}));
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PROTOCOL_CYCLE));
    ASSERT_GE(ListLines().size(), 4u);
    EXPECT_EQ(ListLines()[3], ProtocolLine(kRows[3].a1, kRows[3].a3, e1));
    host.AdvanceMs(300);
    ExpectBothStopped(d);
}

// "Sekunden" ends pattern and recording, then the box says so.
TEST_F(PatternProtocolTest, SecondsEndThePatternAndTheRecordingBeforeTheBox) {
    for (bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous);
        auto& d = StartRecording(synchronous ? "Sync" : "Zyklus", synchronous);
        d.TypeText(IDC_PROTOCOL_DURATION, "1");
        d.Click(IDC_PROTOCOL_RUN);
        host.AdvanceMs(1100);
        ASSERT_EQ(BoxCount(), boxesBefore + 1);
        EXPECT_EQ(LastBox().text.substr(0, LastBox().text.find("„")),
                  synchronous ? "Die Aufzeichnung ist nach 1 Sekunde beendet.\n\n3 Zeilen stehen in der Datei "
                              : "Die Aufzeichnung ist nach 1 Sekunde beendet.\n\n2 Zeilen stehen in der Datei ");
        EXPECT_EQ(LastBox().caption, "Quendrix");
        std::string expected = Lines({0, 1});
        if (synchronous) expected += ZeroLine();  // the pattern's stop comes first
        EXPECT_EQ(ReadFileBytes(path), expected);
        ExpectBothStopped(d, 1);
        dlg.reset();
    }
}

// A row the outputs cannot take stops the pattern and the recording with one
// message; the rows before it stay in the file.
TEST_F(PatternProtocolTest, RefusedValueEndsThePatternAndTheRecordingWithOneMessage) {
    for (bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous);
        auto& d = StartRecording(synchronous ? "Sync" : "Zyklus", synchronous);
        d.Click(IDC_MODE_AUTOMATIC);                                       // the panel back to loading
        LoadPatternFile("zu-gross.txt", "1\t1\t100\r\n0\t4660\t100\r\n");  // 0x1234
        boxesBefore = BoxCount();
        d.Click(IDC_PROTOCOL_WITH_PATTERN);
        d.Click(IDC_PROTOCOL_RUN);
        host.AdvanceMs(500);
        ASSERT_EQ(BoxCount(), boxesBefore + 1);
        EXPECT_EQ(LastBox().text,
                  "Es ist ein zu großer Ausgebewert aufgetreten\n\nEs können nur 4Bit Werte verarbeitet werden");
        std::string expected = Lines({0});
        if (synchronous) expected += ZeroLine();
        EXPECT_EQ(ReadFileBytes(path), expected);
        ExpectBothStopped(d, 1);
        dlg.reset();
    }
}

TEST_F(PatternProtocolTest, IdleStateLeavesSynchronousDisabled) {
    WriteFileBytes(folder + "p.prt", Header() + Line("10000000", "0000", "00000000"));
    struct Case {
        const char* name;
        std::function<void(CMainDialog&)> act;
    } cases[] = {
        {"Reset", [](CMainDialog& d) { d.ChooseMenu(ID_SETTINGS_RESET); }},
        {"Standardeinstellung", [](CMainDialog& d) { d.ChooseMenu(ID_SETTINGS_DEFAULTS); }},
        {"viewer load",
         [this](CMainDialog& d) {
             host.fileAnswers.push_back(folder + "p.prt");
             d.Click(IDC_VIEWER_LOAD);
         }},
        {"viewer load cancelled",
         [this](CMainDialog& d) {
             host.fileAnswers.push_back(std::nullopt);
             d.Click(IDC_VIEWER_LOAD);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = StartRecording("Sync" + std::to_string(n++), true);
        ASSERT_TRUE(d.IsEnabled(IDC_PROTOCOL_SYNCHRONOUS));
        c.act(d);
        EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_SYNCHRONOUS));
        EXPECT_FALSE(d.IsEnabled(IDC_PROTOCOL_OWN_CYCLE));
    }
}

TEST_F(PatternProtocolTest, ACreatedProtocolNotYetRunEndsNothingByItsLineCount) {
    host.bus.gameport.address = 513;
    WriteSettings(SettingsRecord::Defaults());  // 10 as the protocol's length
    auto& d = Start();
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("vier.txt", kFourRows);
    path = CreateProtocol("Vorab");
    d.SelectItem(IDC_PROTOCOL_CRITERION, kLines);
    d.Click(IDC_PATTERN_ENDLESS);
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(6000);  // 16 rows, each written as it comes
    EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    EXPECT_TRUE(probe::ProtocolFileIsOpen(d));
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " Vorab");
    const std::string bytes = ReadFileBytes(path);
    EXPECT_GT(std::count(bytes.begin(), bytes.end(), '\n'), 12);
}
