// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with the Arduino as its connection: a pattern runs on the
// simulated board's pins and the protocol records the circuit's answers.
#include "app/CCircuitCheckDialog.h"
#include "ports/FirmataCircuit.h"
#include "protocol/CircuitCheck.h"
#include "tests/MainProbe.h"
#include "tests/ProtocolTestFixture.h"
#include "tests/firmata/SimulatedBoard.h"

namespace {
// four rows: next step, value, time; 260 is A1 = 4 and A3 = 1
const std::string kFourRows = "1\t1\t500\r\n2\t2\t500\r\n3\t260\t250\r\n0\t8\t250\r\n";
struct Row {
    unsigned value;
    const char* a1;
    const char* a3;
};
const Row kRows[] = {{0x001, "10000000", "0000"},
                     {0x002, "01000000", "0000"},
                     {0x104, "00100000", "1000"},
                     {0x008, "00010000", "0000"}};

class FirmataWindow : public ProtocolTest, public ::testing::WithParamInterface<std::string> {
protected:
    static ArduinoWiring WiringOf(const SimulatedBoard& board) {
        ArduinoWiring wiring;
        wiring.Device = board.Path();
        return wiring;
    }
    // The main window with the default settings, reaching the circuit through arduino.
    CMainDialog& StartOn(FirmataCircuit& arduino) {
        WriteSettings(SettingsRecord::Defaults());
        auto& d = Start();
        probe::UseCircuit(d, arduino);
        return d;
    }
};

TEST_P(FirmataWindow, APatternRunsOnTheBoardsPinsAndItsProtocolHoldsTheCircuitsAnswers) {
    const std::string hex = FirmwareHex(GetParam());
    if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
    const std::string record = folder + "pins.rec";
    SimulatedBoard board({"--hex", hex, "--circuit", "loopback"}, record);
    ASSERT_FALSE(board.Path().empty());
    FirmataCircuit arduino(host, WiringOf(board));
    auto& d = StartOn(arduino);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);  // the board's inputs
    d.SelectItem(IDC_LPT_ADDRESS, 1);       // and outputs
    ASSERT_TRUE(arduino.Connected()) << (host.boxes.empty() ? "" : host.boxes.back().text);
    EXPECT_EQ(host.busyShown.size(), 1u) << "connecting is shown once";
    EXPECT_EQ(host.busyDepth, 0);
    const size_t booted = board.Changes().size();
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("vier.txt", kFourRows);
    const std::string path = CreateProtocol("Arduino");
    d.Click(IDC_PROTOCOL_WITH_PATTERN);
    d.Click(IDC_PROTOCOL_OWN_CYCLE);
    const size_t boxes = BoxCount();
    d.Click(IDC_PROTOCOL_RUN);
    host.AdvanceMs(1620);  // one pass and the first row again
    d.Click(IDC_PROTOCOL_STOP);
    EXPECT_EQ(BoxCount(), boxes) << LastBox().text;

    // the loop-back answers A1 on E1 (an Uno has no A6/A7: E1.6 and E1.7 read 0)
    std::string expected = Header();
    for (int r : {0, 1, 2, 3, 0}) expected += Line(kRows[r].a1, kRows[r].a3, kRows[r].a1);
    EXPECT_EQ(ReadFileBytes(path), expected);

    dlg.reset();
    arduino.Release();
    board.Stop();
    // on the pins: each row in order, then the outputs off
    std::vector<unsigned> seen;
    const auto changes = board.Changes();
    for (size_t i = booted; i < changes.size(); ++i)
        if (seen.empty() || seen.back() != changes[i].value) seen.push_back(changes[i].value);
    std::vector<unsigned> rows;
    for (int r : {0, 1, 2, 3, 0}) rows.push_back(kRows[r].value);
    rows.push_back(0);
    // 260 changes both ports: its port messages come one after the other
    std::vector<unsigned> settled;
    for (unsigned v : seen)
        if (std::find(rows.begin(), rows.end(), v) != rows.end() && (settled.empty() || settled.back() != v))
            settled.push_back(v);
    EXPECT_EQ(settled, rows);
    EXPECT_LE(seen.size(), rows.size() + 2) << "at most the two steps into and out of A1 = 4, A3 = 1 in between";
}

}  // namespace

