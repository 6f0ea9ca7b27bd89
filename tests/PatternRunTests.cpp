// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern panel, the output-signal modes and pattern runs, driven by
// control number on the virtual clock.
#include <sys/stat.h>

#include <optional>

#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
const std::string kFourRows = "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250\r\n";
const std::string kHint =
    "Es können nur Musterprogramme in Form von TXT Tabellen verarbeitet werden\n\nSiehe Beispiel: 4BitZähler.txt";
const std::string kLoaded = "Das Muster wurde erfolgreich geladen";
const std::string kFourBit =
    "Es ist ein zu großer Ausgebewert aufgetreten\n\nEs können nur 4Bit Werte verarbeitet werden";
constexpr uint16_t kData = 888, kControl = 890;
constexpr int kMillis = 0, kSteps = 1, kPasses = 2;

const int kRunControls[] = {IDC_PATTERN_LABEL,     IDC_PATTERN_STATUS,  IDC_PATTERN_LIMITED, IDC_PATTERN_DURATION,
                            IDC_PATTERN_CRITERION, IDC_PATTERN_ENDLESS, IDC_PATTERN_RUN,     IDC_PATTERN_STOP};

class PatternRunTest : public MainDialogTest {
protected:
    // Ports on the test bus with a gameport that answers at once; both
    // addresses chosen, "Automatik".
    CMainDialog& StartAutomatic(bool gameport = true) {
        host.bus.gameport.address = 513;
        auto& d = Start();
        if (gameport) d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.Click(IDC_MODE_AUTOMATIC);
        return d;
    }
    void Load(const std::string& name, const std::string& bytes) { LoadPatternFile(name, bytes); }
    // Loads the four-row example, sets the criterion and starts the run.
    CMainDialog& Run(int criterion, const std::string& duration, const std::string& bytes = kFourRows) {
        auto& d = StartAutomatic();
        Load("muster.txt", bytes);
        d.SelectItem(IDC_PATTERN_CRITERION, criterion);
        d.TypeText(IDC_PATTERN_DURATION, duration);
        host.bus.ClearLog();
        d.Click(IDC_PATTERN_RUN);
        return d;
    }
    std::vector<int> DataBytes() const { return PortBytes(kData); }
    std::vector<std::string> BoxTextsSince(size_t from) const {
        std::vector<std::string> t;
        for (size_t i = from; i < host.boxes.size(); ++i) t.push_back(host.boxes[i].text);
        return t;
    }
    void ExpectStopped(const CMainDialog& d) {
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_DURATION));
        EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
        EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_RUN));
        EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_LOAD));
        EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_CREATE));
    }
};
}  // namespace

TEST_F(PatternRunTest, AutomatikOffersLoadingOnly) {
    auto& d = StartAutomatic();
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_LOAD));
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_CREATE));
    for (int id : kRunControls) EXPECT_FALSE(d.IsEnabled(id)) << id;
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
}

TEST_F(PatternRunTest, LoadThroughTheFileDialogInTheProgramsFolder) {
    auto& d = StartAutomatic();
    d.ListAdd(IDC_PROTOCOL_LIST, "00000000\t0000\t00000000");
    const size_t boxes = BoxCount();
    Load("vier.txt", kFourRows);

    EXPECT_EQ(BoxTextsSince(boxes), (std::vector<std::string>{kHint, kLoaded}));
    EXPECT_EQ(host.boxes[boxes].caption, "Hinweis");
    EXPECT_EQ(host.boxes[boxes].icon, MsgIcon::Information);
    EXPECT_EQ(host.boxes[boxes].ownerTemplate, 0);
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    const FileDialogRequest& req = host.fileDialogs[0];
    EXPECT_TRUE(req.open);
    EXPECT_EQ(req.defaultExt, "txt");
    EXPECT_EQ(req.fileName, "");
    EXPECT_EQ(req.filter, "TXT Tabellen (*.txt)|*.txt||");
    EXPECT_EQ(req.initialFolder, folder);
    EXPECT_TRUE(req.fileMustExist);
    EXPECT_TRUE(req.hideReadOnly);

    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " vier.txt");
    for (int id : kRunControls) EXPECT_TRUE(d.IsEnabled(id)) << id;
    EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_LOAD));
    EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_CREATE));
    EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 0);

    // "Manuell" leaves the loaded panel alone
    d.Click(IDC_MODE_MANUAL);
    for (int id : kRunControls) EXPECT_TRUE(d.IsEnabled(id)) << id;
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " vier.txt");
}

