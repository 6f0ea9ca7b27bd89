// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Anschluss" and the main window on the connection it chose.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CConnectionDialog.h"
#include "settings/ConnectionFile.h"
#include "tests/Fixture.h"

namespace {

namespace fs = std::filesystem;
using Column = CConnectionDialog::Column;

class ConnectionDialogTest : public MainDialogTest {
protected:
    std::string ConnectionPath() const { return folder + "Connection.txt"; }
    // "Einstellungen" > "Anschluss..." with the user's actions in the window.
    void Choose(std::function<void(Dialog&)> script) {
        host.ScriptModal(IDD_CONNECTION, std::move(script));
        dlg->ChooseMenu(ID_SETTINGS_CONNECTION);
    }
    // Two boards on USB in a tree shaped as sysfs.
    void PlugInBoards() {
        host.sysfsRoot = folder + "sys";
        for (auto [usb, product, tty] :
             {std::tuple{"1-2", "Arduino Uno", "ttyACM0"}, std::tuple{"1-3", "USB2.0-Serial", "ttyUSB0"}}) {
            const fs::path device = fs::path(host.sysfsRoot) / "devices/usb1" / usb;
            const fs::path at = device / (std::string(usb) + ":1.0") / "tty" / tty;
            fs::create_directories(at);
            WriteFileBytes((device / "idVendor").string(), "2341\n");
            WriteFileBytes((device / "product").string(), std::string(product) + "\n");
            fs::create_directory_symlink("../..", at / "device");
            fs::create_directories(fs::path(host.sysfsRoot) / "class/tty");
            fs::create_directory_symlink(at, fs::path(host.sysfsRoot) / "class/tty" / tty);
        }
    }
    std::vector<std::string> Items(int combo) const {
        std::vector<std::string> items;
        for (int i = 0; i < dlg->ComboCount(combo); ++i) items.push_back(dlg->ComboItem(combo, i));
        return items;
    }
    std::vector<std::string> Cells(const Dialog& w, int column) const {
        std::vector<std::string> cells;
        for (int row = 0; row < w.TableRowCount(IDC_CONN_MAPPING); ++row)
            cells.push_back(w.TableCell(IDC_CONN_MAPPING, row, column));
        return cells;
    }
    // A GPIO chip named by the user, with "Ports simulieren" on: the
    // loop-back, nothing of the chip is touched.
    void ChooseSimulatedChip() {
        Choose([](Dialog& w) {
            w.Click(IDC_CONN_GPIO);
            w.TypeText(IDC_CONN_CHIP, "pinctrl-rp1");
            w.Click(IDOK);
        });
    }
};

const std::vector<std::string> kLptItems = {"632", "888", "908", "956"};
const std::vector<std::string> kGameportItems = {"513", "544"};

TEST_F(ConnectionDialogTest, ThePcPortsAreTheDefaultAndCancelWritesNothing) {
    Start();
    bool seen = false;
    Choose([&](Dialog& w) {
        seen = true;
        EXPECT_EQ(w.GetCheck(IDC_CONN_PC_PORTS), 1);
        EXPECT_EQ(w.GetCheck(IDC_CONN_ARDUINO), 0);
        for (int id :
             {IDC_CONN_DEVICE, IDC_CONN_CHIP, IDC_CONN_REFRESH, IDC_CONN_MAPPING, IDC_CONN_DEFAULTS, IDC_CONN_TEST})
            EXPECT_FALSE(w.IsEnabled(id)) << id;
        EXPECT_EQ(Cells(w, Column::kColumnBit).front(), "A1.0");
        EXPECT_EQ(Cells(w, Column::kColumnBit).back(), "E1.7");
        EXPECT_EQ(Cells(w, Column::kColumnArduinoPin),
                  (std::vector<std::string>{"D2",  "D3",  "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11",
                                            "D12", "D13", "A0", "A1", "A2", "A3", "A4", "A5", "A6",  "A7"}));
        EXPECT_EQ(Cells(w, Column::kColumnGpioLine).front(), "GPIO4");
        EXPECT_FALSE(w.EditCell(IDC_CONN_MAPPING, 0, Column::kColumnArduinoPin, "D5"));
        w.Click(IDC_CONN_ARDUINO);
        EXPECT_TRUE(w.IsEnabled(IDC_CONN_DEVICE));
        EXPECT_FALSE(w.IsEnabled(IDC_CONN_CHIP));
        EXPECT_FALSE(w.EditCell(IDC_CONN_MAPPING, 0, Column::kColumnGpioLine, "GPIO5"));
        w.Click(IDCANCEL);
    });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(fs::exists(ConnectionPath()));
    EXPECT_EQ(Items(IDC_LPT_ADDRESS), kLptItems);
}

// The boards found by their USB names; the pins typed by name or number,
// a pin that is none refused in the cell; saving writes the file.
TEST_F(ConnectionDialogTest, AnArduinoIsChosenFromTheBoardsFoundAndItsPinsTyped) {
    PlugInBoards();
    Start();
    const size_t before = BoxCount();
    Choose([&](Dialog& w) {
        w.Click(IDC_CONN_ARDUINO);
        ASSERT_EQ(w.ComboCount(IDC_CONN_DEVICE), 2);
        EXPECT_EQ(w.ComboItem(IDC_CONN_DEVICE, 0), "Arduino Uno (ttyACM0)");
        EXPECT_EQ(w.ComboItem(IDC_CONN_DEVICE, 1), "USB2.0-Serial (ttyUSB0)");
        EXPECT_EQ(w.ComboSelection(IDC_CONN_DEVICE), 0);
        w.SelectItem(IDC_CONN_DEVICE, 1);
        EXPECT_TRUE(w.EditCell(IDC_CONN_MAPPING, 12, Column::kColumnArduinoPin, " a7 "));
        EXPECT_TRUE(w.EditCell(IDC_CONN_MAPPING, 19, Column::kColumnArduinoPin, "14"));
        EXPECT_TRUE(w.EditCell(IDC_CONN_MAPPING, 0, Column::kColumnArduinoPin, "30"));
        EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 12, Column::kColumnArduinoPin), "A7");
        EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 19, Column::kColumnArduinoPin), "A0");
        EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 0, Column::kColumnArduinoPin), "D30");
        // a Mega's pins: D14 is its Serial3, A8-A15 its second row of analog inputs
        EXPECT_TRUE(w.EditCell(IDC_CONN_MAPPING, 13, Column::kColumnArduinoPin, "A15"));
        EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 13, Column::kColumnArduinoPin), "A15");
        EXPECT_TRUE(w.EditCell(IDC_CONN_MAPPING, 14, Column::kColumnArduinoPin, "d14"));
        EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 14, Column::kColumnArduinoPin), "D14");
        for (const char* refused : {"D128", "A16", "128", "x", ""}) {
            EXPECT_TRUE(w.EditCell(IDC_CONN_MAPPING, 1, Column::kColumnArduinoPin, refused));
            EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 1, Column::kColumnArduinoPin), "D3") << refused;
        }
        w.Click(IDOK);
    });
    // one box for each refused pin, in front of the window
    ASSERT_GE(BoxCount(), before + 5);
    for (size_t k = before; k < before + 5; ++k) EXPECT_TRUE(host.boxes[k].text.starts_with("Ungültiger Pin"));
    EXPECT_EQ(host.boxes[before].text,
              "Ungültiger Pin \"D128\" für A1.1.\n\nErlaubt sind D0 bis D127, A0 bis A15 oder eine "
              "Pinnummer von 0 bis 127 (14 bis 21 sind A0 bis A7).");
    EXPECT_EQ(host.boxes[before].ownerTemplate, IDD_CONNECTION);
    const ConnectionLoad load = LoadConnectionFile(host);
    ASSERT_EQ(load.Result, ConnectionLoad::State::Loaded);
    EXPECT_EQ(load.Setting.Kind, ConnectionKind::Arduino);
    EXPECT_EQ(load.Setting.Arduino.Device, "/dev/ttyUSB0");
    EXPECT_EQ(load.Setting.Arduino.Pins[0], 30);
    EXPECT_EQ(load.Setting.Arduino.Pins[12], AnalogPin(7));
    EXPECT_EQ(load.Setting.Arduino.Pins[13], AnalogPin(15));
    EXPECT_EQ(load.Setting.Arduino.Pins[14], 14);
    EXPECT_EQ(load.Setting.Arduino.Pins[19], AnalogPin(0));
    // the two choices name the pins, in runs
    EXPECT_EQ(Items(IDC_LPT_ADDRESS), std::vector<std::string>{"D30, D3-D13"});
    EXPECT_EQ(Items(IDC_GAMEPORT_ADDRESS), std::vector<std::string>{"A7, A15, D14, A3-A6, A0"});
}

