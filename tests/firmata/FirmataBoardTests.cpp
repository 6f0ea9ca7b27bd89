// SPDX-License-Identifier: GPL-3.0-or-later
// The Arduino connection against StandardFirmata as it runs on an Uno and a
// Nano, simulated by simavr with a circuit between the pins.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/linux/SerialTermios.h"
#include "platform/testing/TestHost.h"
#include "ports/FirmataCircuit.h"
#include "tests/firmata/SimulatedBoard.h"

namespace {
namespace fs = std::filesystem;

std::string TempFile(const std::string& name) {
    return (fs::temp_directory_path() / ("quendrix-firmata-" + std::to_string(getpid()) + "-" + name)).string();
}

class FirmataBoard : public ::testing::TestWithParam<std::string> {
protected:
    bool Nano() const { return GetParam() == "nano"; }
    bool Mega() const { return GetParam() == "mega"; }
    // What the eight inputs can show: an Uno has no A6/A7 (E1.6, E1.7 read 0).
    uint8_t InputBits() const { return GetParam() == "uno" ? 0x3F : 0xFF; }
    // A pause between writing and measuring, as the cycle's settings give it.
    void Pause() const { usleep(30000); }

    void Start(const std::string& circuit) {
        const std::string hex = FirmwareHex(GetParam());
        if (hex.empty()) GTEST_SKIP() << "StandardFirmata fehlt im Cache: tools/firmata-firmware.sh";
        record_ = TempFile(GetParam() + "-" + circuit + ".rec");
        board_ = std::make_unique<SimulatedBoard>(
            std::vector<std::string>{"--hex", hex, "--board", Mega() ? "mega" : "uno", "--circuit", circuit}, record_);
        ASSERT_FALSE(board_->Path().empty()) << "the harness gave no pseudo-terminal";
        wiring_.Device = board_->Path();
    }
    void TearDown() override {
        board_.reset();
        if (!record_.empty()) fs::remove(record_);
    }
    std::unique_ptr<FirmataCircuit> Connected() {
        auto c = std::make_unique<FirmataCircuit>(host_, wiring_);
        for (CircuitSide side : {CircuitSide::Outputs, CircuitSide::Inputs}) {
            const CircuitResult opened = c->Open(side);
            EXPECT_TRUE(opened.Ok()) << opened.Text;
        }
        booted_ = board_->Changes().size();  // the LED's blinks at boot are over
        return c;
    }
    // Whether the pins showed the rows in order since connecting. One port
    // message each, D2-D7 and D8-D13 change one after the other, so between
    // two rows the pins may show one port of each (a Mega's firmware sets its
    // pins one by one: any pin of each); nothing else may appear.
    ::testing::AssertionResult ShowedRows(const std::vector<unsigned>& rows) const {
        const auto changes = board_->Changes();
        size_t next = 0;
        unsigned last = 0;
        std::string seen;
        for (size_t i = booted_; i < changes.size(); ++i) {
            const unsigned v = changes[i].value;
            seen += " " + std::to_string(v);
            if (next < rows.size() && v == rows[next]) {
                last = rows[next++];
                continue;
            }
            const unsigned want = next < rows.size() ? rows[next] : last;
            bool mixed = true;
            for (unsigned group : Mega() ? std::vector<unsigned>{0x001, 0x002, 0x004, 0x008, 0x010, 0x020, 0x040, 0x080,
                                                                 0x100, 0x200, 0x400, 0x800}
                                         : std::vector<unsigned>{0x03F, 0xFC0})
                mixed = mixed && ((v & group) == (last & group) || (v & group) == (want & group));
            if (!mixed) return ::testing::AssertionFailure() << "the pins showed" << seen << " (no row)";
        }
        if (next < rows.size()) return ::testing::AssertionFailure() << "the pins showed only" << seen;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult PinsCome(unsigned value) const {
        std::string seen;
        if (board_->OutputsCome(value, booted_, seen)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the pins showed" << seen << ", not " << value << " at the end";
    }

    TestHost host_;
    ArduinoWiring wiring_;
    std::unique_ptr<SimulatedBoard> board_;
    std::string record_;
    size_t booted_ = 0;
};

struct BoardSays {
    const char* board;
    const char* protocol;
    const char* pins;
    const char* layout;
    const char* notes;
};
const BoardSays kBoardsSay[] = {
    {"uno", "Firmata-Protokoll 2.4", "20 Pins: 18 digital, 6 analog",
     "Pinbelegung wie ein Arduino Uno, A0-A5 auf den Pins 14-19",
     "keine Pins A6 und A7 (wie ein Uno): E1.6 (A6), E1.7 (A7) lesen immer 0."},
    {"nano", "Firmata-Protokoll 2.3", "22 Pins: 18 digital, 8 analog (2 davon nur analog)",
     "Pinbelegung wie ein Arduino Nano, A0-A7 auf den Pins 14-21", ""},
    {"mega", "Firmata-Protokoll 2.3", "70 Pins: 68 digital, 16 analog",
     "Pinbelegung wie ein Arduino Mega 2560, A0-A15 auf den Pins 54-69", ""},
};

TEST_P(FirmataBoard, TheTestNamesFirmwareProtocolPinsAndLayoutAndShowsThatItConnects) {
    Start("loopback");
    FirmataCircuit c(host_, wiring_);
    std::string text;
    ASSERT_TRUE(c.Test(text)) << text;
    const BoardSays* says = nullptr;
    for (const auto& b : kBoardsSay)
        if (b.board == GetParam()) says = &b;
    ASSERT_NE(says, nullptr);
    for (const char* part : {"Firmware: StandardFirmata", says->protocol, says->pins, says->layout})
        EXPECT_NE(text.find(part), std::string::npos) << text;
    ASSERT_EQ(host_.busyShown.size(), 1u);
    EXPECT_NE(host_.busyShown[0].find("Verbinde mit der Platine an " + wiring_.Device), std::string::npos);
    EXPECT_EQ(host_.busyDepth, 0);
    EXPECT_FALSE(c.Connected()) << "a connection made for the test is given up again";
    if (*says->notes == 0)
        EXPECT_EQ(c.Notes(), "");
    else
        EXPECT_NE(c.Notes().find(says->notes), std::string::npos) << c.Notes();
}

TEST_P(FirmataBoard, TheLoopBackReadsEachOutputValueBackAndThePinsShowEachRowInOrder) {
    Start("loopback");
    auto c = Connected();
    const std::vector<std::pair<uint8_t, uint8_t>> rows = {{0x01, 0x0}, {0x80, 0x1}, {0x55, 0xA}, {0xAA, 0x5},
                                                           {0xFF, 0xF}, {0x3C, 0x8}, {0x00, 0x0}};
    for (const auto& [a1, a3] : rows) {
        c->WriteOutputs(a1, a3);
        Pause();
        uint8_t e1 = 0x5A;
        const CircuitResult r = c->MeasureInputs(e1);
        ASSERT_TRUE(r.Ok()) << r.Text;
        EXPECT_EQ(e1, a1 & InputBits()) << "A1 " << int(a1);
    }
    c->Release();
    board_->Stop();
    std::vector<unsigned> expected;
    for (const auto& [a1, a3] : rows) expected.push_back(unsigned(a1) | unsigned(a3) << 8);
    EXPECT_TRUE(ShowedRows(expected));
}

// Measured at once, with no pause after the write: each measurement shows
// the pins after this cycle's outputs, never those of the row before (the
// Nano's firmware reports a change only after it answered the query sent with
// the write, and samples A6 and A7 in its own time).
TEST_P(FirmataBoard, EachMeasurementShowsThePinsAfterThisCyclesOutputs) {
    Start("loopback");
    auto c = Connected();
    const uint8_t rows[] = {0xFF, 0x00, 0x55, 0xAA, 0xC3, 0x3C, 0x81, 0x7E, 0x00};
    for (int pass = 0; pass < 3; ++pass)
        for (const uint8_t a1 : rows) {
            c->WriteOutputs(a1, 0);
            uint8_t e1 = 0x5A;
            const CircuitResult r = c->MeasureInputs(e1);
            ASSERT_TRUE(r.Ok()) << r.Text;
            EXPECT_EQ(e1, a1 & InputBits()) << "A1 " << int(a1) << ", pass " << pass;
        }
}

TEST_P(FirmataBoard, AnInverterGivesTheInvertedBits) {
    Start("inverter");
    auto c = Connected();
    for (uint8_t a1 : {0x00, 0x0F, 0xC3, 0xFF}) {
        c->WriteOutputs(a1, 0);
        Pause();
        uint8_t e1 = 0;
        ASSERT_TRUE(c->MeasureInputs(e1).Ok());
        EXPECT_EQ(e1, uint8_t(~a1) & InputBits()) << "A1 " << int(a1);
    }
}

// A port message also sets the pull-ups of the port's input pins: D8-D13 share
// port 1 with A0 and A1, D2-D7 port 0, so unconnected A0-A5 stay high
// whatever the outputs are.
TEST_P(FirmataBoard, OutputsKeepThePullUpsOfOpenInputsInTheirPorts) {
    Start("open");
    auto c = Connected();
    for (auto [a1, a3] : std::vector<std::pair<uint8_t, uint8_t>>{{0x00, 0x0}, {0xFF, 0xF}, {0x40, 0x3}, {0x00, 0x0}}) {
        c->WriteOutputs(a1, a3);
        uint8_t e1 = 0;
        ASSERT_TRUE(c->MeasureInputs(e1).Ok());
        EXPECT_EQ(e1 & 0x3F, 0x3F) << "A1 " << int(a1) << " A3 " << int(a3);
    }
}

TEST_P(FirmataBoard, SwitchOffSetsEveryOutputToZero) {
    Start("loopback");
    auto c = Connected();
    c->WriteOutputs(0xFF, 0xF);
    c->SwitchOff();
    Pause();
    uint8_t e1 = 0xFF;
    ASSERT_TRUE(c->MeasureInputs(e1).Ok());
    EXPECT_EQ(e1, 0);
    c->Release();
    board_->Stop();
    EXPECT_TRUE(ShowedRows({0xFFF, 0x000}));
}

TEST_P(FirmataBoard, TheBoardVanishingFailsTheMeasurementWithItsText) {
    Start("loopback");
    auto c = Connected();
    c->WriteOutputs(0x01, 0);
    uint8_t e1 = 0;
    ASSERT_TRUE(c->MeasureInputs(e1).Ok());
    board_->Kill();
    e1 = 0x77;
    const CircuitResult r = c->MeasureInputs(e1);
    EXPECT_EQ(r.Status, CircuitStatus::Failed);
    EXPECT_NE(r.Text.find("Die Verbindung zur Platine an " + wiring_.Device + " ist abgebrochen: "), std::string::npos)
        << r.Text;
    EXPECT_NE(r.Text.find("\nDie Ausgänge der Platine ließen sich nicht mehr auf 0 setzen."), std::string::npos)
        << r.Text;
    EXPECT_EQ(r.Text.find("))"), std::string::npos) << r.Text;
    EXPECT_EQ(e1, 0x77) << "a failed measurement leaves E1 as it was";
    EXPECT_FALSE(c->Connected());
    EXPECT_TRUE(c->WriteOutputs(0x03, 0).Ok());  // nothing left to write to
    EXPECT_TRUE(c->MeasureInputs(e1).Ok()) << "the failure is said once; the inputs are closed now";
    const CircuitResult opened = c->Open(CircuitSide::Outputs);
    const std::string& reason = opened.Text;
    EXPECT_FALSE(opened.Ok());
    EXPECT_NE(reason.find(wiring_.Device), std::string::npos) << reason;
}

// A board that stops answering (its line still takes bytes): the zeros go
// out before the line is given up, and reach the pins once it goes on.
TEST_P(FirmataBoard, ABoardThatStopsAnsweringGetsTheZerosBeforeItIsGivenUp) {
    Start("loopback");
    auto c = Connected();
    c->WriteOutputs(0xFF, 0xF);
    uint8_t e1 = 0;
    ASSERT_TRUE(c->MeasureInputs(e1).Ok());
    ASSERT_TRUE(PinsCome(0xFFF));
    board_->Freeze();
    const CircuitResult r = c->MeasureInputs(e1);
    EXPECT_EQ(r.Status, CircuitStatus::Failed);
    EXPECT_EQ(r.Text, "Die Platine an " + wiring_.Device + " antwortet nicht mehr (keine Antwort in 250 ms).");
    EXPECT_FALSE(c->Connected());
    board_->Thaw();
    EXPECT_TRUE(PinsCome(0x000));
}

// Every end of the connection leaves the pins at 0: letting go with the
// outputs open, and with them closed as a reset closes them.
TEST_P(FirmataBoard, LettingGoOfTheBoardSetsItsOutputsToZero) {
    Start("loopback");
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "outputs closed first" : "outputs open");
        auto c = Connected();
        c->WriteOutputs(0x81, 0x9);
        uint8_t e1 = 0;
        ASSERT_TRUE(c->MeasureInputs(e1).Ok());
        ASSERT_TRUE(PinsCome(0x981));
        if (closedFirst) c->Close(CircuitSide::Outputs);
        c->Release();
        EXPECT_TRUE(PinsCome(0x000));
    }
}

struct WiringFault {
    const char* name;
    int line;
    int pin;
    const char* says;
};

TEST_P(FirmataBoard, AWiringTheBoardCannotServeIsRefusedWithTheLines) {
    Start("loopback");
    // the pins by the board's own numbers: a Mega has 70, its A0 is pin 54
    const WiringFault cases[] = {
        {"a pin beyond the board", 12, Mega() ? 90 : 30,
         Mega() ? "E1.0 auf Pin 90: diesen Pin hat die Platine nicht."
                : "E1.0 auf Pin 30: diesen Pin hat die Platine nicht."},
        {"an output on the serial line", 0, 1,
         "A1.0 auf D1: die Firmware gibt den Pin nicht frei (D0 und D1 tragen die serielle Verbindung)."},
        {"two lines on one pin", 13, Mega() ? 54 : 14, "E1.1 auf A0: den Pin hat schon E1.0."},
    };
    for (const auto& f : cases) {
        ArduinoWiring w = wiring_;
        w.Pins[size_t(f.line)] = f.pin;
        FirmataCircuit c(host_, w);
        const CircuitResult opened = c.Open(CircuitSide::Outputs);
        const std::string& reason = opened.Text;
        EXPECT_FALSE(opened.Ok()) << f.name;
        EXPECT_NE(reason.find("passt nicht zur Verdrahtung"), std::string::npos) << f.name << ": " << reason;
        EXPECT_NE(reason.find(f.says), std::string::npos) << f.name << ": " << reason;
        EXPECT_FALSE(c.Connected());
    }
    if (Nano()) {
        ArduinoWiring w = wiring_;
        w.Pins[3] = 20;  // A6 is analog only
        FirmataCircuit c(host_, w);
        const CircuitResult opened = c.Open(CircuitSide::Outputs);
        const std::string& reason = opened.Text;
        EXPECT_FALSE(opened.Ok());
        EXPECT_NE(reason.find("A1.3 auf A6: der Pin kann kein Ausgang sein."), std::string::npos) << reason;
    }
}

TEST_P(FirmataBoard, ASecondProgramIsToldWhoHoldsTheBoard) {
    Start("loopback");
    // flock(1) holds the line as another serial program would
    const std::string cmd = "flock -n " + wiring_.Device + " sleep 20 & echo $!";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int holder = 0;
    ASSERT_EQ(fscanf(p, "%d", &holder), 1);
    pclose(p);
    usleep(300000);
    std::string reason;
    EXPECT_EQ(OpenTermiosSerialLine(wiring_.Device, reason), nullptr);
    EXPECT_NE(reason.find("Gerät belegt"), std::string::npos) << reason;
    EXPECT_NE(reason.find("Es wird gehalten von "), std::string::npos) << reason;
    EXPECT_NE(reason.find("PID " + std::to_string(holder) + " (flock)"), std::string::npos) << reason;
    kill(holder, SIGTERM);
    waitpid(holder, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, FirmataBoard, ::testing::Values("uno", "nano", "mega"),
                         [](const auto& info) { return info.param; });

// ---- devices that are no board ----

TEST(FirmataPty, ASilentDeviceIsNamedAndLeftAlone) {
    SimulatedBoard silent({"--silent"});
    ASSERT_FALSE(silent.Path().empty());
    TestHost host;
    ArduinoWiring w;
    w.Device = silent.Path();
    FirmataCircuit c(host, w);
    const CircuitResult opened = c.Open(CircuitSide::Inputs);
    const std::string& reason = opened.Text;
    EXPECT_FALSE(opened.Ok());
    EXPECT_EQ(reason, "Das Gerät " + w.Device +
                          " antwortet nicht als Arduino mit StandardFirmata: in 4 s kam nichts zurück.\nIst "
                          "StandardFirmata aufgespielt (Arduino-IDE: Datei > Beispiele > Firmata > StandardFirmata)?");
    EXPECT_EQ(host.busyDepth, 0);
}

TEST(FirmataPty, AnEchoIsHeardAndSaidSo) {
    SimulatedBoard echo({"--echo"});
    ASSERT_FALSE(echo.Path().empty());
    TestHost host;
    ArduinoWiring w;
    w.Device = echo.Path();
    FirmataCircuit c(host, w);
    const CircuitResult opened = c.Open(CircuitSide::Outputs);
    const std::string& reason = opened.Text;
    EXPECT_FALSE(opened.Ok());
    EXPECT_NE(reason.find("kam keine Versionsmeldung. Gehört ("), std::string::npos) << reason;
    EXPECT_NE(reason.find("F9 F0 79 F7 F9 F0 79 F7"), std::string::npos) << reason;
    EXPECT_NE(reason.find("Das Gerät schickt das Gesendete zurück."), std::string::npos) << reason;
}

// A device that sends without pause, faster than it is read: the wait for
// the version is still bounded, and what came is named.
TEST(FirmataPty, ADeviceThatNeverStopsTalkingIsRefusedInTime) {
    SimulatedBoard flood({"--flood"});
    ASSERT_FALSE(flood.Path().empty());
    TestHost host;
    ArduinoWiring w;
    w.Device = flood.Path();
    FirmataCircuit c(host, w);
    const CircuitResult opened = c.Open(CircuitSide::Outputs);
    const std::string& reason = opened.Text;
    EXPECT_FALSE(opened.Ok());
    EXPECT_NE(reason.find("in 4 s kam keine Versionsmeldung. Gehört ("), std::string::npos) << reason;
    EXPECT_NE(reason.find("55 55 55 55"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("Das Gerät schickt das Gesendete zurück."), std::string::npos) << reason;
    EXPECT_FALSE(c.Connected());
}

struct OpenFault {
    const char* name;
    std::string path;
    const char* says;
};

TEST(FirmataPty, WhatIsNoSerialLineIsRefusedWithItsReason) {
    const std::string file = TempFile("plain");
    { std::ofstream(file) << "x"; }
    const OpenFault cases[] = {
        {"no such device", "/dev/ttyACM-quendrix",
         "/dev/ttyACM-quendrix lässt sich nicht öffnen: Gerät nicht vorhanden (ENOENT).\nIst die Platine angesteckt?"},
        {"a plain file", file, "ist keine serielle Schnittstelle (kein Gerät)."},
        {"a device that is no terminal", "/dev/null", "/dev/null ist keine serielle Schnittstelle."},
    };
    for (const auto& f : cases) {
        std::string reason;
        EXPECT_EQ(OpenTermiosSerialLine(f.path, reason), nullptr) << f.name;
        EXPECT_NE(reason.find(f.says), std::string::npos) << f.name << ": " << reason;
    }
    fs::remove(file);
}

// Without the right (a user outside group dialout): the diagnosis names the
// group and the command. Needs root to set it up.
TEST(FirmataPty, NoRightNamesGroupDialout) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a user without the right";
    const passwd* nobody = getpwnam("nobody");
    const group* dialout = getgrnam("dialout");
    if (!nobody || !dialout) GTEST_SKIP() << "no user nobody or group dialout";
    SimulatedBoard silent({"--silent"});
    ASSERT_FALSE(silent.Path().empty());
    ASSERT_EQ(chown(silent.Path().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(silent.Path().c_str(), 0660), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        std::string reason;
        auto line = OpenTermiosSerialLine(silent.Path(), reason);
        if (write(out[1], reason.data(), reason.size()) < 0) _exit(4);
        _exit(line ? 1 : 0);
    }
    close(out[1]);
    std::string reason;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) reason.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << reason;
    EXPECT_NE(reason.find("Zugriff verweigert (EACCES)"), std::string::npos) << reason;
    EXPECT_NE(reason.find("Gruppe dialout. Benutzer aufnehmen: sudo usermod -aG dialout nobody, danach neu anmelden"),
              std::string::npos)
        << reason;
}
}  // namespace
