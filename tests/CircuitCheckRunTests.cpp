// SPDX-License-Identifier: GPL-3.0-or-later
// "Gegen die Schaltung prüfen...": a protocol replayed against a circuit on
// the simulated port bus, through the program's own I/O cycle.
#include <functional>

#include <algorithm>

#include "app/CCircuitCheckDialog.h"
#include "app/CTimingDiagram.h"
#include "platform/Path.h"
#include "platform/testing/RecordingPainter.h"
#include "ports/Gameport.h"
#include "protocol/CircuitCheck.h"
#include "res/DialogTemplates.h"
#include "tests/MainProbe.h"
#include "tests/ProtocolTestFixture.h"

namespace {
// StartOnCircuit puts these two on the bus and picks them in the main window. A1 goes out at 888
// and A3 at 888 + 2 = 890, hence kLpt and kLpt + 2 in the expectations.
constexpr uint16_t kLpt = 888, kGameport = 513;

// Puts bit 0 first, as the protocol and the result table do: 0x05 at width 8 becomes "10100000".
// Bits above the width are dropped, so A3 keeps its low four.
std::string Bits(uint8_t v, int width) {
    std::string s;
    for (int i = 0; i < width; ++i) s += (v >> i) & 1 ? '1' : '0';
    return s;
}

struct Line3 {
    uint8_t a1, a3, e1;
};

class CircuitCheckRunTest : public ProtocolTest {
protected:
    std::string WriteProtocol(const std::string& name, const std::vector<Line3>& lines) {
        std::string bytes = Header();
        for (const auto& l : lines) bytes += Line(Bits(l.a1, 8), Bits(l.a3, 4), Bits(l.e1, 8));
        WriteFileBytes(folder + name, bytes);
        return folder + name;
    }

    // Real ports: LPT 888 and gameport 513 chosen, the circuit between them.
    CMainDialog& StartOnCircuit(std::function<uint8_t(uint8_t, uint8_t)> circuit, uint32_t loopLimit = 100000) {
        // Settings and bus are prepared before Start(), so the program meets them from its first
        // cycle; the two addresses can be selected only once the dialog exists.
        SettingsRecord r = SettingsRecord::Defaults();
        r.GameportLoopLimit = loopLimit;
        WriteSettings(r);
        host.bus.gameport.address = kGameport;
        host.bus.circuit.lptAddress = kLpt;
        host.bus.circuit.answer = std::move(circuit);
        auto& d = Start();
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        return d;
    }

    // Queues the answer to the file dialog, chooses the menu entry and returns the window this
    // opened. A refusal shows no new window, so the count stays equal and the result is nullptr;
    // without that comparison a window left open by an earlier call would pass for a new one.
    CCircuitCheckDialog* OpenCheck(const std::string& path) {
        host.fileAnswers = {path};
        const size_t shown = host.modelessShows.size();
        dlg->ChooseMenu(ID_PROTOCOL_CHECK);
        if (host.modelessShows.size() == shown) return nullptr;
        return dynamic_cast<CCircuitCheckDialog*>(host.modelessOpen.back());
    }

    // The result table's rows as shown, cells between tabs.
    static std::vector<std::string> Rows(const Dialog& w) {
        // Reads the cells in display order, after filter and sorting. The tabs give each row the
        // shape of CheckRowText, so a whole table can be compared with texts built from CheckRow
        // values.
        std::vector<std::string> out;
        for (int r = 0; r < w.TableRowCount(IDC_CHECK_LIST); ++r) {
            std::string row;
            for (int c = 0; c < w.TableColumnCount(IDC_CHECK_LIST); ++c)
                row += (c ? "\t" : "") + w.TableCell(IDC_CHECK_LIST, r, c);
            out.push_back(row);
        }
        return out;
    }

    // Writes to the two LPT registers, in order.
    std::vector<std::pair<uint16_t, uint8_t>> LptWrites() const {
        // Other ports on the bus are left out, because measuring E1 uses the gameport between the
        // lines and would break up the pairs of A1 and A3 writes that the tests index.
        std::vector<std::pair<uint16_t, uint8_t>> out;
        for (const auto& a : host.bus.Writes())
            if (a.port == kLpt || a.port == kLpt + 2) out.emplace_back(a.port, a.value);
        return out;
    }

    // The timer that paces the replay belongs to the main dialog, not to the check window, so
    // ticks are picked by dlg and ID_TIMER_CHECK. The first line needs no tick: a run of five
    // lines leaves four entries.
    std::vector<int64_t> CheckTickTimesMs() const {
        std::vector<int64_t> out;
        for (const auto& t : host.ticks)
            if (t.dialog == dlg.get() && t.id == ID_TIMER_CHECK) out.push_back(t.AtMs());
        return out;
    }
};

// Each E1 equals its A1, as on a loop-back. Bit 6 is set in 0x44, 0xFF and 0x40 and clear in 0x00
// and 0x05, so a circuit with that bit stuck at 1 agrees on three lines and differs on the first
// two.
const std::vector<Line3> kRecorded = {
    {0x00, 0x0, 0x00}, {0x05, 0x3, 0x05}, {0x44, 0x0, 0x44}, {0xFF, 0xF, 0xFF}, {0x40, 0x8, 0x40},
};
}  // namespace

