// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Muster bearbeiten" on the test host, used as a user uses it:
// menu, typing into the table's cells, clicking bits, keys, files, the
// preview and the hand-over to the main window.
#include <algorithm>

#include "app/CPatternEditorDialog.h"
#include "platform/testing/RecordingPainter.h"
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
const std::string kLoaded = "Das Muster wurde erfolgreich geladen";
constexpr uint16_t kData = 888;
constexpr int T = IDC_EDITOR_TABLE;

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
        EXPECT_TRUE(probe::PatternEditor(d));
        return *probe::PatternEditor(d);
    }
    // A new row typed into the empty row below the last, cell by cell.
    void TypeRow(CPatternEditorDialog& e, const std::string& next, const std::string& value, const std::string& time) {
        const int row = e.TableRowCount(T) - 1;
        EXPECT_TRUE(e.EditCell(T, row, kEditorNext, next));
        EXPECT_TRUE(e.EditCell(T, row, kEditorValue, value));
        EXPECT_TRUE(e.EditCell(T, row, kEditorTime, time));
    }
    // The table's rows as the user reads them, cells joined by tabs.
    std::vector<std::string> Lines(const CPatternEditorDialog& e) const {
        std::vector<std::string> l;
        for (int r = 0; r < e.TableRowCount(T); ++r) {
            std::string line;
            for (int c = 0; c < kEditorColumns; ++c) line += (c ? "\t" : "") + e.TableCell(T, r, c);
            l.push_back(line);
        }
        return l;
    }
    // A table row as Lines() shows it; bits: the twelve cells' texts, one
    // character each (A1.0 first).
    static std::string Line(const std::string& step, const std::string& next, const std::string& value,
                            const std::string& bits, const std::string& time) {
        std::string line = step + "\t" + next + "\t" + value;
        for (char b : bits) line += std::string("\t") + (b == ' ' ? "" : std::string(1, b));
        return line + "\t" + time;
    }
    static std::string EmptyLine() { return Line("", "", "", std::string(kPatternBitCount, ' '), ""); }
    std::string Bits(const CPatternEditorDialog& e, int row) const {
        std::string bits;
        for (int b = 0; b < kPatternBitCount; ++b) bits += e.TableCell(T, row, kEditorBit0 + b);
        return bits;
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
    EXPECT_EQ(e.FocusId(), T);
    EXPECT_EQ(e.Table(T).headers,
              (std::vector<std::string>{"Schritt", "Nächster Schritt", "Wert", "A1.0", "A1.1", "A1.2", "A1.3", "A1.4",
                                        "A1.5", "A1.6", "A1.7", "A3.0", "A3.1", "A3.2", "A3.3", "Zeit (ms)"}));
    for (int c = 0; c < kEditorColumns; ++c)
        EXPECT_EQ(e.TableIsEditable(T, c), c == kEditorNext || c == kEditorValue || c == kEditorTime) << c;
    EXPECT_EQ(e.GetText(IDC_EDITOR_FILE), "Datei: Unbenannt.txt");
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_REMOVE_ROWS));
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "Das Musterprogramm muss mindestens zwei Zeilen enthalten");
    for (int id : {IDC_EDITOR_OPEN, IDC_EDITOR_SAVE_AS, IDC_EDITOR_HAND_OVER, int(IDCANCEL)}) EXPECT_TRUE(e.Has(id));
    EXPECT_EQ(e.State(IDC_EDITOR_OPEN).text, "&Öffnen...");
    EXPECT_EQ(e.State(IDC_EDITOR_SAVE_AS).text, "&Speichern unter...");
    EXPECT_EQ(e.State(IDC_EDITOR_HAND_OVER).text, "In das &Hauptfenster laden");
    EXPECT_EQ(e.State(IDCANCEL).text, "Schließen");

    // the empty table has one empty row: typing into it makes the first row
    EXPECT_EQ(Lines(e), std::vector<std::string>{EmptyLine()});
    EXPECT_FALSE(e.EditCell(T, 0, kEditorStep, "3"));  // the step's number is not typed
    EXPECT_FALSE(e.EditCell(T, 0, kEditorBit0, "1"));  // bits are clicked
    EXPECT_TRUE(e.EditCell(T, 0, kEditorTime, "5"));
    EXPECT_EQ(Lines(e), (std::vector<std::string>{Line("0", "", "", "000000000000", "5"), EmptyLine()}));
    EXPECT_EQ(e.Editor().Rows().size(), 1u);
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_REMOVE_ROWS));
    e.Click(IDC_EDITOR_UNDO);
    EXPECT_EQ(e.TableRowCount(T), 1);

    // the main window stays usable
    dlg->Click(IDC_MODE_OFF);
    EXPECT_EQ(dlg->GetCheck(IDC_MODE_OFF), 1);
}

