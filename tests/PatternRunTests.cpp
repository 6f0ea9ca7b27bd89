// The pattern panel, the output-signal modes and pattern runs, driven by
// control number on the virtual clock.
#include <optional>

#include "tests/Fixture.h"

namespace {
const std::string kFourRows = "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250\r\n";
const std::string kHint =
    "Es können nur Musterprogramme in Form von TXT Tabellen verarbeitet werden\n\nSiehe Beispiel: 4BitZähler.txt";
const std::string kLoaded = "Das Muster wurde erfolgreich geladen";
const std::string kFourBit =
    "Es ist ein zu großer Ausgebewert aufgetreten\n\nEs können nur 4Bit Werte verarbeitet werden";
constexpr uint16_t kData = 888, kControl = 890;
constexpr int kMillis = 0, kSteps = 1, kPasses = 2;

const int kRunControls[] = {IDC_PATTERN_LABEL, IDC_PATTERN_STATUS, IDC_PATTERN_LIMITED, IDC_PATTERN_DURATION,
                            IDC_PATTERN_CRITERION, IDC_PATTERN_ENDLESS, IDC_PATTERN_RUN, IDC_PATTERN_STOP};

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
    // What the data register received, repeated bytes folded.
    std::vector<int> DataBytes() const {
        std::vector<int> out;
        for (const auto& w : host.bus.Writes())
            if (w.port == kData && (out.empty() || out.back() != w.value)) out.push_back(w.value);
        return out;
    }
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
    EXPECT_EQ(host.fileDialogs.size(), 3u);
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
        {"invalid data", "1\t1\t5\r\n0",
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
        EXPECT_EQ(d.A1BitText, "00000000");
        EXPECT_EQ(d.A3BitText, "0000");
    }
}