TEST_F(PatternRunTest, OtherExtensionsReopenTheDialogWithoutAMessage) {
    auto& d = StartAutomatic();
    WriteFileBytes(folder + "a.csv", kFourRows);
    WriteFileBytes(folder + "B.TXT", kFourRows);
    host.fileAnswers = {folder + "a.csv", folder + "ohne", folder + "B.TXT"};
    const size_t boxes = BoxCount();
    d.Click(IDC_PATTERN_LOAD);
    // "ohne" becomes "ohne.txt", which does not exist: the dialog itself stays open
    ASSERT_EQ(host.fileDialogs.size(), 2u);
    EXPECT_EQ(host.fileDialogs[1].refused, (std::vector<std::string>{folder + "ohne.txt"}));
    EXPECT_EQ(BoxTextsSince(boxes), (std::vector<std::string>{kHint, kLoaded}));  // the hint once
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " B.TXT");
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_RUN));
}

TEST_F(PatternRunTest, CancelledOrFailedLoadFallsBackToAus) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nullopt: the dialog is cancelled
        std::vector<std::string> messages;
    } cases[] = {
        {"cancel", std::nullopt, {kHint}},
        {"invalid data",
         "1\t1\t5\r\n0",
         {kHint, "Die Musterprogramm Datei enthält ungültige Daten",
          "Beim Laden des Musters ist ein Fehler aufgetreten"}},
        {"invalid byte", "1;1;5", {kHint, "Das gewählte Musterprogramm enthält ungültige Zeichen"}},
    };
    auto& d = StartAutomatic();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.Click(IDC_MODE_AUTOMATIC);
        d.Click(IDC_MODE_MANUAL);
        d.Click(IDC_A1_BIT0 + 3);  // something on the outputs
        d.Click(IDC_MODE_AUTOMATIC);
        host.bus.ClearLog();
        const size_t boxes = BoxCount();
        if (c.bytes) {
            Load("x.txt", *c.bytes);
        } else {
            host.fileAnswers.push_back(std::nullopt);
            d.Click(IDC_PATTERN_LOAD);
        }
        EXPECT_EQ(BoxTextsSince(boxes), c.messages);
        EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
        EXPECT_EQ(d.GetCheck(IDC_MODE_AUTOMATIC), 0);
        EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_LOAD));
        EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_CREATE));
        for (int id : kRunControls) EXPECT_FALSE(d.IsEnabled(id)) << id;
        EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
        EXPECT_EQ(DataBytes(), std::vector<int>{0});
        EXPECT_EQ(probe::Registers(d).A1Bits, "00000000");
        EXPECT_EQ(probe::Registers(d).A3Bits, "0000");
    }
}

TEST_F(PatternRunTest, StepsSixOutputsRowsZeroToOneThenZero) {
    auto& d = Run(kSteps, "6");
    host.AdvanceMs(1);
    EXPECT_EQ(DataBytes(), std::vector<int>{1});  // the first row 1 ms after the start
    host.AdvanceMs(5000);
    EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 4, 8, 1, 2, 0}));
    ExpectStopped(d);
    EXPECT_EQ(probe::Registers(d).A3Bits, "0000");
}

TEST_F(PatternRunTest, PassesTwoOutputsTheProgramTwiceThenZero) {
    auto& d = Run(kPasses, "2");
    host.AdvanceMs(5000);
    EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 4, 8, 1, 2, 4, 8, 0}));
    ExpectStopped(d);
}

TEST_F(PatternRunTest, PassesCountJumpsBackOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ends;
    } cases[] = {
        // row 0 -> zero entry -> row 0: the zero entry's jump is a pass
        {"zero entry", "3\t1\t5\r\n2\t2\t5\r\n0\t3\t5", true},
        // row 1 jumps to itself for ever
        {"self jump", "1\t1\t5\r\n1\t2\t5\r\n0\t3\t5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = Run(kPasses, "2", c.bytes);
        host.AdvanceMs(1000);
        EXPECT_EQ(host.TimerArmed(d, ID_TIMER_PATTERN_STEP), !c.ends);
    }
}