// The default wiring as the two choices show it; a board that is not there
// falls back to simulation with its reason, and its test says the same.
TEST_F(ConnectionDialogTest, ABoardThatIsNotThereIsSaidByTheTestAndByTheChoice) {
    auto& d = Start();
    const size_t before = BoxCount();
    Choose([](Dialog& w) {
        w.Click(IDC_CONN_ARDUINO);
        w.TypeText(IDC_CONN_DEVICE, "/dev/ttyACM97");
        w.Click(IDC_CONN_TEST);
        w.Click(IDOK);
    });
    ASSERT_GT(BoxCount(), before);
    EXPECT_EQ(host.boxes[before].caption, "Verbindung testen");
    EXPECT_EQ(host.boxes[before].icon, MsgIcon::Error);
    EXPECT_NE(host.boxes[before].text.find("/dev/ttyACM97"), std::string::npos) << host.boxes[before].text;
    EXPECT_EQ(Items(IDC_LPT_ADDRESS), std::vector<std::string>{"D2-D13"});
    EXPECT_EQ(Items(IDC_GAMEPORT_ADDRESS), std::vector<std::string>{"A0-A7"});
    const size_t chosen = BoxCount();
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    ASSERT_EQ(BoxCount(), chosen + 1);
    EXPECT_NE(LastBox().text.find("/dev/ttyACM97"), std::string::npos) << LastBox().text;
    EXPECT_TRUE(LastBox().text.ends_with("\n\nDie Ports werden jetzt simuliert."));
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    EXPECT_TRUE(d.IsEnabled(IDC_PROTOCOL_CREATE));
}

