// SPDX-License-Identifier: GPL-3.0-or-later
// The "Pr&otokoll" menu: line times, the timing diagram window, the VCD
// export, and the conversion the command line runs.
#include "tests/ProtocolTestFixture.h"

#include <cmath>

#include "app/CTimingDiagram.h"
#include "platform/testing/RecordingPainter.h"
#include "protocol/ConvertProtocol.h"
#include "protocol/Vcd.h"
#include "tests/MainProbe.h"

namespace {

const std::string kThree = "Register A1/3\tRegister E1\r\n"
                           "10000000 0000\t00000000\r\n"
                           "00000000 0001\t11111111\r\n"
                           "11111111 1111 10000001 Rest\r\n";

std::vector<RecordedLine> ThreeValues() {
    return {{1, 0, 0, std::nullopt}, {0, 8, 255, std::nullopt}, {255, 15, 129, std::nullopt}};
}

class ProtocolMenuTest : public ProtocolTest {
protected:
    void LoadProtocolFile(const std::string& bytes) {
        WriteFileBytes(folder + "drei.prt", bytes);
        host.fileAnswers.push_back(folder + "drei.prt");
        dlg->Click(IDC_VIEWER_LOAD);
    }
    std::vector<RecordedLine> ListValues() const {
        std::vector<RecordedLine> out;
        for (int k = 0; k < dlg->ListCount(IDC_PROTOCOL_LIST); ++k) out.push_back(probe::ListLine(*dlg, k));
        return out;
    }
    CTimingDiagram& OpenDiagram() {
        dlg->ChooseMenu(ID_PROTOCOL_TIMING);
        EXPECT_TRUE(probe::TimingDiagram(*dlg));
        return *probe::TimingDiagram(*dlg);
    }
    int64_t NowUs() const { return host.NowNs() / 1000; }
};

}  // namespace

TEST_F(ProtocolMenuTest, ProtocolMenuSitsBetweenSettingsAndHelp) {
    const MenuTemplate& m = MainMenuTemplate();
    std::vector<std::string> popups;
    for (const auto& p : m.popups) popups.push_back(p.text);
    ASSERT_EQ(popups, (std::vector<std::string>{"Programm", "&Einstellungen", "Mus&ter", "Pr&otokoll", "Hilfe"}));
    std::vector<std::pair<std::string, int>> items;
    for (const auto& item : m.popups[3].items) items.emplace_back(item.text, item.command);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{
                         {"&Zeitdiagramm...", ID_PROTOCOL_TIMING},
                         {"Als &VCD exportieren...", ID_PROTOCOL_VCD},
                         {"Als VCD mit Registervektoren e&xportieren...", ID_PROTOCOL_VCD_VECTORS},
                         {"Gegen die Schaltung &prüfen...", ID_PROTOCOL_CHECK},
                     }));

    // with an empty list the export asks for nothing
    auto& d = Start();
    const size_t boxes = BoxCount();
    d.ChooseMenu(ID_PROTOCOL_VCD);
    EXPECT_TRUE(host.fileDialogs.empty());
    EXPECT_EQ(BoxCount(), boxes);
    EXPECT_TRUE(host.modelessShows.empty());
    EXPECT_TRUE(host.modalRuns.empty());
}