TEST_F(PatternRunTest, MillisecondsAreRaisedToTenAndEndTheRun) {
    auto& d = Run(kMillis, "5");
    EXPECT_EQ(d.GetText(IDC_PATTERN_DURATION), "10");
    EXPECT_EQ(host.TimerPeriod(d, ID_TIMER_PATTERN_DURATION), 10u);
    for (int id : {IDC_PATTERN_LIMITED, IDC_PATTERN_DURATION, IDC_PATTERN_CRITERION, IDC_PATTERN_ENDLESS})
        EXPECT_FALSE(d.IsEnabled(id)) << id;
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_RUN));
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_STOP));
    host.AdvanceMs(9);
    EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    host.AdvanceMs(1);
    ExpectStopped(d);
    EXPECT_EQ(DataBytes(), (std::vector<int>{1, 0}));
}

TEST_F(PatternRunTest, EndlessSuppressesTheListAndNeverEnds) {
    auto& d = StartAutomatic();
    Load("muster.txt", kFourRows);
    d.Click(IDC_PATTERN_ENDLESS);
    EXPECT_EQ(d.GetCheck(IDC_LIST_SUPPRESSED), 1);
    d.Click(IDC_PATTERN_LIMITED);
    EXPECT_EQ(d.GetCheck(IDC_LIST_SUPPRESSED), 0);
    d.Click(IDC_PATTERN_ENDLESS);
    d.SelectItem(IDC_PATTERN_CRITERION, kSteps);
    d.TypeText(IDC_PATTERN_DURATION, "1");
    d.Click(IDC_PATTERN_RUN);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_DURATION));
    host.AdvanceMs(10000);
    EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    EXPECT_EQ(d.GetCheck(IDC_LIST_SUPPRESSED), 1);
}

TEST_F(PatternRunTest, CountsNeedAGameportChoice) {
    host.bus.gameport.address = 513;
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_AUTOMATIC);
    Load("muster.txt", kFourRows);
    d.SelectItem(IDC_PATTERN_CRITERION, kSteps);
    d.TypeText(IDC_PATTERN_DURATION, "1");
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(5000);
    EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
}

TEST_F(PatternRunTest, StopZeroesThePortAndReturnsToReadyToLoad) {
    auto& d = Run(kSteps, "100");
    host.AdvanceMs(600);
    host.bus.ClearLog();
    d.Click(IDC_PATTERN_STOP);
    const auto w = host.bus.Writes();
    ASSERT_GE(w.size(), 2u);
    // written directly first, then through the cycle
    EXPECT_EQ(w[0].port, kData);
    EXPECT_EQ(w[0].value, 0);
    EXPECT_EQ(w[1].port, kControl);
    EXPECT_EQ(w[1].value, 0);
    EXPECT_EQ(DataBytes(), std::vector<int>{0});
    EXPECT_EQ(probe::Registers(d).A1Bits, "00000000");
    EXPECT_EQ(probe::Registers(d).A3Bits, "0000");
    ExpectStopped(d);
    host.AdvanceMs(1000);
    EXPECT_EQ(DataBytes(), std::vector<int>{0});
}

TEST_F(PatternRunTest, AusWhileRunningStopsBothTimers) {
    auto& d = Run(kMillis, "5000");
    host.AdvanceMs(700);
    host.bus.ClearLog();
    d.Click(IDC_MODE_OFF);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_DURATION));
    EXPECT_EQ(DataBytes(), std::vector<int>{0});
    EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_LOAD));
    host.AdvanceMs(5000);
    EXPECT_EQ(DataBytes(), std::vector<int>{0});
}

TEST_F(PatternRunTest, AutomatikDuringARunLetsItGoOn) {
    auto& d = Run(kSteps, "6");
    host.AdvanceMs(600);
    d.Click(IDC_MODE_AUTOMATIC);
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_LOAD));
    EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    host.AdvanceMs(5000);
    EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 4, 8, 1, 2, 0}));
}