TEST_F(ConnectionDialogTest, WhatCannotBeSavedKeepsTheWindowOpen) {
    Start();
    const size_t before = BoxCount();
    bool stayed = false, stayedAgain = false;
    Choose([&](Dialog& w) {
        w.Click(IDC_CONN_ARDUINO);
        w.Click(IDOK);  // no board found, none typed
        stayed = !w.IsEnded();
        w.TypeText(IDC_CONN_DEVICE, "/dev/ttyACM3");
        w.EditCell(IDC_CONN_MAPPING, 0, Column::kColumnArduinoPin, "D13");  // A3.3 has it too
        w.Click(IDOK);
        stayedAgain = !w.IsEnded();
        w.Click(IDCANCEL);
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(stayedAgain);
    ASSERT_EQ(BoxCount(), before + 2);
    EXPECT_EQ(host.boxes[before].text,
              "Kein Gerät für den Arduino gewählt: bitte eines aus der Liste wählen oder seinen Pfad eingeben.");
    EXPECT_EQ(host.boxes[before + 1].text,
              "Der Anschluss wurde nicht gespeichert:\nPin 13 ist A1.0 und A3.3 zugeordnet.");
    EXPECT_FALSE(fs::exists(ConnectionPath()));
}

TEST_F(ConnectionDialogTest, AFileThatCannotBeWrittenIsSaidAndTheWindowStays) {
    fs::create_directory(ConnectionPath());
    Start();
    const size_t before = BoxCount();
    bool stayed = false;
    Choose([&](Dialog& w) {
        w.Click(IDC_CONN_GPIO);
        w.Click(IDOK);
        stayed = !w.IsEnded();
        w.Click(IDCANCEL);
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(BoxCount(), before + 1);
    EXPECT_EQ(LastBox().text, "Fehler beim Speichern des Anschlusses:\n" + ConnectionPath());
    EXPECT_TRUE(fs::is_directory(ConnectionPath()));
}

TEST_F(ConnectionDialogTest, TheDefaultsButtonResetsOnlyTheChosenKindsColumn) {
    Start();
    Choose([&](Dialog& w) {
        w.Click(IDC_CONN_GPIO);
        w.EditCell(IDC_CONN_MAPPING, 3, Column::kColumnGpioLine, "7");
        w.Click(IDC_CONN_ARDUINO);
        w.EditCell(IDC_CONN_MAPPING, 3, Column::kColumnArduinoPin, "D40");  // refused: D has 0-13
        w.EditCell(IDC_CONN_MAPPING, 3, Column::kColumnArduinoPin, "40");
        w.Click(IDC_CONN_DEFAULTS);
        EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 3, Column::kColumnArduinoPin), "D5");
        EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 3, Column::kColumnGpioLine), "7");
        w.Click(IDC_CONN_GPIO);
        w.EditCell(IDC_CONN_MAPPING, 4, Column::kColumnGpioLine, "");  // refused: a line is needed
        EXPECT_EQ(w.TableCell(IDC_CONN_MAPPING, 4, Column::kColumnGpioLine), "GPIO22");
        w.Click(IDCANCEL);
    });
}

