// SPDX-License-Identifier: GPL-3.0-or-later
// Connection.txt: the connection chosen, kept beside Settings.dat.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "settings/ConnectionFile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsRecord.h"
#include "tests/Fixture.h"

namespace {

namespace fs = std::filesystem;

// The file of the default setting, byte for byte: the format users may write by hand.
const std::string kDefaultFile = "# Quendrix: der Anschluss der Schaltung (Fenster \"Anschluss\")\n"
                                 "kind=pc-ports\n"
                                 "arduino.device=\n"
                                 "arduino.A1.0=2\narduino.A1.1=3\narduino.A1.2=4\narduino.A1.3=5\n"
                                 "arduino.A1.4=6\narduino.A1.5=7\narduino.A1.6=8\narduino.A1.7=9\n"
                                 "arduino.A3.0=10\narduino.A3.1=11\narduino.A3.2=12\narduino.A3.3=13\n"
                                 "arduino.E1.0=14\narduino.E1.1=15\narduino.E1.2=16\narduino.E1.3=17\n"
                                 "arduino.E1.4=18\narduino.E1.5=19\narduino.E1.6=20\narduino.E1.7=21\n"
                                 "gpio.chip=\n"
                                 "gpio.A1.0=GPIO4\ngpio.A1.1=GPIO17\ngpio.A1.2=GPIO18\ngpio.A1.3=GPIO27\n"
                                 "gpio.A1.4=GPIO22\ngpio.A1.5=GPIO23\ngpio.A1.6=GPIO24\ngpio.A1.7=GPIO25\n"
                                 "gpio.A3.0=GPIO5\ngpio.A3.1=GPIO6\ngpio.A3.2=GPIO12\ngpio.A3.3=GPIO13\n"
                                 "gpio.E1.0=GPIO19\ngpio.E1.1=GPIO16\ngpio.E1.2=GPIO26\ngpio.E1.3=GPIO20\n"
                                 "gpio.E1.4=GPIO21\ngpio.E1.5=GPIO7\ngpio.E1.6=ID_SDA\ngpio.E1.7=ID_SCL\n";

bool SameSetting(const ConnectionSetting& a, const ConnectionSetting& b) {
    return a.Kind == b.Kind && a.Arduino.Device == b.Arduino.Device && a.Arduino.Pins == b.Arduino.Pins &&
           a.Gpio.Chip == b.Gpio.Chip && a.Gpio.Lines == b.Gpio.Lines;
}

ConnectionSetting SomeArduino() {
    ConnectionSetting s;
    s.Kind = ConnectionKind::Arduino;
    s.Arduino.Device = "/dev/serial/by-id/usb-Arduino_Uno_ÄÖÜ-if00";
    for (int i = 0; i < kCircuitLines; ++i) s.Arduino.Pins[size_t(i)] = 40 - i;
    s.Gpio.Chip = "pinctrl-rp1";
    for (int i = 0; i < kCircuitLines; ++i) s.Gpio.Lines[size_t(i)] = i % 2 ? "GPIO" + std::to_string(i) : "";
    return s;
}

class ConnectionFileTest : public ::testing::Test {
protected:
    ConnectionFileTest() : folder(MakeTempFolder()), host(folder) {}
    ~ConnectionFileTest() override { fs::remove_all(folder); }
    std::string Path() const { return folder + "Connection.txt"; }
    std::string SettingsPath() const { return folder + "Settings.dat"; }

