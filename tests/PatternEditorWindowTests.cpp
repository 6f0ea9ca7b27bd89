// The window "Muster bearbeiten" on the test host, used as a user uses it:
// menu, typing, bit boxes, files, the hand-over to the main window.
#include <algorithm>

#include "app/CPatternEditorDialog.h"
#include "platform/testing/RecordingPainter.h"
#include "tests/Fixture.h"

namespace {
const std::string kLoaded = "Das Muster wurde erfolgreich geladen";
constexpr uint16_t kData = 888;

class PatternEditorWindowTest : public MainDialogTest {
protected:
    // The main window with simulated ports, an LPT address and "Automatik".
    CPatternEditorDialog& OpenEditor(bool automatic = true) {
        host.bus.gameport.address = 513;
        auto& d = Start();
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        if (automatic) d.Click(IDC_MODE_AUTOMATIC);
        d.ChooseMenu(ID_PATTERN_EDIT);
        EXPECT_TRUE(d.PatternEditorWindow);
        return *d.PatternEditorWindow;
    }
    // A new row with these texts, typed as the user types them.
    void TypeRow(CPatternEditorDialog& e, const std::string& next, const std::string& value, const std::string& time) {
        e.Click(IDC_EDITOR_ADD_ROW);
        e.TypeText(IDC_EDITOR_NEXT, next);
        e.TypeText(IDC_EDITOR_VALUE, value);
        e.TypeText(IDC_EDITOR_TIME, time);
    }
    std::vector<std::string> Lines(const CPatternEditorDialog& e) const {
        std::vector<std::string> l;
        for (int k = 0; k < e.ListCount(IDC_EDITOR_TABLE); ++k) l.emplace_back(e.ListLine(IDC_EDITOR_TABLE, k));
        return l;
    }
};
}  // namespace

TEST_F(PatternEditorWindowTest, MenuOpensTheWindowBesideTheMainWindowWithTheTableFocused) {
    const MenuTemplate& m = MainMenuTemplate();
    ASSERT_GE(m.popups.size(), 4u);
    EXPECT_EQ(m.popups[2].text, "Mus&ter");
    ASSERT_EQ(m.popups[2].items.size(), 1u);
    EXPECT_EQ(m.popups[2].items[0].text, "Muster &bearbeiten...");

    auto& e = OpenEditor();
    EXPECT_EQ(host.modelessShows, std::vector<int>{IDD_PATTERN_EDITOR});
    EXPECT_EQ(e.Template().caption, "Muster bearbeiten");
    EXPECT_EQ(e.FocusId(), IDC_EDITOR_TABLE);
    EXPECT_EQ(e.GetText(IDC_EDITOR_FILE), "Datei: Unbenannt.txt");
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_NEXT));  // no row yet: typing makes one
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "Das Musterprogramm muss mindestens zwei Zeilen enthalten");
    for (int id : {IDC_EDITOR_OPEN, IDC_EDITOR_SAVE_AS, IDC_EDITOR_HAND_OVER, int(IDCANCEL)}) EXPECT_TRUE(e.Has(id));
    EXPECT_EQ(e.State(IDC_EDITOR_OPEN).text, "&Öffnen...");
    EXPECT_EQ(e.State(IDC_EDITOR_SAVE_AS).text, "&Speichern unter...");
    EXPECT_EQ(e.State(IDC_EDITOR_HAND_OVER).text, "In das &Hauptfenster laden");
    EXPECT_EQ(e.State(IDCANCEL).text, "Schließen");

    e.TypeText(IDC_EDITOR_TIME, "5");
    EXPECT_EQ(Lines(e), std::vector<std::string>{"0\t\t\t00000000 0000\t5\t← Fehler"});
    e.Click(IDC_EDITOR_UNDO);
    EXPECT_EQ(e.ListCount(IDC_EDITOR_TABLE), 0);

    // the main window stays usable
    dlg->Click(IDC_MODE_OFF);
    EXPECT_EQ(dlg->GetCheck(IDC_MODE_OFF), 1);
}