// Without the chip the test says why, as opening it in the main window would.
TEST_F(ConnectionDialogTest, TheTestOfAChipThatIsNotThereSaysWhy) {
    Start();
    const size_t before = BoxCount();
    Choose([&](Dialog& w) {
        w.Click(IDC_CONN_GPIO);
        EXPECT_EQ(w.ComboItem(IDC_CONN_CHIP, 0), "automatisch (nach Leitungsnamen)");
        w.TypeText(IDC_CONN_CHIP, "gpiochip99");
        w.Click(IDC_CONN_TEST);
        w.Click(IDCANCEL);
    });
    ASSERT_EQ(BoxCount(), before + 1);
    EXPECT_EQ(LastBox().caption, "Verbindung testen");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);
    EXPECT_NE(LastBox().text.find("gpiochip99"), std::string::npos) << LastBox().text;
}

// The two choices offer the chip instead of addresses and open the panels as
// the addresses do; "Ports simulieren" is the loop-back there too.
TEST_F(ConnectionDialogTest, AChipsSidesOpenThePanelsAndSimulationLoopsBack) {
    auto& d = Start();
    ChooseSimulatedChip();
    EXPECT_EQ(Items(IDC_LPT_ADDRESS), std::vector<std::string>{"pinctrl-rp1"});
    EXPECT_EQ(Items(IDC_GAMEPORT_ADDRESS), std::vector<std::string>{"pinctrl-rp1"});
    d.Click(IDC_SIMULATE);
    const size_t before = BoxCount();
    d.SelectItem(IDC_LPT_ADDRESS, 0);
    d.SelectItem(IDC_GAMEPORT_ADDRESS, 0);
    EXPECT_EQ(BoxCount(), before);
    for (int id : {IDC_MODE_OFF, IDC_MODE_AUTOMATIC, IDC_MODE_MANUAL, IDC_A1_BIT0, IDC_A3_BIT0, kE1Buttons[0],
                   IDC_INVERT_ALL_OUTPUTS, IDC_INVERT_ALL_INPUTS, IDC_PROTOCOL_CREATE})
        EXPECT_TRUE(d.IsEnabled(id)) << id;
    EXPECT_FALSE(d.IsEnabled(IDC_LPT_ADDRESS));
    EXPECT_FALSE(d.IsEnabled(IDC_GAMEPORT_ADDRESS));
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0 + 2);
    EXPECT_EQ(d.GetIcon(kE1Buttons[2]), IDI_ROUND_RED_ON);
    EXPECT_EQ(d.GetIcon(kE1Buttons[1]), IDI_ROUND_RED_OFF);
    EXPECT_TRUE(host.bus.Writes().empty());  // no PC port either
}