// The circuit answers through the real gameport measurement: axes timed
// against the calibration, buttons read before the trigger.
TEST_F(CircuitCheckRunTest, RowsAndSummaryForCircuitsOnThePorts) {
    struct Case {
        const char* name;
        std::function<uint8_t(uint8_t, uint8_t)> circuit;
        uint8_t (*expected)(uint8_t a1);
        std::string summary;
    } cases[] = {
        {"loop-back", [](uint8_t data, uint8_t) { return data; }, [](uint8_t a1) { return a1; },
         "5 von 5 Zeilen stimmen überein"},
        {"inverter on bit 2", [](uint8_t data, uint8_t) { return uint8_t(data ^ 0x04); },
         [](uint8_t a1) { return uint8_t(a1 ^ 0x04); }, "0 von 5 Zeilen stimmen überein"},
        {"bit 6 stuck at 1", [](uint8_t data, uint8_t) { return uint8_t(data | 0x40); },
         [](uint8_t a1) { return uint8_t(a1 | 0x40); }, "3 von 5 Zeilen stimmen überein"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = StartOnCircuit(c.circuit);
        CCircuitCheckDialog* w = OpenCheck(WriteProtocol("gut.prt", kRecorded));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetText(IDC_CHECK_PERIOD), "100");
        EXPECT_TRUE(w->IsEnabled(IDC_CHECK_PERIOD));
        host.bus.ClearLog();
        w->Click(IDC_CHECK_START);
        EXPECT_FALSE(d.IsWindowEnabled());  // nothing else of the program meanwhile
        EXPECT_TRUE(w->IsEnabled(IDC_CHECK_STOP));
        EXPECT_FALSE(w->IsEnabled(IDC_CHECK_START));
        // Five lines at 100 ms: the first goes out with the click, the fifth 400 ms later, so the
        // run has ended well before this second is over.
        host.AdvanceMs(1000);

        std::vector<std::string> expected;
        for (size_t k = 0; k < kRecorded.size(); ++k)
            expected.push_back(CheckRowText(
                CheckRow{k + 1, kRecorded[k].a1, kRecorded[k].a3, kRecorded[k].e1, c.expected(kRecorded[k].a1)}));
        EXPECT_EQ(Rows(*w), expected);
        EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY), c.summary);
        EXPECT_EQ(w->GetText(IDC_CHECK_STATUS), "gut.prt: Prüfung beendet.");
        EXPECT_TRUE(d.IsWindowEnabled());
        EXPECT_FALSE(w->IsEnabled(IDC_CHECK_STOP));
        EXPECT_TRUE(w->IsEnabled(IDC_CHECK_SAVE_AS));

        // each line's outputs went out in order (A3 with its connector
        // correction), and the run ends with the outputs at 0 as "Stop&p" does
        const auto writes = LptWrites();
        // Two writes per line and four for the end: 2 * 5 + 4 = 14. Another count has to stop the
        // test here, as the indexing below relies on it.
        ASSERT_EQ(writes.size(), 2 * kRecorded.size() + 4);
        for (size_t k = 0; k < kRecorded.size(); ++k) {
            EXPECT_EQ(writes[2 * k], (std::pair<uint16_t, uint8_t>{kLpt, kRecorded[k].a1}));
            // The control register of a parallel port inverts bits 0, 1 and 3 on the way to the
            // connector, and XOR with 0x0B makes up for it: A3 = 0x3 goes out as 0x08, A3 = 0xF as
            // 0x04. A3 = 0 becomes 0x0B, which is why the closing sequence ends with that value.
            EXPECT_EQ(writes[2 * k + 1], (std::pair<uint16_t, uint8_t>{kLpt + 2, uint8_t(kRecorded[k].a3 ^ 0x0B)}));
        }
        EXPECT_EQ(std::vector(writes.end() - 4, writes.end()),
                  (std::vector<std::pair<uint16_t, uint8_t>>{{kLpt, 0}, {kLpt + 2, 0}, {kLpt, 0}, {kLpt + 2, 0x0B}}));
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_CHECK));

        // the filter shows the differing rows only, and back
        w->Click(IDC_CHECK_ONLY_DIFFERING);
        std::vector<std::string> differing;
        for (const auto& row : expected)
            if (row.back() != '\t') differing.push_back(row);
        EXPECT_EQ(Rows(*w), differing);
        w->Click(IDC_CHECK_ONLY_DIFFERING);
        EXPECT_EQ(Rows(*w), expected);
        dlg.reset();
    }
}

