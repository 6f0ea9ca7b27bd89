// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern editor's table without a window: edits, undo, the clipboard,
// the load's own checks at their cells, and files that round-trip with the load.
#include "app/PatternLoading.h"
#include "pattern/PatternEditor.h"
#include "pattern/PatternProgram.h"
#include "ports/ValueConverter.h"
#include "tests/Fixture.h"
#include "tests/MainProbe.h"

namespace {
const std::string kFourRows = "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250\r\n";
const std::string kNoJumpBack = "Das Musterprogramm enthält am Programmschluss keinen Rücksprung";
const std::string kTooFewRows = "Das Musterprogramm muss mindestens zwei Zeilen enthalten";

PatternEditorRow R(std::string next, std::string value, std::string time) {
    return PatternEditorRow{{std::move(next), std::move(value), std::move(time)}};
}

class PatternEditorTest : public ::testing::Test {
protected:
    PatternEditorTest() : folder(MakeTempFolder()), host(folder) {}
    ~PatternEditorTest() override { std::filesystem::remove_all(folder); }

    // What "Muster laden" makes of these bytes: loaded or not, its boxes, the tables.
    struct Load {
        bool loaded;
        std::vector<std::string> boxes;
        std::vector<uint32_t> next;
        std::vector<uint16_t> values;
        std::vector<uint32_t> times;
    };
    Load LoadBytes(const std::string& bytes) {
        WriteFileBytes(folder + "laden.txt", bytes);
        host.boxes.clear();
        PatternProgram p;
        Load l;
        l.loaded = ReadPatternFile(host, p, converter, folder + "laden.txt");
        for (const auto& b : host.boxes) l.boxes.push_back(b.text);
        l.next = p.NextSteps;
        l.values = p.Values;
        l.times = p.Times;
        return l;
    }
    void Fill(const std::vector<PatternEditorRow>& rows) {
        for (const auto& row : rows) {
            editor.AddRow();
            for (int c = 0; c < kPatternFieldCount; ++c) editor.SetCell(editor.RowCount() - 1, c, row.Cells[size_t(c)]);
        }
    }

    std::string folder;
    TestHost host;
    ValueConverter converter;
    PatternEditor editor;
};
}  // namespace

// Every file the load takes opens in the editor and is written back so that
// the load reads the same pattern; a file in the form's export format comes
// back byte for byte.
TEST_F(PatternEditorTest, FilesTheLoadTakesRoundTrip) {
    struct Case {
        const char* name;
        std::string bytes;
        bool sameBytes;
    };
    const Case cases[] = {
        {"the example", ReadFileBytes(std::string(QUENDRIX_EXAMPLES_DIR) + "4BitZähler.txt"), true},
        {"four rows", kFourRows, true},
        {"without the final line break", "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250", false},
        {"other separators",
         "1\xA0"
         "1\"500\r\n0\xFF"
         "2\x01"
         "5",
         false},
        {"leading zeros and 10 digits", "0000000001\t0000065537\t4294967295\r\n0\t2\t5\r\n", true},
        {"9 digits in a later first field", "1\t1\t5\r\n000000000\t2\t5\r\n", true},
        {"next step N", "3\t1\t5\r\n2\t2\t5\r\n0\t3\t5\r\n", true},
        {"65536, 4095, 4096, time 0", "1\t65536\t5\r\n2\t4095\t5\r\n0\t4096\t0\r\n", true},
        {"a field missing in each column", "1\t1\t5\r\n\t2\t5\r\n2\t\t5\r\n0\t3\t", false},
        {"a first row without digits", "\t\t\r\n2\t2\t5\r\n0\t3\t5\r\n", true},
        {"trailing line breaks", kFourRows + "\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Load original = LoadBytes(c.bytes);
        ASSERT_TRUE(original.loaded);
        WriteFileBytes(folder + "offen.txt", c.bytes);
        std::string message;
        ASSERT_TRUE(editor.OpenFile(folder + "offen.txt", message)) << message;
        EXPECT_FALSE(editor.Dirty());
        EXPECT_EQ(editor.Problems(), std::vector<PatternProblem>{});
        ASSERT_TRUE(editor.SaveFile(folder + "gespeichert.txt"));
        const std::string saved = ReadFileBytes(folder + "gespeichert.txt");
        if (c.sameBytes) {
            EXPECT_EQ(saved, c.bytes);
        }
        const Load again = LoadBytes(saved);
        EXPECT_TRUE(again.loaded);
        EXPECT_EQ(again.boxes, std::vector<std::string>{"Das Muster wurde erfolgreich geladen"});
        EXPECT_EQ(again.next, original.next);
        EXPECT_EQ(again.values, original.values);
        EXPECT_EQ(again.times, original.times);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "gespeichert.txt.tmp"));
}