TEST_F(ProtocolMenuTest, ListLinesKeepTheirTimesFromTheCounter) {
    auto& d = StartWithPorts();
    ASSERT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 0);
    host.AdvanceMs(40);
    ToggleA1(0);
    const int64_t first = NowUs();
    host.AdvanceMs(250);
    ToggleA1(1);
    const int64_t second = NowUs();
    auto lines = ListValues();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].TimeUs, 0);  // without a recording: since the first line
    EXPECT_EQ(lines[1].TimeUs, second - first);
    EXPECT_EQ(lines[1].A1, 3);

    // a recording on an empty list counts from its start
    d.Click(IDC_LIST_CLEAR);
    CreateProtocol("Zeiten");
    host.AdvanceMs(500);
    d.Click(IDC_PROTOCOL_RUN);
    const int64_t start = NowUs();
    host.AdvanceMs(30);
    ToggleA1(2);
    const int64_t third = NowUs();
    host.AdvanceMs(1234);
    ToggleA1(2);
    lines = ListValues();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].TimeUs, third - start);
    EXPECT_EQ(lines[1].TimeUs, NowUs() - start);
    EXPECT_GT(*lines[1].TimeUs - *lines[0].TimeUs, 1'234'000 - 1);
    // cleared during the recording: still since its start
    d.Click(IDC_LIST_CLEAR);
    host.AdvanceMs(10);
    ToggleA1(3);
    EXPECT_EQ(ListValues().at(0).TimeUs, NowUs() - start);
    d.Click(IDC_PROTOCOL_STOP);

    // no counter, no time
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_LIST_CLEAR);
    host.counterFails = true;
    ToggleA1(4);
    ASSERT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 1);
    EXPECT_FALSE(probe::ListLine(d, 0).TimeUs);
}

TEST_F(ProtocolMenuTest, LoadedLinesHaveNoTimes) {
    auto& d = StartWithPorts();
    ToggleA1(0);
    ToggleA1(1);
    ASSERT_TRUE(probe::ListLine(d, 0).TimeUs);
    LoadProtocolFile(kThree);
    EXPECT_EQ(ListValues(), ThreeValues());
}

TEST_F(ProtocolMenuTest, VcdExportWritesTheListOrItsSelection) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    LoadProtocolFile(kThree);
    host.fileAnswers = {folder + "welle.txt", folder + "welle.VCD"};
    const size_t boxes = BoxCount();
    d.ChooseMenu(ID_PROTOCOL_VCD);
    ASSERT_EQ(host.fileDialogs.size(), 3u);  // the load's, then twice: .txt brought it back
    const FileDialogRequest& req = host.fileDialogs[1];
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.defaultExt, "vcd");
    EXPECT_EQ(req.filter, "VCD (*.vcd)|*.vcd||");
    EXPECT_EQ(req.initialFolder, folder);
    EXPECT_TRUE(req.hideReadOnly);
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Die Daten wurden erfolgreich gespeichert\n\nAlle 3 Zeilen wurden exportiert.");
    EXPECT_EQ(LastBox().caption, "Hinweis");
    EXPECT_EQ(LastBox().icon, MsgIcon::Information);

    // line numbers as the axis, said in a comment; every line, a closing stamp
    const std::string bytes = ReadFileBytes(folder + "welle.VCD");
    EXPECT_EQ(bytes, MakeVcd(ThreeValues()));
    EXPECT_NE(bytes.find("$comment\r\n    Protokoll ohne Zeiten"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "#3\r\n");
    EXPECT_NE(bytes.find("#0\r\n$dumpvars\r\n1\"\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\nb"), std::string::npos);  // bits only, as every reader takes them

    // a selection alone: only lines 2 and 3, at their places
    d.SetListSelection(IDC_PROTOCOL_LIST, {2, 1}, 2);
    host.fileAnswers = {folder + "auswahl.vcd"};
    d.ChooseMenu(ID_PROTOCOL_VCD);
    const std::vector<size_t> picked = {1, 2};
    EXPECT_EQ(ReadFileBytes(folder + "auswahl.vcd"), MakeVcd(ThreeValues(), picked));
    EXPECT_NE(ReadFileBytes(folder + "auswahl.vcd"), MakeVcd(ThreeValues()));
    EXPECT_EQ(LastBox().text,
              "Die Daten wurden erfolgreich gespeichert\n\n2 ausgewählte von 3 Zeilen wurden exportiert.");

    // one line selected is where the user stands, not a choice: the whole
    // list, after stepping, a click in the diagram or a click in the list
    const std::function<void()> selectOne[] = {
        [&] { d.SetListSelection(IDC_PROTOCOL_LIST, {0}, 0); },
        [&] { d.Click(IDC_VIEWER_NEXT); },
        [&] {
            CTimingDiagram& diagram = OpenDiagram();
            diagram.Chart().SetColumns(300);
            diagram.Chart().ClickColumn(250);
        },
    };
    for (const auto& select : selectOne) {
        select();
        ASSERT_EQ(d.ListSelection(IDC_PROTOCOL_LIST).size(), 1u);
        host.fileAnswers = {folder + "eine.vcd"};
        d.ChooseMenu(ID_PROTOCOL_VCD);
        EXPECT_EQ(ReadFileBytes(folder + "eine.vcd"), MakeVcd(ThreeValues()));
        EXPECT_EQ(LastBox().text, "Die Daten wurden erfolgreich gespeichert\n\nAlle 3 Zeilen wurden exportiert.");
    }

    // a folder that does not exist
    host.fileAnswers = {folder + "fehlt/welle.vcd"};
    d.ChooseMenu(ID_PROTOCOL_VCD);
    EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der VCD-Datei");
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);

    // cancelled: nothing
    const size_t before = BoxCount();
    d.ChooseMenu(ID_PROTOCOL_VCD);
    EXPECT_EQ(BoxCount(), before);
}