// The result table: its own headers, the differing bits marked, sorted by
// line either way (also while the run adds lines); the saved file keeps the
// lines in their order whatever the table shows.
TEST_F(CircuitCheckRunTest, ResultTableMarksDifferingBitsAndSortsByLine) {
    StartOnCircuit([](uint8_t data, uint8_t) { return uint8_t(data | 0x40); });  // bit 6 stuck at 1
    CCircuitCheckDialog* w = OpenCheck(WriteProtocol("gut.prt", kRecorded));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Table(IDC_CHECK_LIST).headers,
              (std::vector<std::string>{"Zeile", "A1", "A3", "E1 aufgezeichnet", "E1 gemessen", "Abweichende Bits"}));
    w->Click(IDC_CHECK_START);
    // Lines go out at 0, 100 and 200 ms, so the run is still going when the header is clicked, and
    // the two lines left have to be sorted in at the top.
    host.AdvanceMs(250);
    ASSERT_EQ(w->TableRowCount(IDC_CHECK_LIST), 3);
    w->ClickHeader(IDC_CHECK_LIST, CCircuitCheckDialog::kColumnLine);  // in order already
    w->ClickHeader(IDC_CHECK_LIST, CCircuitCheckDialog::kColumnLine);  // backwards
    const auto lineColumn = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < w->TableRowCount(IDC_CHECK_LIST); ++r)
            out.push_back(w->TableCell(IDC_CHECK_LIST, r, CCircuitCheckDialog::kColumnLine));
        return out;
    };
    EXPECT_EQ(lineColumn(), (std::vector<std::string>{"3", "2", "1"}));
    host.AdvanceMs(1000);
    EXPECT_EQ(lineColumn(), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY), "3 von 5 Zeilen stimmen überein");

    // line 2 (A1 0x05): E1.6 differs, the seventh character of both E1 cells
    const int second = w->TableFindRow(IDC_CHECK_LIST, 1);
    EXPECT_EQ(w->TableCell(IDC_CHECK_LIST, second, CCircuitCheckDialog::kColumnMeasuredE1), "10100010");
    for (int column : {CCircuitCheckDialog::kColumnRecordedE1, CCircuitCheckDialog::kColumnMeasuredE1}) {
        const CellMark mark = w->TableMark(IDC_CHECK_LIST, second, column);
        EXPECT_EQ(mark.chars, std::vector<int>{6});
        EXPECT_TRUE(mark.background && mark.text);
    }
    const CellMark listed = w->TableMark(IDC_CHECK_LIST, second, CCircuitCheckDialog::kColumnDifferingBits);
    EXPECT_TRUE(listed.chars.empty() && listed.text);
    EXPECT_EQ(w->TableMark(IDC_CHECK_LIST, second, CCircuitCheckDialog::kColumnLine), CellMark{});
    const int agreeing = w->TableFindRow(IDC_CHECK_LIST, 2);
    for (int column = 0; column < w->TableColumnCount(IDC_CHECK_LIST); ++column)
        EXPECT_EQ(w->TableMark(IDC_CHECK_LIST, agreeing, column), CellMark{});

    // the filter keeps the sort
    w->Click(IDC_CHECK_ONLY_DIFFERING);
    EXPECT_EQ(lineColumn(), (std::vector<std::string>{"2", "1"}));
    host.fileAnswers = {folder + "abweichend.txt"};
    w->Click(IDC_CHECK_SAVE_AS);
    EXPECT_EQ(ReadFileBytes(folder + "abweichend.txt"), MakeCheckResultFile(w->Check().Result(), true));
}

TEST_F(CircuitCheckRunTest, SetPeriodPacesTheLines) {
    auto& d = StartOnCircuit([](uint8_t data, uint8_t) { return data; });
    CCircuitCheckDialog* w = OpenCheck(WriteProtocol("p.prt", kRecorded));
    ASSERT_NE(w, nullptr);
    w->TypeText(IDC_CHECK_PERIOD, "0");
    const size_t boxes = BoxCount();
    w->Click(IDC_CHECK_START);  // refused by the range check
    EXPECT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(w->TableRowCount(IDC_CHECK_LIST), 0);
    w->TypeText(IDC_CHECK_PERIOD, "250");
    const int64_t start = host.NowMs();
    w->Click(IDC_CHECK_START);
    EXPECT_EQ(w->TableRowCount(IDC_CHECK_LIST), 1);  // the first line at once
    host.AdvanceMs(2000);
    EXPECT_EQ(CheckTickTimesMs(), (std::vector<int64_t>{start + 250, start + 500, start + 750, start + 1000}));
    EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY), "5 von 5 Zeilen stimmen überein");
    EXPECT_EQ(probe::NextCheckPeriodMs(d), 250);  // the next window starts with it
}

