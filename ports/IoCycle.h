// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The I/O cycle: the one road from the output registers to the circuit and
// back. It owns the registers, the inversions and the pause, and reaches the
// circuit through one connection (or the loop-back of "Ports simulieren").
// A cycle returns what happened and its owner acts on it afterwards (shows,
// stops, records), so the window, the circuit check and the command line all
// drive the same object and no cycle ever starts inside another.
#include <cstdint>
#include <string>

#include "ports/Circuit.h"
#include "ports/LoopBack.h"
#include "ports/ValueConverter.h"

class Host;

// The two choices of a cycle. The cycle itself does not look at them; it hands
// them back to its owner's protocol bookkeeping.
enum class CycleStep : bool {
    Other,    // no pattern step: counts towards no stop criterion
    Pattern,  // a step of the running pattern: counts towards its stop criterion
};
enum class CycleRecord : bool {
    Skip,   // never written to the protocol file (stops, resets, switches, replays)
    Write,  // may be written to the protocol file when the outputs changed
};

enum class CycleResult { Done, OutputRefused, InputsFailed };

// What one cycle did. Its owner acts on it once the cycle has returned, in
// this order: the outputs were written (show them, also when the rest went
// wrong); then either register A3 held more than four bits (OutputRefused:
// kFourBitErrorText, the value reached the outputs once and the owner's stop
// writes zeros), or the write or the measurement failed (InputsFailed, with
// Failure), or register E1 holds the new inputs (Done: show them, then the
// protocol bookkeeping with Step and Record).
struct CycleOutcome {
    CycleResult Result = CycleResult::Done;
    CircuitResult Failure;
    CycleStep Step = CycleStep::Other;
    CycleRecord Record = CycleRecord::Skip;
    // What the connection wants said once after a measurement that is done
    // (a simulated circuit's bits read as x or z); empty: nothing.
    std::string Note;
};

class IoCycle {
public:
    // connection: what reaches the circuit while the ports are not simulated.
    // pauseMs: the owner's setting of the pause, read at every cycle; the
    // pause is kept there once.
    IoCycle(Host& host, Circuit& connection, const uint32_t& pauseMs)
        : host_(host), connection_(&connection), pauseMs_(pauseMs) {}

    // Writes A1 and A3, pauses, measures (or loops back) E1, inverts and
    // builds the bit texts. Starting a cycle while one runs aborts the
    // program, in every build: its owner acts only after a cycle returned.
    CycleOutcome RunIoCycle(CycleStep step, CycleRecord record);
    // Every stop's end: the outputs switched off as they are, then a cycle of
    // zeros through the inversions, which cannot be refused.
    CycleOutcome SwitchOffAndCycle();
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

    // between writing the outputs and measuring the inputs
    uint32_t PauseMs() const { return pauseMs_; }

    // The outcome of the last cycle's connection: its failed write, else its
    // measurement of the inputs.
    CircuitResult LastMeasurement;

    ValueConverter Converter;

private:
    Host& host_;
    Circuit* connection_;
    const uint32_t& pauseMs_;
    bool running_ = false;
    LoopBack loopBack_;
};