TEST_F(ProtocolMenuTest, VcdOfARecordingHasItsRealTimes) {
    auto& d = StartWithPorts();
    host.AdvanceMs(5);
    ToggleA1(0);
    host.AdvanceMs(300);
    ToggleA1(1);
    const int64_t gap = *probe::ListLine(d, 1).TimeUs;
    ASSERT_GE(gap, 300'000);
    host.fileAnswers = {folder + "zeiten.vcd"};
    d.ChooseMenu(ID_PROTOCOL_VCD);
    const std::string bytes = ReadFileBytes(folder + "zeiten.vcd");
    EXPECT_EQ(bytes.find("$comment"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n#" + std::to_string(gap) + "\r\n"), std::string::npos);
    EXPECT_EQ(bytes, MakeVcd(ListValues()));
}

TEST_F(ProtocolMenuTest, ConversionWritesTheVcdOrRefusesWithTheViewersMessages) {
    const std::string in = folder + "drei.prt", out = folder + "drei.vcd";
    WriteFileBytes(in, kThree);
    ConversionResult r = ConvertProtocolToVcd(in, out);
    EXPECT_EQ(r.ExitStatus, 0);
    EXPECT_EQ(r.Message, "");
    EXPECT_EQ(ReadFileBytes(out), MakeVcd(ThreeValues()));

    struct Case {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"Kopf\r\n10000000\t0000\t00000000\r\n", "Das Protokoll enthält ungültige Zeichen"},
        {"Kopf\r\n1000000 0000\t00000000\r\n", "Das Protokoll enthält eine ungültige Zeichenfolge"},
        {"Kopf\r\n\r\n10000000 0000\t00000000\r\n", "Das Protokoll enthält keine Daten"},
        {"ohne Zeilenende", "Das Protokoll enthält keine Daten"},
        {"", "Das Protokoll enthält keine Daten"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(in, c.bytes);
        WriteFileBytes(out, "alt");
        r = ConvertProtocolToVcd(in, out);
        EXPECT_EQ(r.ExitStatus, 1) << c.bytes;
        EXPECT_EQ(r.Message, "quendrix: " + in + ": " + c.message + "\n");
        EXPECT_EQ(ReadFileBytes(out), "alt") << "a refused protocol leaves the output alone";
    }
    r = ConvertProtocolToVcd(folder + "fehlt.prt", out);
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Message, "quendrix: " + folder + "fehlt.prt: Fehler beim Öffnen der Protokoll-Datei\n");
    WriteFileBytes(in, kThree);
    r = ConvertProtocolToVcd(in, folder + "fehlt/drei.vcd");
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Message, "quendrix: " + folder + "fehlt/drei.vcd: Fehler beim Erstellen der VCD-Datei\n");
}

TEST_F(ProtocolMenuTest, DiagramFollowsTheViewerAndAClickChoosesTheLine) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    LoadProtocolFile(kThree);
    CTimingDiagram& diagram = OpenDiagram();
    EXPECT_EQ(host.modelessShows, (std::vector<int>{IDD_TIMING_DIAGRAM}));
    EXPECT_EQ(diagram.Template().caption, "Zeitdiagramm");
    diagram.Chart().SetColumns(300);  // the window's width: 100 columns a line
    EXPECT_EQ(diagram.Chart().Model().LineCount(), 3u);
    EXPECT_FALSE(diagram.Chart().Model().TimeAxis());
    EXPECT_FALSE(diagram.Chart().CursorColumn());  // no current line yet

    // A1.0 is 1, 0, 1; E1.7 0, 1, 1: levels and the transitions' columns
    const auto frame = diagram.Chart().Frame();
    ASSERT_EQ(frame.size(), size_t(kTimingSignalCount) * 300);
    const auto at = [&](int signal, int column) { return frame[size_t(signal) * 300 + size_t(column)]; };
    EXPECT_TRUE(at(0, 50).Level);
    EXPECT_FALSE(at(0, 150).Level);
    EXPECT_TRUE(at(0, 250).Level);
    EXPECT_EQ(at(0, 100).Changes, 1u);
    EXPECT_EQ(at(0, 99).Changes, 0u);
    EXPECT_FALSE(at(19, 50).Level);
    EXPECT_TRUE(at(19, 150).Level);
    EXPECT_EQ(at(19, 200).Changes, 0u);

    // a click in line 2: the viewer shows it, the cursor stands at its start
    diagram.Chart().ClickColumn(150);
    EXPECT_EQ(d.ListCaret(IDC_PROTOCOL_LIST), 1);
    EXPECT_EQ(d.ListSelection(IDC_PROTOCOL_LIST), (std::vector<int>{1}));
    EXPECT_EQ(d.GetText(IDC_SHOWN_REG3), "8");
    EXPECT_EQ(d.GetText(IDC_SHOWN_REG13), "2048");
    EXPECT_EQ(d.GetText(IDC_SHOWN_GAMEPORT), "255");
    EXPECT_EQ(d.GetIcon(kE1Buttons[7]), IDI_ROUND_RED_ON);
    EXPECT_EQ(diagram.Chart().CursorColumn(), 100);

    // the cursor follows ">>" and a line chosen in the list
    d.Click(IDC_VIEWER_NEXT);
    EXPECT_EQ(diagram.Chart().CursorColumn(), 200);
    EXPECT_EQ(d.GetText(IDC_SHOWN_REG1), "255");
    d.SetListSelection(IDC_PROTOCOL_LIST, {0}, 0);
    EXPECT_EQ(diagram.Chart().CursorColumn(), 0);
    d.Click(IDC_VIEWER_PREVIOUS);
    EXPECT_EQ(diagram.Chart().CursorColumn(), 200);

    // zoom in around column 200: that line stays under the mouse; scroll stops at the ends
    diagram.Chart().Zoom(2, 200);
    EXPECT_DOUBLE_EQ(diagram.Chart().ViewRange().UnitsPerColumn, 0.0025);
    EXPECT_EQ(diagram.Chart().Model().LineAtColumn(200, diagram.Chart().ViewRange()), 2u);
    diagram.Chart().Scroll(-100000);
    EXPECT_DOUBLE_EQ(diagram.Chart().ViewRange().Offset, 0);
    EXPECT_EQ(diagram.Chart().CursorColumn(), 800);
    diagram.Chart().Scroll(100000);
    EXPECT_DOUBLE_EQ(diagram.Chart().ViewRange().Offset, 3 - 0.75);
    diagram.Chart().ClickColumn(0);
    EXPECT_EQ(d.ListCaret(IDC_PROTOCOL_LIST), 2);
    diagram.Chart().Zoom(-10, 0);  // never further out than every line
    EXPECT_DOUBLE_EQ(diagram.Chart().ViewRange().UnitsPerColumn, 0.01);
    EXPECT_DOUBLE_EQ(diagram.Chart().ViewRange().Offset, 0);

    // closed and opened again: the same window, up to date
    diagram.Close();
    EXPECT_TRUE(diagram.IsEnded());
    d.Click(IDC_VIEWER_LOAD);  // closes the protocol: the list empties
    d.ChooseMenu(ID_PROTOCOL_TIMING);
    EXPECT_EQ(host.modelessShows.size(), 2u);
    EXPECT_EQ(probe::TimingDiagram(*dlg), &diagram);
    EXPECT_EQ(diagram.Chart().Model().LineCount(), 0u);
    diagram.Chart().ClickColumn(10);  // nothing to choose
    EXPECT_EQ(d.ListCaret(IDC_PROTOCOL_LIST), -1);
}