// The four-bit counter written from scratch: the next steps and times typed,
// the value's bits clicked, seen in the preview, handed over and run: the
// port shows 0..15.
TEST_F(PatternEditorWindowTest, FourBitCounterFromScratchRunsInTheMainWindow) {
    auto& e = OpenEditor();
    for (int r = 0; r < 16; ++r) {
        ASSERT_TRUE(e.EditCell(T, r, kEditorNext, std::to_string(r == 15 ? 0 : r + 1)));
        for (int b = 0; b < 4; ++b)
            if (r >> b & 1) e.ClickCell(T, r, kEditorBit0 + b);
        ASSERT_TRUE(e.EditCell(T, r, kEditorTime, "10"));
        EXPECT_EQ(e.TableCell(T, r, kEditorValue), r == 0 ? "" : std::to_string(r));
    }
    EXPECT_EQ(e.TableRowCount(T), 17);
    EXPECT_EQ(Lines(e)[5], Line("5", "6", "5", "101000000000", "10"));
    EXPECT_EQ(e.TableMark(T, 5, kEditorBit0).background, (Color{170, 220, 170}));  // a set bit is filled
    EXPECT_FALSE(e.TableMark(T, 5, kEditorBit0 + 1).background);
    e.ClickCell(T, 5, kEditorBit0 + 1);  // a click clears a set bit as well
    e.ClickCell(T, 5, kEditorBit0 + 1);
    EXPECT_EQ(e.TableCell(T, 5, kEditorValue), "5");
    // row 0 has no value typed: the load reads the empty field as 0, but the
    // count of numbers is one short; the cell says so
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "Schritt 0: Es fehlt mindestens ein Wert");
    EXPECT_EQ(e.TableMark(T, 0, kEditorValue).note, "Es fehlt mindestens ein Wert");
    EXPECT_TRUE(e.TableMark(T, 0, kEditorValue).background);
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    ASSERT_TRUE(e.EditCell(T, 0, kEditorValue, "0"));
    EXPECT_EQ(e.TableMark(T, 0, kEditorValue), CellMark{});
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

TEST_F(PatternEditorWindowTest, AnInvalidNextStepIsShownAtItsCellAndBlocksTheHandOver) {
    auto& e = OpenEditor();
    TypeRow(e, "1", "1", "500");
    TypeRow(e, "0", "2", "500");
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    const std::string beyond =
        "Das Musterprogramm enthält in Zeile 1 den nächsten Schritt 9\n\nErlaubt sind die Schritte 0 bis 2";
    ASSERT_TRUE(e.EditCell(T, 0, kEditorNext, " 9 "));  // surrounding spaces are dropped
    EXPECT_EQ(Lines(e)[0], Line("0", "9", "1", "100000000000", "500"));
    EXPECT_EQ(e.TableMark(T, 0, kEditorNext).note, beyond);
    EXPECT_EQ(e.TableMark(T, 0, kEditorNext).background, (Color{255, 200, 200}));
    for (int c : {int(kEditorValue), int(kEditorTime)}) EXPECT_EQ(e.TableMark(T, 0, c), CellMark{}) << c;
    EXPECT_EQ(e.TableMark(T, 1, kEditorNext), CellMark{});
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), beyond);
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    // from another row the window says where the problem is
    e.ClickCell(T, 1, kEditorStep);
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "Schritt 0: " + beyond);
    // letters in a cell: the load's wording for them, at that cell
    ASSERT_TRUE(e.EditCell(T, 1, kEditorTime, "5OO"));
    EXPECT_EQ(e.TableMark(T, 1, kEditorTime).note, "Das gewählte Musterprogramm enthält ungültige Zeichen");
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "Das gewählte Musterprogramm enthält ungültige Zeichen");
    // a value that is no number has no bits
    ASSERT_TRUE(e.EditCell(T, 1, kEditorValue, "2a"));
    EXPECT_EQ(Bits(e, 1), std::string(kPatternBitCount, '-'));

    // undo and redo by button and by key
    e.Click(IDC_EDITOR_UNDO);
    EXPECT_TRUE(e.KeyOn(T, CharKey('Z'), Modifier::Control));
    EXPECT_EQ(Bits(e, 1), "010000000000");
    e.Click(IDC_EDITOR_UNDO);
    EXPECT_EQ(e.GetText(IDC_EDITOR_PROBLEM), "");
    EXPECT_EQ(e.TableMark(T, 0, kEditorNext), CellMark{});
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    EXPECT_TRUE(e.KeyOn(T, CharKey('Y'), Modifier::Control));
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_HAND_OVER));
    EXPECT_EQ(e.TableCell(T, 0, kEditorNext), "9");
}