// With "Ports simulieren" the loop-back answers; a protocol recorded in the
// same run is replayed at its recorded pace.
TEST_F(CircuitCheckRunTest, ProtocolRecordedInThisRunKeepsItsPaceAndShowsAnInvertedInput) {
    auto& d = StartWithPorts();
    const std::string path = CreateProtocol("Aufnahme");
    ToggleA1(0);
    host.AdvanceMs(250);
    ToggleA1(1);
    host.AdvanceMs(40);
    ToggleA1(0);
    host.AdvanceMs(1000);
    ToggleA1(7);
    d.Click(IDC_PROTOCOL_STOP);

    CCircuitCheckDialog* w = OpenCheck(path);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsEnabled(IDC_CHECK_PERIOD));
    EXPECT_EQ(w->GetText(IDC_CHECK_STATUS), PathFileName(path) + ": 4 Zeilen, im Zeitabstand der Aufzeichnung");
    // Counted from here, the ticks fall at 250 + 1 = 251, 251 + 40 + 1 = 292 and 292 + 1000 + 1 =
    // 1293 ms, so 3000 ms cover the whole replay.
    const int64_t start = host.NowMs();
    w->Click(IDC_CHECK_START);
    host.AdvanceMs(3000);
    // each recorded distance holds the 1 ms pause of the click's cycle
    EXPECT_EQ(CheckTickTimesMs(), (std::vector<int64_t>{start + 251, start + 292, start + 1293}));
    EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY), "4 von 4 Zeilen stimmen überein");
    EXPECT_EQ(w->GetText(IDC_CHECK_STATUS), PathFileName(path) + ": Prüfung beendet.");

    // one input inversion box: that bit differs in every row
    d.Click(IDC_INVERT_INPUT_BIT0 + 3);
    w->Click(IDC_CHECK_START);
    host.AdvanceMs(3000);
    EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY), "0 von 4 Zeilen stimmen überein");
    // The tab in front makes this strict: E1.3 has to be the only bit in the last cell.
    for (const auto& row : Rows(*w)) EXPECT_TRUE(row.ends_with("\tE1.3")) << row;

    // a copy of the file has no recorded times: the period paces it
    const std::string copy = folder + "kopie.prt";
    // The bytes are the same, so the recorded times can't lie in the file itself.
    WriteFileBytes(copy, ReadFileBytes(path));
    w = OpenCheck(copy);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsEnabled(IDC_CHECK_PERIOD));
    EXPECT_EQ(w->GetText(IDC_CHECK_STATUS), "kopie.prt: 4 Zeilen");
}

TEST_F(CircuitCheckRunTest, StopInTheMiddleLeavesTheOutputsAtZero) {
    auto& d = StartOnCircuit([](uint8_t data, uint8_t) { return data; });
    for (bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "window closed" : "Stopp");
        CCircuitCheckDialog* w = OpenCheck(WriteProtocol("lang.prt", kRecorded));
        ASSERT_NE(w, nullptr);
        const int listed = d.ListCount(IDC_PROTOCOL_LIST);
        w->Click(IDC_CHECK_START);
        host.AdvanceMs(150);                                // lines 1 and 2
        EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), listed);  // the replay is not listed
        host.bus.ClearLog();
        if (byClosing)
            w->Click(IDCANCEL);
        else
            w->Click(IDC_CHECK_STOP);
        EXPECT_EQ(LptWrites(),
                  (std::vector<std::pair<uint16_t, uint8_t>>{{kLpt, 0}, {kLpt + 2, 0}, {kLpt, 0}, {kLpt + 2, 0x0B}}));
        EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY), "2 von 2 Zeilen stimmen überein");
        EXPECT_EQ(w->GetText(IDC_CHECK_STATUS), "lang.prt: Abgebrochen nach 2 von 5 Zeilen.");
        EXPECT_EQ(w->IsEnded(), byClosing);
        EXPECT_TRUE(d.IsWindowEnabled());
        host.bus.ClearLog();
        host.AdvanceMs(1000);
        EXPECT_TRUE(LptWrites().empty());
        EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_CHECK));
    }
}

// An error during one line ends the whole run: one message box, the outputs at 0, the main window
// enabled again and no further attempt on a later tick.
TEST_F(CircuitCheckRunTest, GameportFailureEndsTheRunWithItsMessageAndTheOutputsAtZero) {
    auto& d = StartOnCircuit([](uint8_t data, uint8_t) { return data; }, 5000);
    CCircuitCheckDialog* w = OpenCheck(WriteProtocol("f.prt", kRecorded));
    ASSERT_NE(w, nullptr);
    w->Click(IDC_CHECK_START);
    host.AdvanceMs(150);
    // the circuit goes: axis X1 never ends
    host.bus.circuit.answer = nullptr;
    host.bus.gameport.axisNs[0] = std::nullopt;
    host.bus.ClearLog();
    const size_t boxes = BoxCount();
    host.AdvanceMs(100);
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, kGameportErrorText);
    EXPECT_EQ(LastBox().caption, "Fehler");
    const auto writes = LptWrites();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(std::vector(writes.end() - 2, writes.end()),
              (std::vector<std::pair<uint16_t, uint8_t>>{{kLpt, 0}, {kLpt + 2, 0}}));
    EXPECT_EQ(w->GetText(IDC_CHECK_STATUS), "f.prt: Abgebrochen nach 2 von 5 Zeilen.");
    EXPECT_TRUE(d.IsWindowEnabled());
    EXPECT_TRUE(d.IsEnabled(IDC_LPT_ADDRESS));  // the failure reset the program
    host.bus.ClearLog();
    host.AdvanceMs(1000);
    EXPECT_TRUE(host.bus.Writes().empty());
}