// Closed, the diagram does not follow the list; opened again it shows the
// list as it is then, also when the list was cleared and holds as many lines
// again, and the marks of the check of the old lines are gone.
TEST_F(ProtocolMenuTest, AReopenedDiagramShowsTheListAsItIsNowWithoutOldMarks) {
    auto& d = StartWithPorts();
    ToggleA1(0);
    ToggleA1(1);
    ToggleA1(2);
    CTimingDiagram& diagram = OpenDiagram();
    ASSERT_EQ(diagram.Chart().Model().LineCount(), 3u);
    diagram.Chart().AddMark({1, 0x01});  // as a check's differing line leaves it
    diagram.Close();
    d.Click(IDC_LIST_CLEAR);
    ToggleA1(7);
    ToggleA1(6);
    ToggleA1(5);
    ASSERT_EQ(ListValues().size(), 3u);
    OpenDiagram();
    const TimingModel& model = diagram.Chart().Model();
    ASSERT_EQ(model.LineCount(), 3u);
    const std::vector<RecordedLine> now = ListValues();
    for (size_t k = 0; k < 3; ++k) {
        uint8_t a1 = 0;
        for (int bit = 0; bit < 8; ++bit) a1 = uint8_t(a1 | (model.Level(bit, k) ? 1u << bit : 0u));
        EXPECT_EQ(a1, now[k].A1) << k;  // A1.0-A1.7: the list's new lines
        EXPECT_EQ(model.LineStart(k), *now[k].TimeUs) << k;
    }
    EXPECT_TRUE(diagram.Chart().Marks().empty());
}