TEST_F(PatternRunTest, StepValuesSplitIntoBothRegisters) {
    // 0x0A3C and 4095 (A1 255, A3 15); the control register has bits 0, 1, 3 toggled
    auto lptWrites = [&] {
        std::vector<std::pair<int, int>> out;
        for (const auto& w : host.bus.Writes())
            if (w.port == kData || w.port == kControl) out.push_back({w.port, w.value});
        host.bus.ClearLog();
        return out;
    };
    using Writes = std::vector<std::pair<int, int>>;
    auto& d = Run(kSteps, "100", "1\t2620\t5\r\n0\t4095\t5\r\n");
    host.AdvanceMs(1);
    EXPECT_EQ(lptWrites(), (Writes{{kData, 0x3C}, {kControl, 0x0A ^ 0x0B}}));
    EXPECT_EQ(probe::Registers(d).A3Bits, "0101");
    host.AdvanceMs(5);
    EXPECT_EQ(lptWrites(), (Writes{{kData, 0xFF}, {kControl, 0x0F ^ 0x0B}}));
    EXPECT_EQ(probe::Registers(d).A3Bits, "1111");
}

TEST_F(PatternRunTest, RefusedValueShowsOneBoxAndNoFurtherStep) {
    // 1 ms steps: while the box is open the step timer keeps firing; those
    // ticks must neither nest nor step on afterwards.
    auto& d = StartAutomatic();
    Load("muster.txt", "1\t4660\t1\r\n0\t1\t1\r\n");
    const size_t boxes = BoxCount();
    host.Answer({0, 100, nullptr});
    host.bus.ClearLog();
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(1);
    host.AdvanceMs(500);
    ASSERT_EQ(BoxTextsSince(boxes), std::vector<std::string>{kFourBit});
    EXPECT_EQ(host.boxes[boxes].ownerTemplate, 0);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    // 0x34 once (the value reached the port), then only zeros: row 1 never came
    EXPECT_EQ(DataBytes(), (std::vector<int>{0x34, 0}));
    EXPECT_EQ(host.bus.Writes()[1].value, 0x12 ^ 0x0B);
}

TEST_F(PatternRunTest, TickWithoutALoadedPatternResets) {
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    EXPECT_TRUE(d.IsEnabled(IDC_MODE_AUTOMATIC));
    const size_t boxes = BoxCount();
    d.DeliverTimer(ID_TIMER_PATTERN_STEP);  // as the host delivers a tick
    ASSERT_EQ(BoxTextsSince(boxes),
              (std::vector<std::string>{"Das Muster wurde nicht geladen", "Fehler beim Laden der Einstellungen"}));
    EXPECT_EQ(host.boxes[boxes].caption, "Fehler");
    EXPECT_EQ(host.boxes[boxes].icon, MsgIcon::Warning);
    EXPECT_FALSE(d.IsEnabled(IDC_MODE_AUTOMATIC));  // the LPT address must be chosen again
    EXPECT_TRUE(d.IsEnabled(IDC_LPT_ADDRESS));
}

TEST_F(PatternRunTest, RunPressedAgainRestartsTheCountFromTheCurrentRow) {
    auto& d = Run(kSteps, "6");
    host.AdvanceMs(1100);  // rows 0, 1, 2 are out
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(5000);
    EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 4, 8, 1, 2, 4, 8, 1, 0}));
    ExpectStopped(d);
}

TEST_F(PatternRunTest, AReachedLimitDoesNotEndTheNextRun) {
    auto& d = Run(kSteps, "2");
    host.AdvanceMs(600);  // rows 0 and 1: the limit is reached, the next tick would stop
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(5000);
    EXPECT_EQ(DataBytes(), (std::vector<int>{1, 2, 4, 8, 0}));
    ExpectStopped(d);
}