TEST_F(CircuitCheckRunTest, RefusesWithoutPortsAndRefusesWhatTheViewerRefuses) {
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    const std::string good = WriteProtocol("gut.prt", kRecorded);
    const std::string refusal =
        "Für die Prüfung müssen eine LPT Basisadresse und eine Gameport Adresse gewählt sein\n\n"
        "oder \"Ports simulieren\" eingeschaltet sein";
    EXPECT_EQ(OpenCheck(good), nullptr);  // no address
    EXPECT_EQ(LastBox().text, refusal);
    EXPECT_EQ(LastBox().caption, "Hinweis");
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    EXPECT_EQ(OpenCheck(good), nullptr);  // the gameport missing
    EXPECT_EQ(LastBox().text, refusal);
    // Two refusals and still no file dialog: the addresses are checked before a file is asked for.
    EXPECT_TRUE(host.fileDialogs.empty());

    d.Click(IDC_SIMULATE);
    // Each file is unreadable in its own way: a foreign character in an A1 of the right length, an
    // A1 with seven digits instead of eight, an empty line straight after the header, and a header
    // that breaks off.
    struct Case {
        std::string bytes;
        std::string message;
    } cases[] = {
        {Header() + "1000000x 0000\t00000000\r\n", "Das Protokoll enthält ungültige Zeichen"},
        {Header() + "1000000 0000\t00000000\r\n", "Das Protokoll enthält eine ungültige Zeichenfolge"},
        {Header() + "\r\n10000000 0000\t00000000\r\n", "Das Protokoll enthält keine Daten"},
        {"Register A1/3", "Das Protokoll enthält keine Daten"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        WriteFileBytes(folder + "schlecht.prt", c.bytes);
        EXPECT_EQ(OpenCheck(folder + "schlecht.prt"), nullptr);
        EXPECT_EQ(LastBox().text, c.message);
        EXPECT_EQ(LastBox().caption, "Fehler");
        EXPECT_EQ(LastBox().icon, MsgIcon::Warning);
    }
    // another extension brings the dialog back; a cancel then changes nothing
    const size_t dialogs = host.fileDialogs.size();
    WriteFileBytes(folder + "gut.txt", ReadFileBytes(good));
    // Only one answer is queued. The .txt name uses it up and brings the second dialog, which
    // finds none and counts as a cancel; hence the + 2.
    host.fileAnswers = {folder + "gut.txt"};
    d.ChooseMenu(ID_PROTOCOL_CHECK);
    EXPECT_EQ(host.fileDialogs.size(), dialogs + 2);
    EXPECT_EQ(host.fileDialogs.back().filter, "Protokoll (*.prt)|*.prt||");
    EXPECT_TRUE(host.fileDialogs.back().fileMustExist);
    CCircuitCheckDialog* w = OpenCheck(good);
    ASSERT_NE(w, nullptr);

    // simulation switched off while the window is open: the start refuses
    d.Click(IDC_SIMULATE);
    w->Click(IDC_CHECK_START);
    EXPECT_EQ(LastBox().text, refusal);
    // The ports are checked again at the start. A refusal must not leave the main window disabled,
    // as there would be no run whose end enables it.
    EXPECT_FALSE(w->Running());
    EXPECT_TRUE(d.IsWindowEnabled());
    EXPECT_EQ(w->TableRowCount(IDC_CHECK_LIST), 0);
}

// Pattern and check both run on timers of the main dialog and must not overlap. The pattern is
// stopped by the click on start, not by choosing the file, and it is not resumed when the check
// has ended.
TEST_F(CircuitCheckRunTest, StartStopsARunningPatternFirst) {
    auto& d = StartWithPorts();
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("m.txt", "1\t5\t10\r\n0\t3\t10\r\n");
    d.Click(IDC_PATTERN_RUN);
    host.AdvanceMs(50);
    ASSERT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    CCircuitCheckDialog* w = OpenCheck(WriteProtocol("p.prt", kRecorded));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));  // choosing the file stops nothing
    w->Click(IDC_CHECK_START);
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
    host.AdvanceMs(1000);
    EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY), "5 von 5 Zeilen stimmen überein");
    EXPECT_FALSE(host.TimerArmed(d, ID_TIMER_PATTERN_STEP));
}

TEST_F(CircuitCheckRunTest, SaveAsWritesTheResultFile) {
    StartOnCircuit([](uint8_t data, uint8_t) { return uint8_t(data ^ 0x04); });
    CCircuitCheckDialog* w = OpenCheck(WriteProtocol("gut.prt", kRecorded));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsEnabled(IDC_CHECK_SAVE_AS));
    w->Click(IDC_CHECK_START);
    host.AdvanceMs(1000);

    host.fileAnswers = {folder + "ergebnis.prt", folder + "ergebnis.txt"};
    w->Click(IDC_CHECK_SAVE_AS);
    ASSERT_EQ(host.fileDialogs.size(), 3u);  // the .prt name brought it back
    EXPECT_FALSE(host.fileDialogs[1].open);
    EXPECT_EQ(host.fileDialogs[1].defaultExt, "txt");
    EXPECT_EQ(host.fileDialogs[1].initialFolder, folder);
    std::vector<RecordedLine> lines;
    for (const auto& l : kRecorded) lines.push_back({l.a1, l.a3, l.e1, std::nullopt});
    const CheckResult expected = RunCircuitCheck(lines, [](uint8_t a1, uint8_t) {
        return MeasuredInput{true, uint8_t(a1 ^ 0x04), {}};
    });
    EXPECT_EQ(ReadFileBytes(folder + "ergebnis.txt"), MakeCheckResultFile(expected));
    EXPECT_EQ(LastBox().text, "Die Daten wurden erfolgreich gespeichert");

    host.fileAnswers = {folder + "fehlt/ergebnis.txt"};
    w->Click(IDC_CHECK_SAVE_AS);
    EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der Ergebnis-Datei");
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);

    // a write that fails part-way leaves the earlier file whole, and no other
    const std::string earlier = ReadFileBytes(folder + "ergebnis.txt");
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(folder), {});
    host.fileAnswers = {folder + "ergebnis.txt"};
    {
        const FileSizeLimit limit(40);
        w->Click(IDC_CHECK_SAVE_AS);
    }
    EXPECT_EQ(LastBox().text, "Fehler beim Erstellen der Ergebnis-Datei");
    EXPECT_EQ(ReadFileBytes(folder + "ergebnis.txt"), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), filesBefore);
}