TEST_F(ProtocolMenuTest, DiagramDrawsItsRowsAndTakesTheMouseWheelAndKeys) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    LoadProtocolFile(kThree);
    CTimingDiagram& diagram = OpenDiagram();
    // a drawing 300 columns wide beside the names: 100 columns a line
    const int left = RecordingPainter().TextWidth("A1.0 ") + 8;
    RecordingPainter p = RenderDrawn(diagram, IDC_TIMING_DIAGRAM, left + 300, 20 * 20 + 20);
    ASSERT_EQ(diagram.Chart().DrawingLeft(), left);
    ASSERT_EQ(diagram.Chart().ViewRange().Columns, 300);
    for (const char* name : {"A1.0", "A1.7", "A3.0", "A3.3", "E1.0", "E1.7"}) EXPECT_TRUE(p.FindText(name)) << name;
    // the axis counts lines from 1
    for (const char* tick : {"1", "2", "3"}) EXPECT_TRUE(p.FindText(tick)) << tick;
    // A1.0 (the row below A1's bus) is 1, 0, 1: two edges at the lines' starts
    const DrawOp* a10 = p.FindText("A1.0");
    ASSERT_TRUE(a10);
    std::vector<int> edges;
    for (const DrawOp& l : p.LinesIn(p.RoleColor(ColorRole::Text)))
        if (l.r.x == l.r.w && l.r.y < l.r.h && l.r.y >= a10->r.y && l.r.h < a10->r.Bottom())
            edges.push_back(l.r.x - left);
    EXPECT_EQ(edges, (std::vector<int>{100, 200}));
    // the registers' values in hex, in the bus rows
    for (const char* value : {"01", "00", "FF", "8", "F", "81"}) EXPECT_TRUE(p.FindText(value)) << value;

    // a click in line 2 chooses it; the cursor is drawn at its start
    d.SetFocus(IDC_PROTOCOL_LIST);
    diagram.MouseOn(IDC_TIMING_DIAGRAM, {MouseAction::Press, MouseButton::Left, left + 150, 100});
    EXPECT_EQ(d.ListCaret(IDC_PROTOCOL_LIST), 1);
    EXPECT_EQ(diagram.FocusId(), IDC_TIMING_DIAGRAM);
    p = RenderDrawn(diagram, IDC_TIMING_DIAGRAM, left + 300, 420);
    const auto cursor = p.LinesIn({220, 0, 0});
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].r.x, left + 100);

    // the wheel zooms around the mouse, Home shows every line again
    diagram.WheelOn(IDC_TIMING_DIAGRAM, 1, left + 150, 100);
    EXPECT_DOUBLE_EQ(diagram.Chart().ViewRange().UnitsPerColumn, 0.005);
    EXPECT_TRUE(diagram.KeyOn(IDC_TIMING_DIAGRAM, KeyCode::Right));
    EXPECT_GT(diagram.Chart().ViewRange().Offset, 0.75);
    EXPECT_TRUE(diagram.Chart().HorizontalScroll()->enabled);
    EXPECT_TRUE(diagram.KeyOn(IDC_TIMING_DIAGRAM, KeyCode::Home));
    EXPECT_DOUBLE_EQ(diagram.Chart().ViewRange().UnitsPerColumn, 0.01);
    EXPECT_FALSE(diagram.Chart().HorizontalScroll()->enabled);
    EXPECT_FALSE(diagram.KeyOn(IDC_TIMING_DIAGRAM, CharKey('Q')));  // not taken: the window's
}