// Files the load refuses: what it cannot split is not opened (its message and
// the line); what it splits opens, with the load's message at the cell.
TEST_F(PatternEditorTest, FilesTheLoadRefuses) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string openMessage;  // empty: it opens
        std::vector<PatternProblem> problems;
    };
    const Case cases[] = {
        {"header line",
         "Nächster Schritt\tWert\tZeit\r\n" + kFourRows,
         "Das gewählte Musterprogramm enthält ungültige Zeichen\n\nZeile 1",
         {}},
        {"decimal comma in line 2",
         "1\t1\t5\r\n0\t1\t0,5\r\n",
         "Das gewählte Musterprogramm enthält ungültige Zeichen\n\nZeile 2",
         {}},
        {"11 digits",
         "1\t1\t5\r\n0\t12345678901\t5\r\n",
         "Die Musterprogramm Datei enthält ungültige Daten\n\nZeile 2",
         {}},
        {"ends inside field 2", "1\t1\t5\r\n0\t2", "Die Musterprogramm Datei enthält ungültige Daten\n\nZeile 2", {}},
        {"missing value", "1\t1\t5\r\n0\t2\r\n", "", {{1, kColumnTime, "Es fehlt mindestens ein Wert"}}},
        {"no jump back", "1\t1\t5\r\n1\t2\t5\r\n", "", {{1, kColumnNextStep, kNoJumpBack}}},
        {"one row", "0\t1\t5\r\n", "", {{PatternEditor::npos, kColumnNextStep, kTooFewRows}}},
        {"next step beyond N",
         "5\t1\t5\r\n2\t2\t5\r\n0\t3\t5\r\n",
         "",
         {{0, kColumnNextStep,
           "Das Musterprogramm enthält in Zeile 1 den nächsten Schritt 5\n\nErlaubt sind die Schritte 0 bis 3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatternEditor fresh;
        fresh.Assign({R("7", "7", "7")});
        WriteFileBytes(folder + "f.txt", c.bytes);
        std::string message;
        const bool opened = fresh.OpenFile(folder + "f.txt", message);
        EXPECT_EQ(opened, c.openMessage.empty());
        if (!opened) {
            EXPECT_EQ(message, c.openMessage);
            EXPECT_EQ(fresh.Rows(), std::vector<PatternEditorRow>{R("7", "7", "7")});  // nothing lost
            continue;
        }
        EXPECT_EQ(fresh.Problems(), c.problems);
        EXPECT_FALSE(fresh.Loadable());
        // the load says the same of the file the editor would write
        const Load l = LoadBytes(fresh.FileText());
        EXPECT_FALSE(l.loaded);
        ASSERT_FALSE(l.boxes.empty());
        EXPECT_EQ(l.boxes.front(), c.problems.front().Message);
    }
    std::string message;
    EXPECT_FALSE(editor.OpenFile(folder + "fehlt.txt", message));
    EXPECT_EQ(message, "Fehler beim Öffnen der Muster-Datei");
    std::filesystem::create_directory(folder + "ordner.txt");
    EXPECT_FALSE(editor.OpenFile(folder + "ordner.txt", message));
    EXPECT_EQ(message, "Fehler beim Öffnen der Muster-Datei");
}

// Typed cells are checked as the load checks a file: every problem at its cell.
TEST_F(PatternEditorTest, TypedCellsShowTheLoadsProblemsAtTheirCells) {
    Fill({R("1", "1", "500"), R("2", "2", "500"), R("3", "260", "250"), R("0", "8", "250")});
    EXPECT_TRUE(editor.Loadable());

    struct Case {
        const char* name;
        size_t row;
        int column;
        std::string text;
        std::vector<PatternProblem> problems;
    };
    const std::string badData = "Die Musterprogramm Datei enthält ungültige Daten";
    const std::string badBytes = "Das gewählte Musterprogramm enthält ungültige Zeichen";
    const Case cases[] = {
        {"a letter", 1, kColumnValue, "2a", {{1, kColumnValue, badBytes}}},
        {"a space inside", 1, kColumnTime, "5 0", {{1, kColumnTime, badBytes}}},
        {"11 digits", 2, kColumnTime, "12345678901", {{2, kColumnTime, badData}}},
        {"10 digits in a later first field", 2, kColumnNextStep, "0000000003", {{2, kColumnNextStep, badData}}},
        {"10 digits in the very first field", 0, kColumnNextStep, "0000000001", {}},
        {"empty time", 1, kColumnTime, "", {{1, kColumnTime, "Es fehlt mindestens ein Wert"}}},
        {"next step 9",
         1,
         kColumnNextStep,
         "9",
         {{1, kColumnNextStep,
           "Das Musterprogramm enthält in Zeile 2 den nächsten Schritt 9\n\nErlaubt sind die Schritte 0 bis 4"}}},
        {"last row without jump back", 3, kColumnNextStep, "3", {{3, kColumnNextStep, kNoJumpBack}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = editor.Cell(c.row, c.column);
        ASSERT_TRUE(editor.SetCell(c.row, c.column, c.text));
        EXPECT_EQ(editor.Problems(), c.problems);
        EXPECT_EQ(editor.Loadable(), c.problems.empty());
        ASSERT_TRUE(editor.Undo());
        EXPECT_EQ(editor.Cell(c.row, c.column), before);
        EXPECT_TRUE(editor.Loadable());
    }

    // several problems at once, in the order the load meets them
    editor.SetCell(0, kColumnValue, "x");
    editor.SetCell(1, kColumnNextStep, "7");
    editor.SetCell(2, kColumnValue, "");
    editor.SetCell(2, kColumnTime, "");
    editor.SetCell(3, kColumnNextStep, "4");
    EXPECT_EQ(editor.Problems(),
              (std::vector<PatternProblem>{
                  {0, kColumnValue, badBytes},
                  {2, kColumnValue, "Es fehlt mindestens ein Wert"},
                  {2, kColumnTime, "Es fehlt mindestens ein Wert"},
                  {3, kColumnNextStep, kNoJumpBack},
                  {1, kColumnNextStep,
                   "Das Musterprogramm enthält in Zeile 2 den nächsten Schritt 7\n\nErlaubt sind die Schritte 0 bis 4"},
              }));

    PatternEditor empty;
    EXPECT_EQ(empty.Problems(), (std::vector<PatternProblem>{{PatternEditor::npos, kColumnNextStep, kTooFewRows}}));
}

TEST_F(PatternEditorTest, BitsAndValueFollowEachOther) {
    Fill({R("1", "260", "5"), R("0", "", "5")});
    std::string bits;
    for (int b = 0; b < kPatternBitCount; ++b) bits += *editor.Bit(0, b) ? '1' : '0';
    EXPECT_EQ(bits, "001000001000");  // 260 = A1.2 + A3.0
    EXPECT_TRUE(editor.SetBit(0, 11, true));
    EXPECT_EQ(editor.Cell(0, kColumnValue), "2308");
    EXPECT_TRUE(editor.ToggleBit(0, 2));
    EXPECT_EQ(editor.Cell(0, kColumnValue), "2304");
    EXPECT_FALSE(editor.SetBit(0, 8, true));  // already set: no change, no undo step

    EXPECT_EQ(editor.Bit(1, 0), false);  // an empty value reads 0
    EXPECT_TRUE(editor.ToggleBit(1, 0));
    EXPECT_EQ(editor.Cell(1, kColumnValue), "1");

    editor.SetCell(1, kColumnValue, "0x10");
    EXPECT_EQ(editor.Bit(1, 4), std::nullopt);
    EXPECT_TRUE(editor.SetBit(1, 4, true));  // no number: starts from 0
    EXPECT_EQ(editor.Cell(1, kColumnValue), "16");
    editor.SetCell(1, kColumnValue, "65537");  // the load keeps the low 16 bits
    EXPECT_EQ(editor.Bit(1, 0), true);
    EXPECT_EQ(editor.Bit(1, 1), false);
}

// The row past the last takes typing and bits as a spreadsheet's next line:
// it becomes a row in the same undo step; nothing typed makes none.
TEST_F(PatternEditorTest, TypingPastTheLastRowMakesARow) {
    EXPECT_FALSE(editor.SetCell(0, kColumnTime, ""));
    EXPECT_FALSE(editor.SetCell(1, kColumnTime, "5"));  // not two rows past
    EXPECT_EQ(editor.RowCount(), 0u);
    EXPECT_TRUE(editor.SetCell(0, kColumnTime, "5"));
    EXPECT_EQ(editor.Rows(), (std::vector<PatternEditorRow>{R("", "", "5")}));
    EXPECT_TRUE(editor.ToggleBit(1, 3));
    EXPECT_EQ(editor.Rows(), (std::vector<PatternEditorRow>{R("", "", "5"), R("", "8", "")}));
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(editor.RowCount(), 1u);
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(editor.RowCount(), 0u);
    EXPECT_FALSE(editor.Dirty());
}

TEST_F(PatternEditorTest, EveryChangeUndoesAndRedoesAndTheDirtyFlagFollows) {
    EXPECT_FALSE(editor.Dirty());
    EXPECT_FALSE(editor.CanUndo());
    std::vector<std::vector<PatternEditorRow>> states{editor.Rows()};
    auto did = [&](bool changed) {
        ASSERT_TRUE(changed);
        states.push_back(editor.Rows());
    };
    editor.AddRow();
    states.push_back(editor.Rows());
    did(editor.SetCell(0, kColumnNextStep, "1"));
    did(editor.InsertRow(0));
    did(editor.SetBit(0, 3, true));
    did(editor.MoveRows(0, 1, +1));
    did(editor.PasteRows(1, "2\t3\t4\r\n0\t5\t6\r\n") == PatternEditor::PasteResult::Pasted);
    did(editor.RemoveRows(0, 2));
    EXPECT_EQ(editor.Rows(), (std::vector<PatternEditorRow>{R("0", "5", "6"), R("", "8", "")}));
    EXPECT_TRUE(editor.Dirty());

    for (size_t k = states.size() - 1; k > 0; --k) {
        ASSERT_TRUE(editor.Undo());
        EXPECT_EQ(editor.Rows(), states[k - 1]) << k;
    }
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.Dirty());  // back where it started
    for (size_t k = 1; k < states.size(); ++k) {
        ASSERT_TRUE(editor.Redo());
        EXPECT_EQ(editor.Rows(), states[k]) << k;
    }
    EXPECT_FALSE(editor.CanRedo());

    editor.MarkSaved();
    EXPECT_FALSE(editor.Dirty());
    editor.Undo();
    EXPECT_TRUE(editor.Dirty());
    editor.Redo();
    EXPECT_FALSE(editor.Dirty());
    editor.Undo();
    editor.SetCell(0, kColumnTime, "9");  // a new change drops the redo
    EXPECT_FALSE(editor.CanRedo());
    EXPECT_TRUE(editor.Dirty());

    EXPECT_FALSE(editor.SetCell(0, kColumnTime, "9"));  // the same text is no change
    EXPECT_FALSE(editor.RemoveRows(5, 1));
    EXPECT_FALSE(editor.MoveRows(0, 1, -1));
    EXPECT_FALSE(editor.MoveRows(editor.RowCount() - 1, 1, +1));
}

TEST_F(PatternEditorTest, RowsGoToAndComeFromASpreadsheetAsTabSeparatedText) {
    Fill({R("1", "1", "500"), R("2", "2", "500"), R("0", "4", "250")});
    EXPECT_EQ(editor.CopyRows(1, 2), "2\t2\t500\r\n0\t4\t250\r\n");
    EXPECT_EQ(editor.CopyRows(2, 5), "0\t4\t250\r\n");

    struct Case {
        const char* name;
        std::string text;
        PatternEditor::PasteResult result;
        std::vector<PatternEditorRow> rows;  // pasted rows
    };
    using P = PatternEditor::PasteResult;
    const Case cases[] = {
        {"CR LF", "5\t6\t7\r\n8\t9\t10\r\n", P::Pasted, {R("5", "6", "7"), R("8", "9", "10")}},
        {"LF, no final break, spaces", " 5 \t6\t7\n8\t9\t10", P::Pasted, {R("5", "6", "7"), R("8", "9", "10")}},
        {"short rows and empty extra columns", "5\r\n8\t9\t10\t\t\r\n", P::Pasted, {R("5", "", ""), R("8", "9", "10")}},
        {"an empty line inside",
         "5\t6\t7\r\n\r\n8\t9\t10",
         P::Pasted,
         {R("5", "6", "7"), R("", "", ""), R("8", "9", "10")}},
        {"a fourth column", "5\t6\t7\t8\r\n", P::TooManyColumns, {}},
        {"nothing", "\r\n", P::Empty, {}},
    };
    const auto before = editor.Rows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t pasted = 99;
        EXPECT_EQ(editor.PasteRows(1, c.text, &pasted), c.result);
        EXPECT_EQ(pasted, c.rows.size());
        auto expected = before;
        expected.insert(expected.begin() + 1, c.rows.begin(), c.rows.end());
        EXPECT_EQ(editor.Rows(), expected);
        if (c.result == P::Pasted) editor.Undo();
        EXPECT_EQ(editor.Rows(), before);
    }

    // into an empty table: its rows
    PatternEditor empty;
    EXPECT_EQ(empty.PasteRows(0, editor.CopyRows(0, 3)), P::Pasted);
    EXPECT_EQ(empty.Rows(), editor.Rows());
    EXPECT_TRUE(empty.Loadable());
}

TEST_F(PatternEditorTest, MovingRowsUpAndDown) {
    Fill({R("a", "", ""), R("b", "", ""), R("c", "", ""), R("d", "", "")});
    auto firsts = [&] {
        std::string s;
        for (const auto& r : editor.Rows()) s += r.Cells[0];
        return s;
    };
    EXPECT_TRUE(editor.MoveRows(1, 2, -1));
    EXPECT_EQ(firsts(), "bcad");
    EXPECT_TRUE(editor.MoveRows(0, 2, +1));
    EXPECT_EQ(firsts(), "abcd");
    EXPECT_TRUE(editor.MoveRows(3, 1, -1));
    EXPECT_EQ(firsts(), "abdc");
}

// The preview draws one pass: from row 0 until the pattern jumps back.
TEST_F(PatternEditorTest, OnePassThroughThePattern) {
    auto rowsOfPass = [&] {
        std::vector<size_t> rows;
        for (const auto& s : editor.Pass()) rows.push_back(s.Row);
        return rows;
    };
    std::string message;
    std::vector<PatternEditorRow> rows;
    ASSERT_TRUE(editor.RowsFromFileText(kFourRows, rows, message));
    editor.Assign(rows);
    const auto pass = editor.Pass();
    ASSERT_EQ(pass.size(), 4u);
    EXPECT_EQ(pass[2].Row, 2u);
    EXPECT_EQ(pass[2].Value, 260);
    EXPECT_EQ(pass[2].Time, 250u);

    editor.SetCell(0, kColumnNextStep, "2");  // row 1 is skipped
    EXPECT_EQ(rowsOfPass(), (std::vector<size_t>{0, 2, 3}));
    editor.SetCell(3, kColumnNextStep, "4");  // through the zero entry, which jumps back
    editor.SetCell(2, kColumnNextStep, "5");
    EXPECT_EQ(rowsOfPass(), (std::vector<size_t>{0, 2}));  // beyond the end: the pass stops there
    editor.SetCell(2, kColumnNextStep, "2");               // a row that jumps to itself never jumps back
    EXPECT_EQ(rowsOfPass(), (std::vector<size_t>{0, 2}));
    editor.SetCell(2, kColumnNextStep, "3");
    editor.SetCell(3, kColumnNextStep, "4");
    EXPECT_EQ(rowsOfPass(), (std::vector<size_t>{0, 2, 3, 4}));
    // after it the pattern goes on where the zero entry jumps: row 0
    ASSERT_TRUE(editor.AfterPass());
    EXPECT_EQ(editor.AfterPass()->Row, 0u);
    EXPECT_EQ(editor.AfterPass()->Value, editor.Pass().front().Value);
    editor.SetCell(2, kColumnNextStep, "5");  // the pass ends beyond the end: nothing follows
    EXPECT_FALSE(editor.AfterPass());
}

TEST_F(PatternEditorTest, SavingIsWholeOrNothing) {
    Fill({R("1", "1", "500"), R("0", "2", "500"), R("", "", "")});
    ASSERT_TRUE(editor.SaveFile(folder + "neu.txt"));
    EXPECT_EQ(ReadFileBytes(folder + "neu.txt"), "1\t1\t500\r\n0\t2\t500\r\n");  // the empty last row is none

    WriteFileBytes(folder + "alt.txt", "alt");
    std::filesystem::create_directory(folder + "alt.txt.tmp");  // a folder of the name a temporary file once had
    EXPECT_TRUE(editor.SaveFile(folder + "alt.txt"));
    EXPECT_EQ(ReadFileBytes(folder + "alt.txt"), "1\t1\t500\r\n0\t2\t500\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "alt.txt.tmp"));
    std::filesystem::create_directory(folder + "ordner.txt");
    EXPECT_FALSE(editor.SaveFile(folder + "ordner.txt"));
    EXPECT_FALSE(editor.SaveFile(folder + "fehlt/neu.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "fehlt"));
}

// The hand-over to the main window goes through the load's own checks.
TEST_F(PatternEditorTest, TextLoadsAsAFileWould) {
    PatternProgram p;
    host.boxes.clear();
    ASSERT_TRUE(LoadPatternText(host, p, converter, kFourRows));
    EXPECT_EQ(p.NextSteps, (std::vector<uint32_t>{1, 2, 3, 0, 0}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Das Muster wurde erfolgreich geladen");
    EXPECT_EQ(host.boxes[0].caption, "Hinweis");

    host.boxes.clear();
    EXPECT_FALSE(LoadPatternText(host, p, converter, "1\t1\tx\r\n"));
    EXPECT_TRUE(p.Loaded);  // refused bytes keep the earlier pattern, as from a file
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Das gewählte Musterprogramm enthält ungültige Zeichen");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
}

// The main window takes a text as "Muster laden" takes a file, in the state
// where it offers loading, and only then.
TEST_F(MainDialogTest, PatternTextLoadsOnlyWhereMusterLadenIsOffered) {
    host.bus.gameport.address = 513;
    auto& d = Start();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    EXPECT_FALSE(probe::PatternLoadOffered(d));
    EXPECT_FALSE(probe::LoadPatternText(d, kFourRows, "vier.txt"));
    d.Click(IDC_MODE_AUTOMATIC);
    ASSERT_TRUE(probe::PatternLoadOffered(d));
    const size_t boxes = BoxCount();
    ASSERT_TRUE(probe::LoadPatternText(d, kFourRows, "vier.txt"));
    ASSERT_EQ(BoxCount(), boxes + 1);  // no hint, no file dialog: only the success box
    EXPECT_EQ(LastBox().text, "Das Muster wurde erfolgreich geladen");
    EXPECT_EQ(d.GetText(IDC_PATTERN_STATUS), " vier.txt");
    EXPECT_TRUE(d.IsEnabled(IDC_PATTERN_RUN));
    EXPECT_FALSE(d.IsEnabled(IDC_PATTERN_LOAD));
    EXPECT_FALSE(probe::PatternLoadOffered(d));
}
