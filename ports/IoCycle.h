// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The I/O cycle: the one road from the output registers to the circuit and
// back. It owns the registers, the inversions and the pause, and reaches the
// circuit through one connection (or the loop-back of "Ports simulieren");
// its owner is told at each point of a cycle what to show, stop or record, so
// the window, the circuit check and the command line all drive the same object.
#include <cstdint>
#include <string>

#include "ports/Circuit.h"
#include "ports/LoopBack.h"
#include "ports/ValueConverter.h"

class Host;

// The two choices of a cycle. The cycle itself does not look at them; it hands
// them to the protocol bookkeeping at its end.
enum class CycleStep : bool {
    Other,    // no pattern step: counts towards no stop criterion
    Pattern,  // a step of the running pattern: counts towards its stop criterion
};
enum class CycleRecord : bool {
    Skip,   // never written to the protocol file (stops, resets, switches, replays)
    Write,  // may be written to the protocol file when the outputs changed
};

// What the owner does at the points of a cycle; each does nothing by default.
class IoCycleEvents {
public:
    // The outputs were written: show the output bits.
    virtual void OutputsWritten() {}
    // Register A3 held more than four bits (kFourBitErrorText says so).
    virtual void OutputValueRefused() {}
    // The write of the outputs or the measurement of the inputs failed; the
    // cycle ends after this.
    virtual void InputsFailed(const CircuitResult&) {}
    // Register E1 holds the new inputs: show the input bits.
    virtual void InputsRead() {}
    // The last step of a complete cycle: the protocol bookkeeping.
    virtual void CycleEnded(CycleStep, CycleRecord) {}

protected:
    ~IoCycleEvents() = default;
};

enum class CycleResult { Done, OutputRefused, InputsFailed };

class IoCycle {
public:
    // connection: what reaches the circuit while the ports are not simulated.
    IoCycle(Host& host, IoCycleEvents& events, Circuit& connection)
        : host_(host), events_(events), connection_(&connection) {}

    // Writes A1 and A3, pauses, measures (or loops back) E1, inverts, builds
    // the bit texts and tells the owner at each point.
    CycleResult RunIoCycle(CycleStep step, CycleRecord record);
    // Every stop's end: the outputs switched off as they are, then a cycle of
    // zeros through the inversions, which cannot be refused.
    CycleResult SwitchOffAndCycle();
    void InvertOutputBits(uint8_t& a1, uint8_t& a3) const;
    void InvertInputBits(uint8_t& e1) const;

    // The connection the cycles use from now on.
    void SetConnection(Circuit& connection) { connection_ = &connection; }
    Circuit& Connection() const { return *connection_; }
    // What the cycle reaches now: the loop-back while simulated.
    Circuit& Active() { return SimulatePorts ? static_cast<Circuit&>(loopBack_) : *connection_; }

    // registers
    uint8_t RegisterA1 = 0, RegisterA3 = 0, RegisterE1 = 0;
    uint8_t WrittenA1 = 0, WrittenA3 = 0;  // the bytes as written, after the inversions
    std::string A1BitText, A3BitText, E1BitText;

    // inversions, bound to the check boxes (0 or 1)
    int InvertAllOutputs = 0;
    int InvertAllInputs = 0;
    int InvertOutputBit[12] = {};  // A1 bits 0-7, then A3 bits 0-3
    int InvertInputBit[8] = {};

    // "Ports simulieren": the user's switch, the loop-back on every connection.
    bool SimulatePorts = false;
    // The user's choice of the two sides in the main window (an LPT address,
    // a gameport address, or a board's outputs and inputs), for the owners.
    bool OutputsChosen = false;
    bool InputsChosen = false;

    // given by the owner from the settings
    uint32_t PauseMs = 0;

    // The outcome of the last cycle's connection: its failed write, else its
    // measurement of the inputs.
    CircuitResult LastMeasurement;

    ValueConverter Converter;

private:
    Host& host_;
    IoCycleEvents& events_;
    Circuit* connection_;
    LoopBack loopBack_;
};