TEST_F(ProtocolMenuTest, DiagramSavesItsPictureAsPngOrSvg) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    CTimingDiagram& diagram = OpenDiagram();
    // nothing to draw: the button is off and asks for no file
    EXPECT_FALSE(diagram.IsEnabled(IDC_TIMING_SAVE_IMAGE));
    EXPECT_EQ(diagram.Template().controls[1].caption, "Als &Bild speichern...");
    LoadProtocolFile(kThree);
    ASSERT_TRUE(diagram.IsEnabled(IDC_TIMING_SAVE_IMAGE));
    diagram.Chart().SetMeasureCursor(0, 0);
    diagram.Chart().SetMeasureCursor(1, 2);
    const size_t dialogs = host.fileDialogs.size();

    // a name typed without extension: PNG; the picture shows what the window does
    host.fileAnswers = {"bild"};
    diagram.Click(IDC_TIMING_SAVE_IMAGE);
    ASSERT_EQ(host.fileDialogs.size(), dialogs + 1);
    const RecordedFileDialog& fd = host.fileDialogs.back();
    EXPECT_FALSE(fd.open);
    EXPECT_EQ(fd.ownerTemplate, IDD_TIMING_DIAGRAM);
    EXPECT_EQ(fd.filter, "PNG-Bild (*.png)|*.png|SVG-Bild (*.svg)|*.svg||");
    ASSERT_EQ(host.images.size(), 1u);
    EXPECT_EQ(host.images[0].dialogTemplate, IDD_TIMING_DIAGRAM);
    EXPECT_EQ(host.images[0].id, IDC_TIMING_DIAGRAM);
    EXPECT_EQ(host.images[0].format, ImageFormat::Png);
    const std::string png = ReadFileBytes(folder + "bild.png");
    EXPECT_EQ(png.substr(0, png.find('\n')), "PNG 640x400");
    for (const char* text : {"▾ A1", "E1.7", "C2 = Zeile 3", "Δ = 2 Zeilen"})
        EXPECT_NE(png.find(std::string("\n") + text + "\n"), std::string::npos) << text;
    EXPECT_EQ(LastBox().text, "Die Daten wurden erfolgreich gespeichert");

    // another extension brings the dialog back; .SVG in any case is SVG
    host.fileAnswers = {"bild.jpg", "Bild.SVG"};
    diagram.Click(IDC_TIMING_SAVE_IMAGE);
    EXPECT_EQ(host.fileDialogs.size(), dialogs + 3);
    ASSERT_EQ(host.images.size(), 2u);
    EXPECT_EQ(host.images[1].format, ImageFormat::Svg);
    EXPECT_EQ(ReadFileBytes(folder + "Bild.SVG").substr(0, 4), "SVG ");
    EXPECT_FALSE(std::filesystem::exists(folder + "bild.jpg"));

    // a picture the host cannot make: a message, the earlier file stays as it was
    host.imageFails = true;
    host.fileAnswers = {"bild.png"};
    diagram.Click(IDC_TIMING_SAVE_IMAGE);
    EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der Bilddatei");
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(ReadFileBytes(folder + "bild.png"), png);
    // cancelled: nothing drawn, no box
    const size_t boxes = host.boxes.size();
    host.fileAnswers = {std::nullopt};
    diagram.Click(IDC_TIMING_SAVE_IMAGE);
    EXPECT_EQ(host.images.size(), 3u);
    EXPECT_EQ(host.boxes.size(), boxes);
    // the list emptied: off again
    d.Click(IDC_VIEWER_LOAD);
    EXPECT_FALSE(diagram.IsEnabled(IDC_TIMING_SAVE_IMAGE));
}