// The four-bit counter written from scratch with the bit boxes, handed over
// and run: the port shows 0..15.
TEST_F(PatternEditorWindowTest, FourBitCounterFromScratchRunsInTheMainWindow) {
    auto& e = OpenEditor();
    for (int r = 0; r < 16; ++r) {
        e.Click(IDC_EDITOR_ADD_ROW);
        e.TypeText(IDC_EDITOR_NEXT, std::to_string(r == 15 ? 0 : r + 1));
        for (int b = 0; b < 4; ++b)
            if (r >> b & 1) e.Click(IDC_EDITOR_BIT0 + b);
        e.TypeText(IDC_EDITOR_TIME, "10");
        EXPECT_EQ(e.GetText(IDC_EDITOR_VALUE), r == 0 ? "" : std::to_string(r));
    }
    e.SetListSelection(IDC_EDITOR_TABLE, {5}, 5);
    EXPECT_EQ(e.GetText(IDC_EDITOR_VALUE), "5");
    EXPECT_EQ(e.GetCheck(IDC_EDITOR_BIT0), 1);
    EXPECT_EQ(e.GetCheck(IDC_EDITOR_BIT0 + 1), 0);
    EXPECT_EQ(e.GetCheck(IDC_EDITOR_BIT0 + 2), 1);
    EXPECT_EQ(e.ListLine(IDC_EDITOR_TABLE, 5), "5\t6\t5\t10100000 0000\t10");
    // row 0 has no value typed: the load reads the empty field as 0, but the
    // count of numbers is one short
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "Schritt 0: Es fehlt mindestens ein Wert");
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    e.SetListSelection(IDC_EDITOR_TABLE, {0}, 0);
    e.TypeText(IDC_EDITOR_VALUE, "0");
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "");
    ASSERT_TRUE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    // the preview: sixteen steps of 10 ms, A1.3 high in the second half, then row 0 again
    const TimingModel& preview = e.Preview().Model();
    ASSERT_EQ(preview.LineCount(), 17u);
    EXPECT_EQ(preview.LineStart(16), 160000);
    for (size_t k = 0; k < 17; ++k) EXPECT_EQ(preview.Level(3, k), k >= 8 && k < 16) << k;

    const size_t boxes = BoxCount();
    e.Click(IDC_EDITOR_HAND_OVER);
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, kLoaded);
    EXPECT_EQ(LastBox().caption, "Hinweis");
    EXPECT_EQ(dlg->GetText(IDC_PATTERN_STATUS), " Unbenannt.txt");
    EXPECT_TRUE(dlg->IsEnabled(IDC_PATTERN_RUN));
    EXPECT_FALSE(dlg->IsEnabled(IDC_PATTERN_LOAD));

    dlg->Click(IDC_PATTERN_ENDLESS);
    host.bus.ClearLog();
    dlg->Click(IDC_PATTERN_RUN);
    host.AdvanceMs(1000);
    std::vector<int> expected;
    for (int v = 0; v < 16; ++v) expected.push_back(v);
    const auto written = PortBytes(kData);
    ASSERT_GE(written.size(), 16u);
    EXPECT_EQ(std::vector<int>(written.begin(), written.begin() + 16), expected);
}

TEST_F(PatternEditorWindowTest, AnInvalidNextStepIsShownAtItsRowAndBlocksTheHandOver) {
    auto& e = OpenEditor();
    TypeRow(e, "1", "1", "500");
    TypeRow(e, "0", "2", "500");
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    e.SetListSelection(IDC_EDITOR_TABLE, {0}, 0);
    e.TypeText(IDC_EDITOR_NEXT, "9");
    EXPECT_EQ(Lines(e), (std::vector<std::string>{"0\t9\t1\t10000000 0000\t500\t← Fehler", "1\t0\t2\t01000000 0000\t500"}));
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM),
              "Das Musterprogramm enthält in Zeile 1 den nächsten Schritt 9\n\nErlaubt sind die Schritte 0 bis 2");
    EXPECT_EQ(e.GetText(IDC_EDITOR_NEXT), "9");  // the typed text stays
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    // from another row the window says where the problem is
    e.SetListSelection(IDC_EDITOR_TABLE, {1}, 1);
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM),
              "Schritt 0: Das Musterprogramm enthält in Zeile 1 den nächsten Schritt 9\n\nErlaubt sind die Schritte 0 "
              "bis 2");
    // letters in a cell: the load's wording for them
    e.TypeText(IDC_EDITOR_TIME, "5OO");
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "Das gewählte Musterprogramm enthält ungültige Zeichen");

    e.Click(IDC_EDITOR_UNDO);
    e.Click(IDC_EDITOR_UNDO);
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "");
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    e.Click(IDC_EDITOR_REDO);
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
}