namespace {
struct CheckLine {
    uint8_t a1, a3, e1;
};
// recorded on a loop-back; A1.6 and A1.7 stay 0, so A6 and A7 never change
const std::vector<CheckLine> kRecorded = {{0x00, 0x0, 0x00}, {0x05, 0x3, 0x05}, {0x24, 0x0, 0x24}, {0x3F, 0xF, 0x3F}};

std::string Bits(uint8_t v, int width) {
    std::string s;
    for (int i = 0; i < width; ++i) s += (v >> i) & 1 ? '1' : '0';
    return s;
}

// "Gegen die Schaltung prüfen...": the protocol replayed against the board.
TEST_P(FirmataWindow, TheCheckAgreesOnTheLoopBackAndNamesAnInvertersBits) {
    const std::string hex = FirmwareHex(GetParam());
    if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
    std::string bytes = Header();
    for (const auto& l : kRecorded) bytes += Line(Bits(l.a1, 8), Bits(l.a3, 4), Bits(l.e1, 8));
    WriteFileBytes(folder + "schleife.prt", bytes);
    for (const std::string circuit : {"loopback", "inverter"}) {
        SCOPED_TRACE(circuit);
        SimulatedBoard board({"--hex", hex, "--circuit", circuit});
        ASSERT_FALSE(board.Path().empty());
        FirmataCircuit arduino(host, WiringOf(board));
        auto& d = StartOn(arduino);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        host.fileAnswers = {folder + "schleife.prt"};
        d.ChooseMenu(ID_PROTOCOL_CHECK);
        auto* w = dynamic_cast<CCircuitCheckDialog*>(host.modelessOpen.back());
        ASSERT_NE(w, nullptr);
        w->Click(IDC_CHECK_START);
        host.AdvanceMs(1000);
        std::vector<std::string> rows;
        for (int r = 0; r < w->TableRowCount(IDC_CHECK_LIST); ++r) {
            std::string row;
            for (int c = 0; c < w->TableColumnCount(IDC_CHECK_LIST); ++c)
                row += (c ? "\t" : "") + w->TableCell(IDC_CHECK_LIST, r, c);
            rows.push_back(row);
        }
        const bool inverter = circuit == "inverter";
        // an Uno has no A6 and A7: they read 0; a Nano's follow the inverted 0 of D8 and D9
        const uint8_t high = GetParam() == "nano" ? 0xC0 : 0x00;
        std::vector<std::string> expected;
        for (size_t k = 0; k < kRecorded.size(); ++k) {
            const uint8_t measured = inverter ? uint8_t((~kRecorded[k].a1 & 0x3F) | high) : kRecorded[k].a1;
            expected.push_back(
                CheckRowText(CheckRow{k + 1, kRecorded[k].a1, kRecorded[k].a3, kRecorded[k].e1, measured}));
        }
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(w->GetText(IDC_CHECK_SUMMARY),
                  inverter ? "0 von 4 Zeilen stimmen überein" : "4 von 4 Zeilen stimmen überein");
        dlg.reset();
    }
}
}  // namespace