// Bits by keyboard: Space on a bit cell sets or clears it; other keys are the
// table's own (moving, typing).
TEST_F(PatternEditorWindowTest, SpaceSetsTheCurrentBit) {
    auto& e = OpenEditor();
    TypeRow(e, "1", "1", "5");
    e.SelectRows(T, {0}, 0, kEditorBit0 + 11);
    EXPECT_TRUE(e.KeyOn(T, KeyCode::Space));
    EXPECT_EQ(e.TableCell(T, 0, kEditorValue), "2049");
    EXPECT_FALSE(e.KeyOn(T, KeyCode::Down));
    EXPECT_FALSE(e.KeyOn(T, CharKey('7')));
    e.SelectRows(T, {0}, 0, kEditorTime);
    EXPECT_FALSE(e.KeyOn(T, KeyCode::Space));  // in a typed cell a space is typing
    EXPECT_EQ(e.TableCell(T, 0, kEditorValue), "2049");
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
    EXPECT_EQ(e.TableRowCount(T), 16 + 1);
    EXPECT_EQ(Lines(e)[15], Line("15", "0", "15", "111100000000", "500"));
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
    EXPECT_EQ(e.TableRowCount(T), 16 + 1);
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
    EXPECT_EQ(e.TableRowCount(T), 1 + 1);
    EXPECT_EQ(e.FocusId(), T);
    e.Click(IDCANCEL);
    EXPECT_EQ(BoxCount(), boxes);
    EXPECT_TRUE(e.IsEnded());

    // "No" drops the changes
    dlg->ChooseMenu(ID_PATTERN_EDIT);
    e.EditCell(T, 0, kEditorTime, "7");
    host.Answer({IDNO, 0, nullptr});
    e.Click(IDCANCEL);
    EXPECT_TRUE(e.IsEnded());
    dlg->ChooseMenu(ID_PATTERN_EDIT);
    EXPECT_EQ(e.TableRowCount(T), 1);
}