// The example opens, is saved byte for byte and loads with "Muster laden".
TEST_F(PatternEditorWindowTest, ExampleRoundTripsThroughOpenAndSaveAs) {
    const std::string example = ReadFileBytes(std::string(QUENDRIX_EXAMPLES_DIR) + "4BitZähler.txt");
    WriteFileBytes(folder + "4BitZähler.txt", example);
    WriteFileBytes(folder + "4BitZähler.csv", example);
    auto& e = OpenEditor();
    host.fileAnswers.push_back("4BitZähler.csv");  // another extension: the dialog comes again
    host.fileAnswers.push_back("4BitZähler.txt");
    e.Click(IDC_EDITOR_OPEN);
    ASSERT_EQ(host.fileDialogs.size(), 2u);
    EXPECT_TRUE(host.fileDialogs[0].open);
    EXPECT_EQ(host.fileDialogs[0].filter, "TXT Tabellen (*.txt)|*.txt||");
    EXPECT_EQ(host.fileDialogs[0].initialFolder, folder);
    EXPECT_EQ(e.ListCount(IDC_EDITOR_TABLE), 16);
    EXPECT_EQ(e.GetText(IDC_EDITOR_FILE), "Datei: 4BitZähler.txt");
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_HAND_OVER));

    host.fileAnswers.push_back("kopie");
    e.Click(IDC_EDITOR_SAVE_AS);
    EXPECT_FALSE(host.fileDialogs.back().open);
    EXPECT_EQ(ReadFileBytes(folder + "kopie.txt"), example);
    EXPECT_EQ(e.GetText(IDC_EDITOR_FILE), "Datei: kopie.txt");

    const size_t boxes = BoxCount();
    LoadPatternFile("kopie.txt", ReadFileBytes(folder + "kopie.txt"));
    ASSERT_EQ(BoxCount(), boxes + 2);  // the hint, then success
    EXPECT_EQ(LastBox().text, kLoaded);

    // a file the load refuses to split is not opened; nothing is lost
    WriteFileBytes(folder + "kaputt.txt", "1\t1\t5\r\nx");
    host.fileAnswers.push_back("kaputt.txt");
    e.Click(IDC_EDITOR_OPEN);
    EXPECT_EQ(LastBox().text, "Das gewählte Musterprogramm enthält ungültige Zeichen\n\nZeile 2");
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(LastBox().ownerTemplate, IDD_PATTERN_EDITOR);
    EXPECT_EQ(e.ListCount(IDC_EDITOR_TABLE), 16);
}