TEST_F(PatternRunTest, TheShippedExampleCountsOnA1) {
    const std::string example = ReadFileBytes(std::string(QUENDRIX_EXAMPLES_DIR) + "4BitZähler.txt");
    std::string expected;
    for (int r = 0; r < 16; ++r)
        expected += std::to_string(r < 15 ? r + 1 : 0) + "\t" + std::to_string(r) + "\t500\r\n";
    ASSERT_EQ(example, expected);

    auto& d = StartAutomatic();
    Load("4BitZähler.txt", example);
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " 4BitZähler.txt");
    d.SelectItem(IDC_PATTERN_CRITERION, kPasses);
    d.TypeText(IDC_PATTERN_DURATION, "1");
    host.bus.ClearLog();
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(20000);
    std::vector<int> counted;
    for (int v = 0; v < 16; ++v) counted.push_back(v);
    counted.push_back(0);
    EXPECT_EQ(DataBytes(), counted);
    ExpectStopped(d);
}

TEST_F(PatternRunTest, AFailedLoadUnderARunningPatternNeverStepsOutsideAndEndsInAus) {
    // A run goes on while "Automatik" offers loading; its 1 ms steps fire
    // under every message of the load. Each pattern would lead a step far
    // outside its tables.
    const std::string kFailed = "Beim Laden des Musters ist ein Fehler aufgetreten";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> messages;
    } cases[] = {
        {"missing value", "2000000000\t1\t1\r\n0\t1\r\n", {kHint, "Es fehlt mindestens ein Wert", kFailed}},
        {"invalid data", "2000000000\t1\t1\r\n0", {kHint, "Die Musterprogramm Datei enthält ungültige Daten", kFailed}},
        {"no jump back",
         "2\t1\t1\r\n5\t2\t1\r\n",
         {kHint, "Das Musterprogramm enthält am Programmschluss keinen Rücksprung"}},
        {"one row", "2000000000\t1\t1\r\n", {kHint, "Das Musterprogramm muss mindestens zwei Zeilen enthalten"}},
        {"step beyond the end",
         "2000000000\t1\t1\r\n1\t2\t1\r\n0\t3\t1\r\n",
         {kHint, "Das Musterprogramm enthält in Zeile 1 den nächsten Schritt 2000000000\n\n"
                 "Erlaubt sind die Schritte 0 bis 3"}},
    };
    auto& d = StartAutomatic();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.Click(IDC_MODE_AUTOMATIC);
        Load("lauf.txt", "1\t3\t1\r\n0\t5\t1\r\n");
        d.Click(IDC_PATTERN_ENDLESS);
        d.Click(IDC_PATTERN_RUN);
        host.AdvanceMs(10);
        d.Click(IDC_MODE_AUTOMATIC);  // the run goes on, loading is offered
        ASSERT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
        host.Answer({0, 0, nullptr});  // the hint
        for (size_t i = 1; i < c.messages.size(); ++i) host.Answer({0, 20, nullptr});
        const size_t boxes = BoxCount();
        host.bus.ClearLog();
        Load("x.txt", c.bytes);
        EXPECT_EQ(BoxTextsSince(boxes), c.messages);
        EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
        EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " NICHT GELADEN");
        ASSERT_FALSE(DataBytes().empty());
        EXPECT_EQ(DataBytes().back(), 0);
        EXPECT_EQ(probe::Registers(d).A1Bits, "00000000");
        EXPECT_EQ(probe::Registers(d).A3Bits, "0000");
        // the LPT choice is kept: the modes stay usable
        EXPECT_TRUE(d.IsEnabled(IDC_MODE_AUTOMATIC));
        host.AdvanceMs(100);
        EXPECT_EQ(BoxCount(), boxes + c.messages.size());
    }
}

TEST_F(PatternRunTest, NoRegularFileGivesTheOpenErrorAtOnce) {
    ASSERT_EQ(::mkfifo((folder + "rohr.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder + "null.txt");
    auto& d = StartAutomatic();
    for (const std::string name : {"rohr.txt", "null.txt"}) {
        SCOPED_TRACE(name);
        d.Click(IDC_MODE_AUTOMATIC);
        const size_t boxes = BoxCount();
        host.fileAnswers.push_back(folder + name);
        d.Click(IDC_PATTERN_LOAD);
        EXPECT_EQ(BoxTextsSince(boxes), (std::vector<std::string>{kHint, "Fehler beim Öffnen der Muster-Datei"}));
        EXPECT_EQ(d.GetCheck(IDC_MODE_OFF), 1);
        EXPECT_TRUE(d.IsEnabled(IDC_MODE_AUTOMATIC));
    }
}