namespace {
// The USB cable pulled during a run: the measurement fails, the program is
// reset as after a failed gameport measurement (pattern and protocol
// stopped, the file whole up to the last line) and the box says why.
TEST_P(FirmataWindow, TheBoardPulledDuringARunStopsPatternAndProtocolWithTheReason) {
    const std::string hex = FirmwareHex(GetParam());
    if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
    SimulatedBoard board({"--hex", hex, "--circuit", "loopback"});
    ASSERT_FALSE(board.Path().empty());
    FirmataCircuit arduino(host, WiringOf(board));
    auto& d = StartOn(arduino);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_AUTOMATIC);
    LoadPatternFile("vier.txt", kFourRows);
    const std::string path = CreateProtocol("Abgezogen");
    d.Click(IDC_PROTOCOL_WITH_PATTERN);
    d.Click(IDC_PROTOCOL_OWN_CYCLE);
    const size_t boxes = BoxCount();
    d.Click(IDC_PROTOCOL_RUN);
    host.AdvanceMs(750);  // two rows recorded
    const std::string before = ReadFileBytes(path);
    ASSERT_EQ(before,
              Header() + Line(kRows[0].a1, kRows[0].a3, kRows[0].a1) + Line(kRows[1].a1, kRows[1].a3, kRows[1].a1));
    board.Kill();
    host.AdvanceMs(500);
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_NE(LastBox().text.find("Die Verbindung zur Platine an " + board.Path() + " ist abgebrochen"),
              std::string::npos)
        << LastBox().text;
    for (int id : {ID_TIMER_PATTERN_STEP, ID_TIMER_PROTOCOL_CYCLE}) EXPECT_FALSE(host.TimerArmed(d, id)) << id;
    EXPECT_EQ(d.GetText(IDC_PROTOCOL_STATUS), " NICHT ERSTELLT");
    EXPECT_EQ(ReadFileBytes(path), before);
    host.AdvanceMs(1000);
    EXPECT_EQ(BoxCount(), boxes + 1) << "said once";
}
}  // namespace

namespace {
// Every end leaves the board's pins at 0: the program closed after "Ports
// simulieren" was switched on, or after "Reset", which closes the outputs
// and leaves the hardware as it is (as on the PC's ports).
TEST_P(FirmataWindow, NoEndOfTheProgramLeavesTheBoardsOutputsSet) {
    const std::string hex = FirmwareHex(GetParam());
    if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "Reset" : "Ports simulieren");
        const std::string record = folder + (reset ? "reset.rec" : "simulated.rec");
        SimulatedBoard board({"--hex", hex, "--circuit", "loopback"}, record);
        ASSERT_FALSE(board.Path().empty());
        FirmataCircuit arduino(host, WiringOf(board));
        auto& d = StartOn(arduino);
        d.SelectItem(IDC_LPT_ADDRESS, 1);
        d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
        ASSERT_TRUE(arduino.Connected());
        const size_t booted = board.Changes().size();
        d.Click(IDC_MODE_MANUAL);
        ToggleA1(0);
        ToggleA1(7);
        std::string seen;
        ASSERT_TRUE(board.OutputsCome(0x081, booted, seen)) << seen;
        if (reset) {
            d.ChooseMenu(ID_SETTINGS_RESET);
            EXPECT_TRUE(board.OutputsCome(0x081, booted, seen)) << "after Reset:" << seen;
        } else {
            d.Click(IDC_SIMULATE);
        }
        d.Close();
        EXPECT_TRUE(d.IsEnded());
        EXPECT_TRUE(board.OutputsCome(0x000, booted, seen)) << "at the end:" << seen;
        dlg.reset();
    }
}
}  // namespace

namespace {
// "Verbindung testen" on the board the main window is connected to: the
// board is this program's, not another's.
TEST_P(FirmataWindow, TestingTheBoardTheMainWindowHoldsSaysThatThisProgramHoldsIt) {
    const std::string hex = FirmwareHex(GetParam());
    if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
    SimulatedBoard board({"--hex", hex, "--circuit", "loopback"});
    ASSERT_FALSE(board.Path().empty());
    FirmataCircuit arduino(host, WiringOf(board));
    auto& d = StartOn(arduino);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    ASSERT_TRUE(arduino.Connected());
    const size_t boxes = BoxCount();
    host.ScriptModal(IDD_CONNECTION, [&](Dialog& w) {
        w.Click(IDC_CONN_ARDUINO);
        w.TypeText(IDC_CONN_DEVICE, board.Path());
        w.Click(IDC_CONN_TEST);
        w.Click(IDCANCEL);
    });
    d.ChooseMenu(ID_SETTINGS_CONNECTION);
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().caption, "Verbindung testen");
    EXPECT_NE(LastBox().text.find("Gerät belegt (EBUSY).\nDieses Programm hält es selbst offen: das Hauptfenster ist "
                                  "mit der Platine verbunden."),
              std::string::npos)
        << LastBox().text;
    EXPECT_EQ(LastBox().text.find("anderes Programm"), std::string::npos) << LastBox().text;
    EXPECT_TRUE(arduino.Connected()) << "the main window's connection stays";
}
}  // namespace