// A chip that cannot be opened falls back to simulation with its reason, as
// a port without the right does.
TEST_F(ConnectionDialogTest, AChipThatCannotBeOpenedFallsBackToSimulation) {
    auto& d = Start();
    ChooseSimulatedChip();
    const size_t before = BoxCount();
    d.SelectItem(IDC_LPT_ADDRESS, 0);
    ASSERT_EQ(BoxCount(), before + 1);
    EXPECT_EQ(LastBox().caption, "Fehler");
    EXPECT_TRUE(LastBox().text.ends_with("\n\nDie Ports werden jetzt simuliert.")) << LastBox().text;
    EXPECT_EQ(d.GetCheck(IDC_SIMULATE), 1);
    EXPECT_TRUE(d.IsEnabled(IDC_MODE_MANUAL));
    EXPECT_TRUE(host.bus.Writes().empty());
}

// Back on the PC ports the choices hold the addresses of the settings again.
TEST_F(ConnectionDialogTest, BackToThePcPortsTheAddressesReturn) {
    auto& d = Start();
    ChooseSimulatedChip();
    Choose([](Dialog& w) {
        EXPECT_EQ(w.GetCheck(IDC_CONN_GPIO), 1);
        EXPECT_EQ(w.GetText(IDC_CONN_CHIP), "pinctrl-rp1");
        w.Click(IDC_CONN_PC_PORTS);
        w.Click(IDOK);
    });
    EXPECT_EQ(Items(IDC_LPT_ADDRESS), kLptItems);
    EXPECT_EQ(Items(IDC_GAMEPORT_ADDRESS), kGameportItems);
    d.SelectItem(IDC_LPT_ADDRESS, 1);
    d.Click(IDC_MODE_MANUAL);
    d.Click(IDC_A1_BIT0);
    EXPECT_EQ(PortBytes(888), (std::vector<int>{0x01}));
}

// A new connection starts the program over: not while the viewer holds a protocol.
TEST_F(ConnectionDialogTest, NotWhileTheViewerShowsAProtocol) {
    auto& d = Start();
    WriteFileBytes(folder + "v.prt", "Register A1/3\tRegister E1\r\n10000000 0000\t10000000\r\n");
    host.fileAnswers.push_back(folder + "v.prt");
    d.Click(IDC_VIEWER_LOAD);
    ASSERT_EQ(d.GetText(IDC_VIEWER_LOAD), "Protokoll schließen");
    d.ChooseMenu(ID_SETTINGS_CONNECTION);
    EXPECT_TRUE(host.modalRuns.empty());
    EXPECT_EQ(LastBox().text,
              "Die Protokollanzeige zeigt gerade ein Protokoll.\n\nBitte zuerst \"Protokoll schließen\" wählen.");
    d.Click(IDC_VIEWER_LOAD);  // closes
    Choose([](Dialog& w) { w.Click(IDCANCEL); });
    EXPECT_EQ(host.modalRuns, std::vector<int>{IDD_CONNECTION});
}

// The file is read at start: its connection is used, a bad one says why and
// leaves the PC ports.
TEST_F(ConnectionDialogTest, TheFileDecidesAtStartAndABadOneIsSaid) {
    ConnectionSetting chip;
    chip.Kind = ConnectionKind::GpioChip;
    ASSERT_TRUE(SaveConnectionFile(host, chip).Ok());
    Start();
    EXPECT_EQ(Items(IDC_LPT_ADDRESS), std::vector<std::string>{"GPIO-Chip"});
    dlg.reset();

    WriteFileBytes(ConnectionPath(), "kind=arduino\nkind=arduino\n");
    Start();
    EXPECT_EQ(Items(IDC_LPT_ADDRESS), kLptItems);
    EXPECT_EQ(LastBox().caption, "Anschluss");
    EXPECT_EQ(LastBox().text, "Die Datei mit dem Anschluss ist fehlerhaft:\n" + ConnectionPath() +
                                  "\n\nZeile 2: Der Schlüssel \"kind\" ist doppelt angegeben.\n\nEs werden die "
                                  "PC-Ports verwendet.");
    EXPECT_EQ(LastBox().icon, MsgIcon::Warning);
}

}  // namespace