    std::string folder;
    TestHost host;
};

TEST_F(ConnectionFileTest, WithoutAFileThePcPortsAreUsedWithoutAWord) {
    const ConnectionLoad load = LoadConnectionFile(host);
    EXPECT_EQ(load.Result, ConnectionLoad::State::Missing);
    EXPECT_EQ(load.Setting.Kind, ConnectionKind::PcPorts);
    EXPECT_EQ(load.Note, "");
}

TEST_F(ConnectionFileTest, TheDefaultSettingIsWrittenAsDocumented) {
    ASSERT_TRUE(SaveConnectionFile(host, ConnectionSetting{}).Ok());
    EXPECT_EQ(ReadFileBytes(Path()), kDefaultFile);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ConnectionFileTest, ASavedSettingComesBackWholeAndSettingsDatKeepsItsBytes) {
    ASSERT_TRUE(SaveSettings(host, SettingsRecord::Defaults()).Ok());
    const std::string settingsBytes = ReadFileBytes(SettingsPath());
    const ConnectionSetting saved = SomeArduino();
    ASSERT_TRUE(SaveConnectionFile(host, saved).Ok());
    const ConnectionLoad load = LoadConnectionFile(host);
    EXPECT_EQ(load.Result, ConnectionLoad::State::Loaded);
    EXPECT_TRUE(SameSetting(load.Setting, saved));
    EXPECT_EQ(ReadFileBytes(SettingsPath()), settingsBytes);
    // nothing else left beside them (no temporary file)
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 2);
}

TEST_F(ConnectionFileTest, AnInstalledProgramMakesItsSettingsFolderFirst) {
    host.settingsFolder = folder + "config/quendrix/";
    ASSERT_TRUE(SaveConnectionFile(host, SomeArduino()).Ok());
    EXPECT_TRUE(fs::is_regular_file(folder + "config/quendrix/Connection.txt"));
    EXPECT_FALSE(fs::exists(SettingsPath()));
}

// A hand-written file: comments, empty lines, Windows line ends, keys left
// out (their defaults stay), no line end at the end.
TEST_F(ConnectionFileTest, AShortHandWrittenFileIsTaken) {
    const ConnectionParse p = ParseConnectionFile("# mein Uno\r\n\r\nkind=arduino\r\narduino.device=/dev/ttyACM1\r\n"
                                                  "arduino.E1.7=0\n\ngpio.A1.0=GPIO4");
    ASSERT_TRUE(p.Ok) << p.Problem;
    EXPECT_EQ(p.Setting.Kind, ConnectionKind::Arduino);
    EXPECT_EQ(p.Setting.Arduino.Device, "/dev/ttyACM1");
    ArduinoWiring expected;
    expected.Pins[19] = 0;
    EXPECT_EQ(p.Setting.Arduino.Pins, expected.Pins);
    EXPECT_EQ(p.Setting.Gpio.Lines[0], "GPIO4");
    EXPECT_EQ(p.Setting.Gpio.Chip, "");
}

// The pins of a file: a number as before (14-21 the analog inputs A0-A7, as
// they were on the Uno and Nano), or by name, "D14" being the digital pin 14
// (a Mega's Serial3) and "A8" an analog input only a Mega has. What it writes
// keeps the bytes earlier files have for every pin they could name.
TEST_F(ConnectionFileTest, PinsAreTakenByNumberOrNameAndWrittenAsEarlierFilesHaveThem) {
    struct Pin {
        const char* value;
        int pin;
        const char* written;
    };
    const Pin cases[] = {
        {"2", 2, "2"},
        {"D2", 2, "2"},
        {"d13", 13, "13"},
        {"14", AnalogPin(0), "14"},
        {"A0", AnalogPin(0), "14"},
        {"a7", AnalogPin(7), "21"},
        {"21", AnalogPin(7), "21"},
        {"D14", 14, "D14"},
        {"D21", 21, "D21"},
        {"A8", AnalogPin(8), "A8"},
        {"A15", AnalogPin(15), "A15"},
        {"22", 22, "22"},
        {"54", 54, "54"},
        {"D127", 127, "127"},
    };
    // the other lines on pins out of the way
    std::string others = "kind=arduino\n";
    for (int line = 1; line < kCircuitLines; ++line)
        others += "arduino." + CircuitLineName(line) + "=" + std::to_string(100 + line) + "\n";
    for (const Pin& c : cases) {
        SCOPED_TRACE(c.value);
        const ConnectionParse p = ParseConnectionFile(others + "arduino.A1.0=" + c.value + "\n");
        ASSERT_TRUE(p.Ok) << p.Problem;
        EXPECT_EQ(p.Setting.Arduino.Pins[0], c.pin);
        const std::string text = FormatConnectionFile(p.Setting);
        EXPECT_NE(text.find(std::string("\narduino.A1.0=") + c.written + "\n"), std::string::npos) << text;
        const ConnectionParse again = ParseConnectionFile(text);
        ASSERT_TRUE(again.Ok) << again.Problem;
        EXPECT_EQ(again.Setting.Arduino.Pins[0], c.pin);
    }
}