namespace {
// An Uno lacks the A6 and A7 the wiring reads: the main window says so once,
// when the inputs open, and not again when they are chosen after a reset.
TEST_P(FirmataWindow, TheInputsOpeningSayOnceWhatTheBoardLacks) {
    const std::string hex = FirmwareHex(GetParam());
    if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
    SimulatedBoard board({"--hex", hex, "--circuit", "loopback"});
    ASSERT_FALSE(board.Path().empty());
    FirmataCircuit arduino(host, WiringOf(board));
    auto& d = StartOn(arduino);
    const size_t boxes = BoxCount();
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    EXPECT_EQ(BoxCount(), boxes) << "not for the outputs";
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    ASSERT_TRUE(arduino.Connected());
    const bool uno = GetParam() == "uno";
    ASSERT_EQ(BoxCount(), boxes + (uno ? 1 : 0));
    if (uno) {
        EXPECT_EQ(LastBox().caption, "Hinweis");
        EXPECT_EQ(LastBox().icon, MsgIcon::Information);
        EXPECT_EQ(LastBox().text, "Die Platine an " + board.Path() +
                                      " hat keine Pins A6 und A7 (wie ein Uno): E1.6 (A6), E1.7 (A7) lesen immer 0.");
    }
    d.ChooseMenu(ID_SETTINGS_RESET);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    EXPECT_EQ(BoxCount(), boxes + (uno ? 1 : 0)) << "said once";
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Boards, FirmataWindow, ::testing::Values("uno", "nano"),
                         [](const auto& info) { return info.param; });

namespace {
class FirmataSettings : public FirmataWindow {};
}  // namespace

// The settings' "Gameport kalibrieren" on a board: its inputs are no gameport,
// and the PC ports' address left from before is claimed by nobody now, so
// nothing of it is read; a box says that only the PC ports' gameport is
// calibrated.
TEST_P(FirmataSettings, CalibratingOnABoardReadsNoGameport) {
    const std::string hex = FirmwareHex(GetParam());
    if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
    SimulatedBoard board({"--hex", hex, "--circuit", "loopback"});
    ASSERT_FALSE(board.Path().empty());
    host.bus.gameport.address = 513;
    WriteSettings(SettingsRecord::Defaults());
    auto& d = Start();
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);  // the PC's gameport first
    probe::ReleasePcPorts(d);               // as choosing another connection lets go of it
    FirmataCircuit arduino(host, WiringOf(board));
    probe::UseCircuit(d, arduino);
    ASSERT_TRUE(arduino.Open(CircuitSide::Inputs).Ok());
    host.bus.ClearLog();
    const size_t boxes = BoxCount();
    host.ScriptModal(IDD_SETTINGS, [](Dialog& s) {
        s.Click(IDC_SET_CALIBRATE);
        s.Click(IDCANCEL);
    });
    d.ChooseMenu(ID_SETTINGS_EDIT);
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(LastBox().text, "Kalibriert wird nur der Gameport der PC-Ports.\n\nDer Anschluss ist gerade ein anderer "
                              "(Fenster \"Anschluss\").");
    EXPECT_TRUE(host.bus.log.empty());
    EXPECT_EQ(host.bus.unclaimedAccesses, 0u);
    dlg.reset();
    arduino.Release();
}

INSTANTIATE_TEST_SUITE_P(Boards, FirmataSettings, ::testing::Values("uno"),
                         [](const auto& info) { return info.param; });