TEST_F(ProtocolMenuTest, DiagramGrowsWithARecordingAtItsTimes) {
    auto& d = StartWithPorts();
    CTimingDiagram& diagram = OpenDiagram();
    diagram.Chart().SetColumns(100);
    EXPECT_EQ(diagram.Chart().Model().LineCount(), 0u);
    ToggleA1(0);
    host.AdvanceMs(100);
    ToggleA1(0);
    host.AdvanceMs(300);
    ToggleA1(0);
    ASSERT_EQ(diagram.Chart().Model().LineCount(), 3u);
    EXPECT_TRUE(diagram.Chart().Model().TimeAxis());
    const int64_t t1 = *probe::ListLine(d, 1).TimeUs, t2 = *probe::ListLine(d, 2).TimeUs;
    EXPECT_EQ(diagram.Chart().Model().LineStart(1), t1);
    EXPECT_EQ(diagram.Chart().Model().LineStart(2), t2);
    // every line in view while the user has not zoomed
    const TimingView v = diagram.Chart().ViewRange();
    EXPECT_DOUBLE_EQ(v.Offset, 0);
    EXPECT_EQ(diagram.Chart().Model().LineAtColumn(99, v), 2u);
    EXPECT_EQ(diagram.Chart().Model().ColumnOfLine(1, v), int64_t(std::floor(t1 / v.UnitsPerColumn)));
    // A1.0 goes 1, 0, 1: the second line is a short low pulse
    const auto a10 = diagram.Chart().Model().SignalColumns(0, v);
    EXPECT_TRUE(a10[size_t(diagram.Chart().Model().ColumnOfLine(0, v))].Level);
    EXPECT_FALSE(a10[size_t(diagram.Chart().Model().ColumnOfLine(1, v)) + 1].Level);
    EXPECT_TRUE(a10[99].Level);

    // a cleared list empties the diagram
    d.Click(IDC_LIST_CLEAR);
    EXPECT_EQ(diagram.Chart().Model().LineCount(), 0u);
}