// An editor that starts the file with a UTF-8 byte order mark: the mark is no
// part of the first key.
TEST_F(ConnectionFileTest, AFileWithAByteOrderMarkIsTaken) {
    WriteFileBytes(Path(), "\xEF\xBB\xBFkind=gpio-chip\r\ngpio.chip=pinctrl-bcm2711\r\n");
    const ConnectionLoad load = LoadConnectionFile(host);
    EXPECT_EQ(load.Result, ConnectionLoad::State::Loaded) << load.Note;
    EXPECT_EQ(load.Setting.Kind, ConnectionKind::GpioChip);
    EXPECT_EQ(load.Setting.Gpio.Chip, "pinctrl-bcm2711");
    // a comment as the first line after the mark
    EXPECT_TRUE(ParseConnectionFile("\xEF\xBB\xBF# Anschluss\nkind=arduino\n").Ok);
}

TEST(ConnectionFileFormat, EveryBadFileIsRefusedWithItsLine) {
    struct Case {
        std::string bytes;
        std::string problem;
    };
    const Case cases[] = {
        {"", "Die Angabe \"kind\" fehlt."},
        {"# nur ein Kommentar\narduino.device=/dev/ttyACM0\n", "Die Angabe \"kind\" fehlt."},
        {"kind=usb\n",
         "Zeile 1: Unbekannter Anschluss \"usb\" (erwartet: pc-ports, arduino, gpio-chip oder simulated-circuit)."},
        {"kind=Arduino\n",
         "Zeile 1: Unbekannter Anschluss \"Arduino\" (erwartet: pc-ports, arduino, gpio-chip oder simulated-circuit)."},
        {"kind =arduino\n", "Zeile 1: Unbekannter Schlüssel \"kind \"."},
        {"kind=arduino\n\nkind=pc-ports\n", "Zeile 3: Der Schlüssel \"kind\" ist doppelt angegeben."},
        {"kind=arduino\nArduino Uno\n", "Zeile 2: \"Schlüssel=Wert\" erwartet, gelesen \"Arduino Uno\"."},
        {"kind=arduino\narduino.A1.8=2\n", "Zeile 2: Unbekannter Schlüssel \"arduino.A1.8\"."},
        {"kind=arduino\ngpio.E1=4\n", "Zeile 2: Unbekannter Schlüssel \"gpio.E1\"."},
        {"kind=arduino\narduino.A1.0=x\n",
         "Zeile 2: Ungültiger Pin \"x\" für arduino.A1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."},
        {"kind=arduino\narduino.A1.0=128\n",
         "Zeile 2: Ungültiger Pin \"128\" für arduino.A1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."},
        {"kind=arduino\narduino.A1.0=-1\n",
         "Zeile 2: Ungültiger Pin \"-1\" für arduino.A1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."},
        {"kind=arduino\narduino.A1.0= 2\n",
         "Zeile 2: Ungültiger Pin \" 2\" für arduino.A1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."},
        {"kind=arduino\narduino.A1.0=\n",
         "Zeile 2: Ungültiger Pin \"\" für arduino.A1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."},
        {"kind=arduino\narduino.A1.0=D128\n",
         "Zeile 2: Ungültiger Pin \"D128\" für arduino.A1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."},
        {"kind=arduino\narduino.E1.0=A16\n",
         "Zeile 2: Ungültiger Pin \"A16\" für arduino.E1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."},
        {"kind=arduino\narduino.E1.0=A\n",
         "Zeile 2: Ungültiger Pin \"A\" für arduino.E1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."},
        {"kind=arduino\narduino.E1.0=A1\n", "Pin 15 ist E1.0 und E1.1 zugeordnet."},
        {"kind=arduino\narduino.device=/dev/tty\tACM0\n",
         "Zeile 2: Der Wert von \"arduino.device\" enthält ein Steuerzeichen."},
        {"kind=arduino\narduino.device=/dev/ttyACM0\r\r\n",
         "Zeile 2: Der Wert von \"arduino.device\" enthält ein Steuerzeichen."},
        {"kind=arduino\narduino.A1.0=3\n", "Pin 3 ist A1.0 und A1.1 zugeordnet."},
        {"kind=gpio-chip\ngpio.A3.0=9\ngpio.E1.0=9\n", "Die Leitung \"9\" ist A3.0 und E1.0 zugeordnet."},
        {"kind=arduino\narduino.device=/dev/\xff\n", "Die Datei ist kein UTF-8-Text."},
        {"kind=arduino\narduino.device=/dev/\xc3\n", "Die Datei ist kein UTF-8-Text."},
        {"kind=arduino\narduino.device=/dev/\xc0\xaf\n", "Die Datei ist kein UTF-8-Text."},
        {"kind=arduino\narduino.device=/dev/\xed\xa0\x80\n", "Die Datei ist kein UTF-8-Text."},
        {"kind=arduino\n" + std::string(70000, '#') + "\n", "Die Datei ist zu groß."},
        // only a leading mark is taken; one later is part of its line
        {"kind=arduino\n\xEF\xBB\xBF"
         "arduino.device=/dev/ttyACM0\n",
         "Zeile 2: Unbekannter Schlüssel \"\xEF\xBB\xBF"
         "arduino.device\"."},
        {"\xEF\xBB\xBF", "Die Angabe \"kind\" fehlt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 80));
        const ConnectionParse p = ParseConnectionFile(c.bytes);
        EXPECT_FALSE(p.Ok);
        EXPECT_EQ(p.Problem, c.problem);
        EXPECT_EQ(p.Setting.Kind, ConnectionKind::PcPorts);
    }
}

// A bad value in the keys of a kind that is not chosen refuses nothing: that
// kind's keys fall back to their defaults, the chosen kind's are taken. The
// same value refuses the file once its kind is chosen.
TEST(ConnectionFileFormat, ABadWiringOfAnotherKindDoesNotRefuseTheChosenOne) {
    const struct {
        std::string bytes;
        ConnectionKind kind;
    } cases[] = {
        {"kind=pc-ports\narduino.device=/dev/ttyACM0\narduino.A1.0=99x\ngpio.A1.0=GPIO9\n", ConnectionKind::PcPorts},
        {"arduino.A1.0=3\nkind=gpio-chip\ngpio.A1.0=GPIO9\n", ConnectionKind::GpioChip},
        {"kind=arduino\narduino.A1.0=40\ngpio.A1.0=GPIO9\ngpio.E1.0=GPIO9\n", ConnectionKind::Arduino},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const ConnectionParse p = ParseConnectionFile(c.bytes);
        ASSERT_TRUE(p.Ok) << p.Problem;
        EXPECT_EQ(p.Setting.Kind, c.kind);
        if (c.kind == ConnectionKind::Arduino) {
            EXPECT_EQ(p.Setting.Arduino.Pins[0], 40);
            EXPECT_EQ(p.Setting.Gpio.Lines, GpioWiring{}.Lines);
        } else {
            EXPECT_EQ(p.Setting.Arduino.Pins, ArduinoWiring{}.Pins);
            EXPECT_EQ(p.Setting.Arduino.Device, "") << "the whole kind falls back, not only the bad key";
            EXPECT_EQ(p.Setting.Gpio.Lines[0], "GPIO9");
        }
    }
    const ConnectionParse chosen = ParseConnectionFile("kind=arduino\narduino.device=/dev/ttyACM0\narduino.A1.0=99x\n");
    EXPECT_FALSE(chosen.Ok);
    EXPECT_EQ(chosen.Problem,
              "Zeile 3: Ungültiger Pin \"99x\" für arduino.A1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15).");
}

TEST_F(ConnectionFileTest, ABadFileGivesThePcPortsAndSaysWhy) {
    WriteFileBytes(Path(), "kind=arduino\narduino.A1.0=99x\n");
    const ConnectionLoad load = LoadConnectionFile(host);
    EXPECT_EQ(load.Result, ConnectionLoad::State::Bad);
    EXPECT_EQ(load.Setting.Kind, ConnectionKind::PcPorts);
    EXPECT_EQ(
        load.Note,
        "Die Datei mit dem Anschluss ist fehlerhaft:\n" + Path() +
            "\n\nZeile 2: Ungültiger Pin \"99x\" für arduino.A1.0 (erwartet: 0 bis 127, D0 bis D127 oder A0 bis A15)."
            "\n\nEs werden die PC-Ports verwendet.");
}

// A folder, a named pipe (which would block a plain open) or a link into
// nowhere is a file that cannot be opened.
TEST_F(ConnectionFileTest, AFileThatIsNoRegularFileIsAnOpenError) {
    for (const auto& make : {+[](const std::string& p) { fs::create_directory(p); },
                             +[](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
                             +[](const std::string& p) { fs::create_symlink(p + ".nirgends", p); }}) {
        fs::remove_all(Path());
        make(Path());
        const ConnectionLoad load = LoadConnectionFile(host);
        EXPECT_EQ(load.Result, ConnectionLoad::State::Unreadable);
        EXPECT_EQ(load.Setting.Kind, ConnectionKind::PcPorts);
        EXPECT_EQ(load.Note, "Die Datei mit dem Anschluss kann nicht gelesen werden:\n" + Path() +
                                 "\n\nEs werden die PC-Ports verwendet.");
    }
}

// The layer says why; the window "Anschluss" shows it (its tests see the box).
TEST_F(ConnectionFileTest, AFolderInTheWayIsNotReplacedAndTheFailureIsSaid) {
    fs::create_directory(Path());
    const SaveResult saved = SaveConnectionFile(host, SomeArduino());
    EXPECT_FALSE(saved.Ok());
    EXPECT_TRUE(fs::is_directory(Path()));
    EXPECT_TRUE(host.boxes.empty()) << "no box below the windows";
    EXPECT_EQ(saved.Problem, "Fehler beim Speichern des Anschlusses:\n" + Path());
}

// What could not be read back is not written, and the earlier file stays.
TEST_F(ConnectionFileTest, ASettingThatWouldNotReadBackIsNotWritten) {
    ASSERT_TRUE(SaveConnectionFile(host, SomeArduino()).Ok());
    const std::string before = ReadFileBytes(Path());
    ConnectionSetting broken = SomeArduino();
    broken.Arduino.Device = "/dev/ttyACM0\nkind=pc-ports";
    const SaveResult saved = SaveConnectionFile(host, broken);
    EXPECT_FALSE(saved.Ok());
    EXPECT_EQ(ReadFileBytes(Path()), before);
    EXPECT_EQ(saved.Problem,
              "Der Anschluss wurde nicht gespeichert:\nZeile 4: Der Schlüssel \"kind\" ist doppelt angegeben.");
}

}  // namespace