// With a protocol in the viewer, the check runs that protocol, no file asked.
// The viewer drives nothing: the run takes the circuit chosen before the
// viewer's load and gives it back, so the viewer's stepping reaches no port
// and shows its own lines again.
TEST_F(CircuitCheckRunTest, ChecksTheViewersProtocolOnTheCircuitAndGivesItBack) {
    auto& d = StartOnCircuit([](uint8_t data, uint8_t) { return uint8_t(data | 0x40); }, 5000);  // bit 6 stuck at 1
    host.fileAnswers = {WriteProtocol("gut.prt", kRecorded)};
    d.Click(IDC_VIEWER_LOAD);
    ASSERT_TRUE(probe::ViewerShowsProtocol(d));
    ASSERT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    d.Click(IDC_VIEWER_NEXT);
    d.Click(IDC_VIEWER_NEXT);  // line 3 shown
    const size_t dialogs = host.fileDialogs.size();
    host.fileAnswers.clear();
    dlg->ChooseMenu(ID_PROTOCOL_CHECK);
    EXPECT_EQ(host.fileDialogs.size(), dialogs);
    ASSERT_FALSE(host.modelessOpen.empty());
    auto* w = dynamic_cast<CCircuitCheckDialog*>(host.modelessOpen.back());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetText(IDC_CHECK_STATUS).rfind("gut.prt: 5 Zeilen", 0), 0u) << w->GetText(IDC_CHECK_STATUS);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        host.bus.ClearLog();
        w->Click(IDC_CHECK_START);
        EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 0);  // the circuit is the check's meanwhile
        host.AdvanceMs(1000);
        EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY), "3 von 5 Zeilen stimmen überein");
        const int second = w->TableFindRow(IDC_CHECK_LIST, 1);
        EXPECT_EQ(w->TableCell(IDC_CHECK_LIST, second, CCircuitCheckDialog::kColumnMeasuredE1), "10100010");
        const auto writes = LptWrites();
        ASSERT_EQ(writes.size(), 2 * kRecorded.size() + 4);
        for (size_t k = 0; k < kRecorded.size(); ++k)
            EXPECT_EQ(writes[2 * k], (std::pair<uint16_t, uint8_t>{kLpt, kRecorded[k].a1}));
        EXPECT_EQ(std::vector(writes.end() - 4, writes.end()),
                  (std::vector<std::pair<uint16_t, uint8_t>>{{kLpt, 0}, {kLpt + 2, 0}, {kLpt, 0}, {kLpt + 2, 0x0B}}));

        // given back: simulated, the viewer's line shown, its steps reach no port
        EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
        EXPECT_TRUE(probe::ViewerShowsProtocol(d));
        EXPECT_EQ(d.ListCaret(IDC_PROTOCOL_LIST), 2);
        EXPECT_EQ(d.GetText(IDC_SHOWN_REG1), "68");  // line 3: 0x44
        EXPECT_EQ(d.GetText(IDC_SHOWN_GAMEPORT), "68");
        host.bus.ClearLog();
        d.Click(IDC_VIEWER_NEXT);
        d.Click(IDC_VIEWER_PREVIOUS);
        EXPECT_TRUE(host.bus.log.empty());
    }

    // a measurement that fails gives the circuit back too, its outputs at 0
    host.bus.circuit.answer = nullptr;
    host.bus.gameport.axisNs[0] = std::nullopt;  // axis X1 never ends
    host.bus.ClearLog();
    w->Click(IDC_CHECK_START);
    host.AdvanceMs(1000);
    EXPECT_EQ(LastBox().text, kGameportErrorText);
    EXPECT_FALSE(w->Running());
    ASSERT_FALSE(LptWrites().empty());
    EXPECT_EQ(LptWrites().back(), (std::pair<uint16_t, uint8_t>{kLpt + 2, 0}));
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    EXPECT_TRUE(probe::ViewerShowsProtocol(d));
    EXPECT_EQ(d.GetText(IDC_SHOWN_REG1), "68");
    host.bus.ClearLog();
    d.Click(IDC_VIEWER_NEXT);
    EXPECT_TRUE(host.bus.log.empty());
}