// Rows from a spreadsheet through the clipboard, and back: Ctrl+V pastes
// before the current row (into the empty table as its rows), Ctrl+C copies
// the chosen rows.
TEST_F(PatternEditorWindowTest, RowsArePastedAndCopiedAsTabSeparatedText) {
    auto& e = OpenEditor();
    host.SetClipboardText("1\t1\t500\n2\t2\t500\n0\t4\t250\n");
    EXPECT_TRUE(e.KeyOn(T, CharKey('V'), Modifier::Control));
    EXPECT_EQ(e.TableRowCount(T), 3 + 1);
    EXPECT_EQ(e.TableSelection(T), (std::vector<int>{0, 1, 2}));  // the pasted rows are chosen
    EXPECT_TRUE(e.IsEnabled(IDC_EDITOR_HAND_OVER));

    e.ClickCell(T, 0, kEditorStep);
    e.ClickCell(T, 2, kEditorStep, Modifier::Control);
    EXPECT_TRUE(e.KeyOn(T, CharKey('C'), Modifier::Control));
    EXPECT_EQ(host.ClipboardText(), "1\t1\t500\r\n0\t4\t250\r\n");
    // pasted at the current row (2): before it
    EXPECT_TRUE(e.KeyOn(T, CharKey('V'), Modifier::Control));
    EXPECT_EQ(e.Editor().FileText(), "1\t1\t500\r\n2\t2\t500\r\n1\t1\t500\r\n0\t4\t250\r\n0\t4\t250\r\n");
    EXPECT_EQ(e.CurrentRow(), 2);
    e.Click(IDC_EDITOR_REMOVE_ROWS);  // the two pasted rows go again
    EXPECT_EQ(e.Editor().FileText(), "1\t1\t500\r\n2\t2\t500\r\n0\t4\t250\r\n");

    e.ClickCell(T, 1, kEditorTime);
    e.Click(IDC_EDITOR_COPY);
    EXPECT_EQ(host.ClipboardText(), "2\t2\t500\r\n");
    e.Click(IDC_EDITOR_MOVE_UP);
    EXPECT_EQ(Lines(e)[0], Line("0", "2", "2", "010000000000", "500"));
    EXPECT_EQ(e.CurrentRow(), 0);
    EXPECT_FALSE(e.IsEnabled(IDC_EDITOR_MOVE_UP));
    e.Click(IDC_EDITOR_REMOVE_ROWS);
    EXPECT_EQ(e.TableRowCount(T), 2 + 1);
    // below the last row: pasted at the end
    e.ClickCell(T, 2, kEditorNext);
    host.SetClipboardText("5\t6\t7");
    e.Click(IDC_EDITOR_PASTE);
    EXPECT_EQ(e.Editor().FileText(), "1\t1\t500\r\n0\t4\t250\r\n5\t6\t7\r\n");

    host.SetClipboardText("1\t2\t3\t4\r\n");
    const size_t boxes = BoxCount();
    EXPECT_TRUE(e.KeyOn(T, CharKey('V'), Modifier::Control));
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Die Zwischenablage enthält Zeilen mit mehr als drei Spalten.\n\nEine Musterzeile hat "
                              "die Spalten „Nächster Schritt“, „Wert“ und „Zeit“.");
    EXPECT_EQ(e.TableRowCount(T), 3 + 1);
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
    e.ClickCell(T, 1, kEditorBit0 + 3);  // 2 + 8
    EXPECT_EQ(e.TableCell(T, 1, kEditorValue), "10");
    e.Click(IDC_EDITOR_HAND_OVER);
    EXPECT_EQ(LastBox().text, kLoaded);
    EXPECT_TRUE(dlg->IsEnabled(IDC_PATTERN_STOP));
    host.bus.ClearLog();
    host.AdvanceMs(50);
    const auto written = PortBytes(kData);
    EXPECT_NE(std::find(written.begin(), written.end(), 10), written.end());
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
    EXPECT_TRUE(m.Level(11, 2));   // A3.3
    EXPECT_FALSE(m.Level(11, 3));  // back at row 0

    // 32 ms over 320 columns: each millisecond ten columns
    const int left = RecordingPainter().TextWidth("A1.0 ") + 8;
    RecordingPainter p = RenderDrawn(e, IDC_EDITOR_PREVIEW, left + 320, 14 * RecordingPainter::kLineHeight);
    for (const char* name : {"A1.0", "A1.7", "A3.0", "A3.3"}) EXPECT_TRUE(p.FindText(name)) << name;
    EXPECT_FALSE(p.FindText("E1.0"));  // the inputs are not the pattern's
    const auto cursorX = [&] {
        const auto lines =
            RenderDrawn(e, IDC_EDITOR_PREVIEW, left + 320, 14 * RecordingPainter::kLineHeight).LinesIn({220, 0, 0});
        return lines.size() == 1 ? lines[0].r.x - left : -1;
    };
    EXPECT_EQ(cursorX(), 0);
    e.ClickCell(T, 2, kEditorStep);
    EXPECT_EQ(cursorX(), 300);
    e.SelectRows(T, {3}, 3, kEditorNext);  // the row below the last is in no pass
    EXPECT_EQ(cursorX(), -1);

    e.MouseOn(IDC_EDITOR_PREVIEW, {MouseAction::Press, MouseButton::Left, left + 105, 40});
    EXPECT_EQ(e.CurrentRow(), 1);
    EXPECT_EQ(e.TableCurrentRow(T), 1);
    EXPECT_EQ(e.TableSelection(T), std::vector<int>{1});
    EXPECT_EQ(cursorX(), 100);

    // row 1 jumps back: 50 ms drawn, row 2 is not in the pass and has no mark
    e.EditCell(T, 1, kEditorNext, "0");
    ASSERT_EQ(m.LineCount(), 3u);
    EXPECT_EQ(cursorX(), 64);
    e.ClickCell(T, 2, kEditorTime);
    EXPECT_EQ(cursorX(), -1);
    e.Click(IDC_EDITOR_UNDO);
    EXPECT_EQ(m.LineCount(), 4u);
    EXPECT_EQ(cursorX(), 300);
}
