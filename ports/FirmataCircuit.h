// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The circuit on an Arduino (Uno, Nano) with StandardFirmata on its USB serial
// port: the twelve outputs and eight inputs on the pins the wiring names.
#include <array>
#include <memory>
#include <string>

#include "ports/Circuit.h"
#include "ports/Connection.h"
#include "ports/Firmata.h"

class Host;
class SerialLine;

// How long the connection waits, in milliseconds of real time.
struct FirmataTimes {
    int boot = 3000;    // for the version report a board sends after its reset
    int answer = 1000;  // for an answer after a question (then again, until boot + answer)
    int measure = 250;  // for the inputs' values after the pause
};

// The wiring's pins are Firmata pin numbers or analog inputs, placed by the
// board's analog mapping (A0 is pin 14 on an Uno, 54 on a Mega 2560); a
// negative one leaves its line unused (an output written nowhere, an input
// that reads 0). A pin must be one of the board's with the mode its line
// needs (output; digital input, or analog input read against half the full
// scale); only E1 lines on A6/A7, which an Uno lacks, read 0 with a note instead.
class FirmataCircuit : public Circuit {
public:
    FirmataCircuit(Host& host, ArduinoWiring wiring, FirmataTimes times = {});
    ~FirmataCircuit() override;

    // Opening the first side connects: the line opened, the board's version,
    // firmware, pins and analog mapping asked, the wiring checked against
    // them, every wired pin set up (outputs at 0, inputs with pull-ups). The
    // host shows that it is connecting (up to about 4 s).
    CircuitResult Open(CircuitSide side) override;
    // One port message per Firmata port whose outputs changed; failed with
    // a German text when the board is gone (the connection is then released).
    CircuitResult WriteOutputs(uint8_t a1, uint8_t a3) override;
    void SwitchOff() override;
    // Failed with a German text when the board is gone or stops answering;
    // the connection is then released.
    CircuitResult MeasureInputs(uint8_t& e1) override;
    void Close(CircuitSide side) override;
    void Release() override;
    RowPacing Pacing() const override { return RowPacing::OnDeadline; }

    // "Verbindung testen": connects if not connected and gives the firmware's
    // name and version, the protocol and the pins as German text, or why it
    // failed. The connection stays as it was before (a connection made only
    // for the test is released again).
    bool Test(std::string& text);
    // What the connection wants the user to know once (e.g. an Uno has no A6
    // and A7, so E1.6 and E1.7 read 0). Empty when nothing; set on connecting.
    std::string Notes() const override { return notes_; }
    bool Connected() const { return line_ != nullptr; }
    const ArduinoWiring& Wiring() const { return wiring_; }
    // The board as it answered; meaningful while connected.
    const firmata::BoardState& Board() const { return parser_.State(); }
    // Bytes sent since connecting (for the benchmark's count on the wire).
    uint64_t BytesSent() const { return sentTotal_; }

private:
    bool Connect(std::string& reason);
    bool Handshake(std::string& reason);
    bool PlaceLines(std::string& reason);
    void SetUpPins();
    bool Send(const firmata::Bytes& bytes);
    bool Pump(int timeoutMs);
    template <class Done>
    bool WaitFor(int timeoutMs, Done done);
    // The line is given up; the outputs are set to 0 first if it still
    // takes bytes, else why says that they could not be.
    void Lost(const std::string& why);
    bool OutputsSet() const;
    // The port messages of the off state, taken as sent.
    firmata::Bytes OffState();
    void SendPorts(bool all);
    // Switching the reports of the input ports (and of the analog inputs) on or off.
    firmata::Bytes Reporting(bool on, bool analog) const;
    std::string Describe() const;
    // The board's pin of an analog channel; -1 when it has none.
    int PinOfChannel(int channel) const;
    // A board's pin by the board's own mapping: "A0" for an analog one, "D14".
    std::string PinName(int pin) const;
    // Which board the pins are laid out like, and where A0 lies.
    std::string Layout() const;

    enum class LineUse : uint8_t { Digital, Analog, Missing, Unused };
    struct Line {
        int pin = 0;
        LineUse use = LineUse::Digital;
        int channel = 0;    // analog lines
        int threshold = 0;  // analog lines: half the full scale
    };

    Host& host_;
    ArduinoWiring wiring_;
    FirmataTimes times_;
    std::unique_ptr<SerialLine> line_;
    firmata::Parser parser_;
    firmata::Bytes heard_;    // the first bytes heard, for a device that is no board
    firmata::Bytes sentLog_;  // the first bytes sent, to tell an echo
    uint64_t sentTotal_ = 0;
    std::array<Line, kCircuitLines> lines_{};
    std::array<uint8_t, firmata::kMaxPorts> outputMask_{}, pullupMask_{}, inputMask_{};
    std::array<uint8_t, firmata::kMaxPorts> wanted_{}, sent_{};
    std::array<bool, firmata::kMaxPorts> sentValid_{};
    bool outputsOpen_ = false, inputsOpen_ = false;
    std::string lost_;  // why the board is gone, until the next measurement says so
    std::string notes_;
};