// The check of the viewer's protocol needs what any check needs, as the user
// had it before the viewer's load: both sides chosen, or "Ports simulieren"
// (then the loop-back answers and no port is touched).
TEST_F(CircuitCheckRunTest, TheViewersCheckNeedsTheSidesChosenBeforeItsLoad) {
    struct Case {
        const char* name;
        bool simulated, chosen;
        const char* summary;  // nullptr: refused
    } cases[] = {
        {"nothing chosen", false, false, nullptr},
        {"simulated", true, false, "5 von 5 Zeilen stimmen überein"},
        {"both sides chosen", false, true, "3 von 5 Zeilen stimmen überein"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRecord r = SettingsRecord::Defaults();
        WriteSettings(r);
        host.bus.gameport.address = kGameport;
        host.bus.circuit.lptAddress = kLpt;
        host.bus.circuit.answer = [](uint8_t data, uint8_t) { return uint8_t(data | 0x40); };
        auto& d = Start();
        if (c.simulated) d.Click(IDC_SIMULATE);
        if (c.chosen) {
            d.SelectItem(IDC_LPT_ADDRESS, 1);
            d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        }
        host.fileAnswers = {WriteProtocol("gut.prt", kRecorded)};
        d.Click(IDC_VIEWER_LOAD);
        ASSERT_TRUE(probe::ViewerShowsProtocol(d));
        const size_t boxes = BoxCount();
        d.ChooseMenu(ID_PROTOCOL_CHECK);
        if (!c.summary) {
            ASSERT_EQ(BoxCount(), boxes + 1);
            EXPECT_EQ(LastBox().text.rfind("Für die Prüfung müssen eine LPT Basisadresse", 0), 0u);
            EXPECT_FALSE(probe::CheckWindow(d));
            dlg.reset();
            continue;
        }
        ASSERT_TRUE(probe::CheckWindow(d));
        host.bus.ClearLog();
        probe::CheckWindow(d)->Click(IDC_CHECK_START);
        host.AdvanceMs(1000);
        EXPECT_EQ(probe::CheckWindow(d)->GetText(IDC_CHECK_SUMMARY), c.summary);
        EXPECT_EQ(host.bus.log.empty(), c.simulated);
        EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
        dlg.reset();
    }
}

namespace {
// The fills of one colour in a drawing: {x, width} from the drawing's left edge, and their rows' tops.
struct Band {
    int x, w, y;
    bool operator==(const Band&) const = default;
};
std::vector<Band> Fills(const RecordingPainter& p, Color color, int left) {
    std::vector<Band> out;
    for (const DrawOp& op : p.ops)
        if (op.kind == DrawOp::Fill && op.color == color) out.push_back({op.r.x - left, op.r.w, op.r.y});
    return out;
}
}  // namespace

// The lines a check found differing are marked in the timing diagram over
// their time span, their differing E1 bits stronger; N and Shift+N go from one
// to the next and back; a changed list or a new check clears them.
TEST_F(CircuitCheckRunTest, TimingDiagramMarksTheDifferingLines) {
    auto& d = StartOnCircuit([](uint8_t data, uint8_t) { return data; });
    d.Click(IDC_MODE_MANUAL);
    const std::string path = CreateProtocol("Aufnahme");
    ToggleA1(0);  // 01
    host.AdvanceMs(250);
    ToggleA1(1);  // 03
    host.AdvanceMs(250);
    ToggleA1(0);  // 02
    host.AdvanceMs(250);
    ToggleA1(7);  // 82
    host.AdvanceMs(250);
    d.Click(IDC_PROTOCOL_STOP);
    ASSERT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 5);  // and the zeros of the stop

    d.ChooseMenu(ID_PROTOCOL_TIMING);
    ASSERT_TRUE(probe::TimingDiagram(d));
    CTimingDiagram& diagram = *probe::TimingDiagram(d);
    const int left = RecordingPainter().TextWidth("A1.0 ") + 8;
    const auto render = [&] { return RenderDrawn(diagram, IDC_TIMING_DIAGRAM, left + 400, 23 * 20 + 20); };
    RecordingPainter p = render();
    EXPECT_TRUE(Fills(p, TimingChart::kMarkColor, left).empty());

    // now bit 5 fails on the second line's outputs, bit 2 on the fourth's
    host.bus.circuit.answer = [](uint8_t data, uint8_t) {
        return uint8_t(data == 0x03 ? data ^ 0x20 : data == 0x82 ? data ^ 0x04 : data);
    };
    CCircuitCheckDialog* w = OpenCheck(path);
    ASSERT_NE(w, nullptr);
    w->Click(IDC_CHECK_START);
    host.AdvanceMs(3000);
    ASSERT_EQ(w->GetText(IDC_CHECK_SUMMARY), "2 von 4 Zeilen stimmen überein");

    p = render();
    const TimingChart& chart = diagram.Chart();
    const auto column = [&](size_t k) { return int(chart.Model().ColumnOfLine(k, chart.ViewRange())); };
    const std::vector<Band> spans = Fills(p, TimingChart::kMarkColor, left);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].x, column(1));
    EXPECT_EQ(spans[0].w, column(2) - column(1));
    EXPECT_EQ(spans[1].x, column(3));
    EXPECT_EQ(spans[1].w, column(4) - column(3));
    // stronger: E1's bus row and the row of the differing bit, within each span
    const auto rowTop = [&](const char* name) {
        const DrawOp* t = p.FindText(name);
        return t ? t->r.y : -1;
    };
    std::vector<Band> strong = Fills(p, TimingChart::kMarkBitColor, left);
    std::erase_if(strong, [&](const Band& b) { return b.w < spans[0].w && b.w < spans[1].w; });  // under a text
    EXPECT_EQ(strong, (std::vector<Band>{{spans[0].x, spans[0].w, rowTop("▾ E1")},
                                         {spans[0].x, spans[0].w, rowTop("E1.5")},
                                         {spans[1].x, spans[1].w, rowTop("▾ E1")},
                                         {spans[1].x, spans[1].w, rowTop("E1.2")}}));
    // beside the recorded E1 the measured one: 23 for 03, 86 for 82, in E1's
    // row within the span; the differing bit's measured level (both high) in
    // its row across the span
    std::vector<std::pair<std::string, int>> measuredTexts;
    std::vector<Band> measuredLevels;
    for (const DrawOp& op : p.ops) {
        if (op.color != TimingChart::kMeasuredColor) continue;
        if (op.kind == DrawOp::Text) {
            measuredTexts.emplace_back(op.text, op.r.y);
            const Band& span = spans[measuredTexts.size() == 1 ? 0 : 1];
            EXPECT_TRUE(op.r.x - left >= span.x && op.r.x + op.r.w - left <= span.x + span.w) << op.text;
        } else if (op.kind == DrawOp::Line) {
            EXPECT_EQ(op.r.y, op.r.h);  // level
            measuredLevels.push_back({op.r.x - left, op.r.w - op.r.x + 1, op.r.y});
        }
    }
    EXPECT_EQ(measuredTexts,
              (std::vector<std::pair<std::string, int>>{{"23", rowTop("▾ E1") + 2}, {"86", rowTop("▾ E1") + 2}}));
    EXPECT_EQ(measuredLevels, (std::vector<Band>{{spans[0].x, spans[0].w, rowTop("E1.5") + 2},
                                                 {spans[1].x, spans[1].w, rowTop("E1.2") + 2}}));

    // N goes from mark to mark, Shift+N back; the list follows
    d.ListSetCaret(IDC_PROTOCOL_LIST, 0);
    diagram.Sync();
    const auto key = [&](unsigned modifiers) {
        EXPECT_TRUE(diagram.KeyOn(IDC_TIMING_DIAGRAM, CharKey('N'), modifiers));
        return d.ListCaret(IDC_PROTOCOL_LIST);
    };
    EXPECT_EQ(key(Modifier::None), 1);
    EXPECT_EQ(key(Modifier::None), 3);
    EXPECT_EQ(key(Modifier::None), 3);  // the last one: it stays
    EXPECT_EQ(key(Modifier::Shift), 1);
    EXPECT_EQ(key(Modifier::Shift), 1);
    // zoomed in on the first line, a jump scrolls the mark into view
    diagram.KeyOn(IDC_TIMING_DIAGRAM, KeyCode::Home);
    for (int k = 0; k < 6; ++k) diagram.KeyOn(IDC_TIMING_DIAGRAM, KeyCode::Plus);
    diagram.Chart().ScrollTo(0);
    EXPECT_EQ(key(Modifier::None), 3);
    const int64_t at = chart.Model().ColumnOfLine(3, chart.ViewRange());
    EXPECT_TRUE(at >= 0 && at < chart.ViewRange().Columns) << at;
    diagram.KeyOn(IDC_TIMING_DIAGRAM, KeyCode::Home);
    // the window's hint names the key
    const auto& controls = TimingDiagramTemplate().controls;
    EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [](const auto& c) {
        return c.caption.find("N / Umschalt+N: nächste / vorige Zeile, die die Prüfung abweichend fand") !=
               std::string::npos;
    }));

    // a new run marks anew; a new check clears the marks
    w->Click(IDC_CHECK_START);
    host.AdvanceMs(3000);
    EXPECT_EQ(Fills(render(), TimingChart::kMarkColor, left).size(), 2u);
    w = OpenCheck(path);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Fills(render(), TimingChart::kMarkColor, left).empty());
    w->Click(IDC_CHECK_START);
    host.AdvanceMs(3000);
    EXPECT_EQ(Fills(render(), TimingChart::kMarkColor, left).size(), 2u);
    // a changed list clears them: the marks were of its earlier lines
    d.Click(IDC_MODE_MANUAL);
    ToggleA1(3);
    EXPECT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 6);
    EXPECT_TRUE(Fills(render(), TimingChart::kMarkColor, left).empty());
    d.Click(IDC_LIST_CLEAR);
    ASSERT_EQ(d.ListCount(IDC_PROTOCOL_LIST), 0);
    EXPECT_TRUE(Fills(render(), TimingChart::kMarkColor, left).empty());
    EXPECT_FALSE(diagram.KeyOn(IDC_TIMING_DIAGRAM, CharKey('N')));  // nothing to jump to: not taken
}