TEST_F(PatternEditorWindowTest, ClosingWithUnsavedChangesAsks) {
    auto& e = OpenEditor();
    TypeRow(e, "1", "1", "5");
    EXPECT_EQ(e.GetText(IDC_EDITOR_FILE), "Datei: Unbenannt.txt (geändert)");

    host.Answer({IDCANCEL, 0, nullptr});
    e.Click(IDCANCEL);
    EXPECT_EQ(LastBox().text, "Das Muster wurde geändert.\n\nSollen die Änderungen gespeichert werden?");
    EXPECT_EQ(LastBox().caption, "Frage");
    EXPECT_EQ(LastBox().buttons, MsgButtons::YesNoCancel);
    EXPECT_FALSE(e.IsEnded());

    host.Answer({IDYES, 0, nullptr});
    host.fileAnswers.push_back(std::nullopt);  // the save is cancelled: the window stays
    e.Click(IDCANCEL);
    EXPECT_FALSE(e.IsEnded());

    host.Answer({IDYES, 0, nullptr});
    host.fileAnswers.push_back("zwei.txt");
    e.Click(IDCANCEL);
    EXPECT_TRUE(e.IsEnded());
    EXPECT_EQ(ReadFileBytes(folder + "zwei.txt"), "1\t1\t5\r\n");

    // opened again: the saved pattern is still there; closing asks nothing
    const size_t boxes = BoxCount();
    dlg->ChooseMenu(ID_PATTERN_EDIT);
    EXPECT_FALSE(e.IsEnded());
    EXPECT_EQ(e.ListCount(IDC_EDITOR_TABLE), 1);
    EXPECT_EQ(e.FocusId(), IDC_EDITOR_TABLE);
    e.Click(IDCANCEL);
    EXPECT_EQ(BoxCount(), boxes);
    EXPECT_TRUE(e.IsEnded());

    // "No" drops the changes
    dlg->ChooseMenu(ID_PATTERN_EDIT);
    e.TypeText(IDC_EDITOR_TIME, "7");
    host.Answer({IDNO, 0, nullptr});
    e.Click(IDCANCEL);
    EXPECT_TRUE(e.IsEnded());
    dlg->ChooseMenu(ID_PATTERN_EDIT);
    EXPECT_EQ(e.ListCount(IDC_EDITOR_TABLE), 0);
}

// Rows from a spreadsheet through the clipboard, and back.
TEST_F(PatternEditorWindowTest, RowsArePastedAndCopiedAsTabSeparatedText) {
    auto& e = OpenEditor();
    host.SetClipboardText("1\t1\t500\n2\t2\t500\n0\t4\t250\n");
    e.Click(IDC_EDITOR_PASTE);  // into the empty table: its rows
    EXPECT_EQ(e.ListCount(IDC_EDITOR_TABLE), 3);
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    e.SetListSelection(IDC_EDITOR_TABLE, {2, 0}, 0);
    e.Click(IDC_EDITOR_COPY);
    EXPECT_EQ(host.ClipboardText(), "1\t1\t500\r\n0\t4\t250\r\n");
    e.SetListSelection(IDC_EDITOR_TABLE, {1}, 1);
    e.Click(IDC_EDITOR_COPY);
    EXPECT_EQ(host.ClipboardText(), "2\t2\t500\r\n");
    e.Click(IDC_EDITOR_MOVE_UP);
    EXPECT_EQ(e.ListLine(IDC_EDITOR_TABLE, 0), "0\t2\t2\t01000000 0000\t500");
    EXPECT_EQ(e.CurrentRow(), 0);
    e.Click(IDC_EDITOR_REMOVE_ROWS);
    EXPECT_EQ(e.ListCount(IDC_EDITOR_TABLE), 2);

    host.SetClipboardText("1\t2\t3\t4\r\n");
    e.Click(IDC_EDITOR_PASTE);
    EXPECT_EQ(LastBox().text, "Die Zwischenablage enthält Zeilen mit mehr als drei Spalten.\n\nEine Musterzeile hat "
                              "die Spalten „Nächster Schritt“, „Wert“ und „Zeit“.");
    EXPECT_EQ(e.ListCount(IDC_EDITOR_TABLE), 2);
}

// While a pattern runs the main window takes a new one only where the pattern
// panel offers loading ("Automatik" again); the run goes on meanwhile.
TEST_F(PatternEditorWindowTest, HandOverDuringARunAsTheMainWindowAllowsIt) {
    auto& e = OpenEditor();
    host.SetClipboardText("1\t1\t10\r\n0\t2\t10\r\n");
    e.Click(IDC_EDITOR_PASTE);
    e.Click(IDC_EDITOR_HAND_OVER);
    dlg->Click(IDC_PATTERN_ENDLESS);
    dlg->Click(IDC_PATTERN_RUN);
    host.AdvanceMs(30);

    const size_t boxes = BoxCount();
    e.Click(IDC_EDITOR_HAND_OVER);  // the panel holds a loaded pattern
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().caption, "Hinweis");
    EXPECT_TRUE(host.TimerArmed(*dlg, ID_TIMER_PATTERN_STEP));

    dlg->Click(IDC_MODE_AUTOMATIC);  // the run goes on, loading is offered
    EXPECT_TRUE(host.TimerArmed(*dlg, ID_TIMER_PATTERN_STEP));
    e.SetListSelection(IDC_EDITOR_TABLE, {1}, 1);
    e.TypeText(IDC_EDITOR_VALUE, "8");
    e.Click(IDC_EDITOR_HAND_OVER);
    EXPECT_EQ(LastBox().text, kLoaded);
    EXPECT_TRUE(dlg->IsEnabled(IDC_PATTERN_STOP));
    host.bus.ClearLog();
    host.AdvanceMs(50);
    const auto written = PortBytes(kData);
    EXPECT_NE(std::find(written.begin(), written.end(), 8), written.end());
}