TEST_F(ProtocolMenuTest, VcdWithRegisterVectorsIsASecondMenuItem) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    LoadProtocolFile(kThree);
    host.fileAnswers = {folder + "vektoren.vcd"};
    d.ChooseMenu(ID_PROTOCOL_VCD_VECTORS);
    EXPECT_EQ(LastBox().text, "Die Daten wurden erfolgreich gespeichert\n\nAlle 3 Zeilen wurden exportiert.");
    VcdOptions vectors;
    vectors.RegisterVectors = true;
    const std::string bytes = ReadFileBytes(folder + "vektoren.vcd");
    EXPECT_EQ(bytes, MakeVcd(ThreeValues(), vectors));
    EXPECT_NE(bytes.find("#0\r\n$dumpvars\r\nb00000001 !\r\n"), std::string::npos);
}

namespace {
std::vector<std::string> FileNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST_F(ProtocolMenuTest, AVcdWriteThatFailsPartWayLeavesTheEarlierFile) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    LoadProtocolFile(kThree);
    std::filesystem::create_directories(folder + "aus");
    const std::string earlier = std::string(300, 'x');
    WriteFileBytes(folder + "aus/welle.vcd", earlier);
    host.fileAnswers = {folder + "aus/welle.vcd"};
    {
        const FileSizeLimit limit(200);  // the header alone is longer
        d.ChooseMenu(ID_PROTOCOL_VCD);
    }
    EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der VCD-Datei");
    EXPECT_EQ(ReadFileBytes(folder + "aus/welle.vcd"), earlier);
    EXPECT_EQ(FileNames(folder + "aus"), std::vector<std::string>{"welle.vcd"});

    // the command line's conversion the same way
    const std::string in = folder + "drei.prt";
    WriteFileBytes(in, kThree);
    ConversionResult r;
    {
        const FileSizeLimit limit(200);
        r = ConvertProtocolToVcd(in, folder + "aus/welle.vcd");
    }
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(ReadFileBytes(folder + "aus/welle.vcd"), earlier);
    EXPECT_EQ(FileNames(folder + "aus"), std::vector<std::string>{"welle.vcd"});
}

TEST_F(ProtocolMenuTest, ConversionRefusesToWriteOverItsOwnProtocol) {
    namespace fs = std::filesystem;
    fs::create_directories(folder + "unter");
    const std::string in = folder + "drei.prt";
    WriteFileBytes(in, kThree);
    fs::create_symlink(in, folder + "verweis.vcd");
    fs::create_hard_link(in, folder + "zweiter.vcd");
    for (const std::string& out : {in, folder + "unter/../drei.prt", folder + "verweis.vcd", folder + "zweiter.vcd"}) {
        SCOPED_TRACE(out);
        const ConversionResult r = ConvertProtocolToVcd(in, out);
        EXPECT_EQ(r.ExitStatus, 2);
        EXPECT_EQ(r.Message, "quendrix: " + out +
                                 ": Die VCD-Datei ist die Protokolldatei selbst; das Protokoll bleibt unverändert.\n");
        EXPECT_EQ(ReadFileBytes(in), kThree);
    }
}

TEST_F(ProtocolMenuTest, ConversionOfAFolderOrAHugeSparseFile) {
    ConversionResult r = ConvertProtocolToVcd(folder, folder + "x.vcd");
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Message, "quendrix: " + folder + ": Fehler beim Öffnen der Protokoll-Datei\n");
    // 64 GB that hold three lines and the empty line that ends the data, then holes
    const std::string in = folder + "gross.prt";
    WriteFileBytes(in, kThree + "\r\n");
    std::filesystem::resize_file(in, uintmax_t(64) << 30);
    r = ConvertProtocolToVcd(in, folder + "gross.vcd");
    EXPECT_EQ(r.ExitStatus, 0) << r.Message;
    EXPECT_EQ(ReadFileBytes(folder + "gross.vcd"), MakeVcd(ThreeValues()));
    // holes without that end: refused as the viewer refuses them, without reading 64 GB
    WriteFileBytes(in, kThree);
    std::filesystem::resize_file(in, uintmax_t(64) << 30);
    r = ConvertProtocolToVcd(in, folder + "gross.vcd");
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Message, "quendrix: " + in + ": Das Protokoll enthält ungültige Zeichen\n");
}