// The preview draws the twelve outputs over one pass with the rows' times,
// then the step the pattern goes on with; its mark follows the current row
// and a click on it chooses that row.
TEST_F(PatternEditorWindowTest, PreviewDrawsOnePassAndFollowsTheCurrentRow) {
    auto& e = OpenEditor();
    host.SetClipboardText("1\t1\t10\r\n2\t2\t20\r\n0\t2049\t0\r\n");  // 2049: A1.0 and A3.3
    e.Click(IDC_EDITOR_PASTE);
    const TimingModel& m = e.Preview().Model();
    ASSERT_EQ(m.LineCount(), 4u);
    EXPECT_TRUE(m.TimeAxis());
    // 10 ms, 20 ms, then 0 ms, which the step timer runs as its shortest 1 ms
    EXPECT_EQ(m.LineStart(1), 10000);
    EXPECT_EQ(m.LineStart(2), 30000);
    EXPECT_EQ(m.LineStart(3), 31000);
    EXPECT_TRUE(m.Level(0, 0));
    EXPECT_TRUE(m.Level(1, 1));
    EXPECT_TRUE(m.Level(0, 2));
    EXPECT_TRUE(m.Level(11, 2));  // A3.3
    EXPECT_FALSE(m.Level(11, 3));  // back at row 0

    // 32 ms over 320 columns: each millisecond ten columns
    const int left = RecordingPainter().TextWidth("A1.0 ") + 8;
    RecordingPainter p = RenderDrawn(e, IDC_EDITOR_PREVIEW, left + 320, 14 * RecordingPainter::kLineHeight);
    for (const char* name : {"A1.0", "A1.7", "A3.0", "A3.3"}) EXPECT_TRUE(p.FindText(name)) << name;
    EXPECT_FALSE(p.FindText("E1.0"));  // the inputs are not the pattern's
    const auto cursorX = [&] {
        const auto lines = RenderDrawn(e, IDC_EDITOR_PREVIEW, left + 320, 14 * RecordingPainter::kLineHeight)
                               .LinesIn({220, 0, 0});
        return lines.size() == 1 ? lines[0].r.x - left : -1;
    };
    EXPECT_EQ(cursorX(), 0);
    e.SetListSelection(IDC_EDITOR_TABLE, {2}, 2);
    EXPECT_EQ(cursorX(), 300);

    e.MouseOn(IDC_EDITOR_PREVIEW, {MouseAction::Press, MouseButton::Left, left + 105, 40});
    EXPECT_EQ(e.CurrentRow(), 1);
    EXPECT_EQ(e.ListCaret(IDC_EDITOR_TABLE), 1);
    EXPECT_EQ(e.GetText(IDC_EDITOR_VALUE), "2");
    EXPECT_EQ(cursorX(), 100);

    // row 1 jumps back: 50 ms drawn, row 2 is not in the pass and has no mark
    e.TypeText(IDC_EDITOR_NEXT, "0");
    ASSERT_EQ(m.LineCount(), 3u);
    EXPECT_EQ(cursorX(), 64);
    e.SetListSelection(IDC_EDITOR_TABLE, {2}, 2);
    EXPECT_EQ(cursorX(), -1);
    e.Click(IDC_EDITOR_UNDO);
    EXPECT_EQ(m.LineCount(), 4u);
    EXPECT_EQ(cursorX(), 300);
}
