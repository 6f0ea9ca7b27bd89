// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The circuit seam: what the I/O cycle needs of whatever reaches the circuit
// (the PC's ports, a board on a serial line, a GPIO chip, the loop-back of
// "Ports simulieren"). The cycle holds one and never asks which kind it is.
#include <cstdint>
#include <string>

// The two sides a user chooses in the main window: the twelve outputs
// (registers A1 and A3) and the eight inputs (register E1).
enum class CircuitSide : uint8_t { Outputs, Inputs };

enum class CircuitStatus : uint8_t {
    Done,
    Failed,      // the cycle's failure path: the program is reset, the text shown
    HostFailed,  // the machine cannot measure at all: the text shown, the program ends
};

// What every call of the seam that can fail returns: done, or failed with a
// German text for the user's box (what is missing or gone, and what to do).
struct CircuitResult {
    CircuitStatus Status = CircuitStatus::Done;
    std::string Text;
    bool Ok() const { return Status == CircuitStatus::Done; }
    static CircuitResult Fail(std::string text) { return {CircuitStatus::Failed, std::move(text)}; }
};

// How a pattern's rows follow each other on a connection. After the cycle:
// the next row's time starts when this row's cycle has ended, so what the
// circuit takes to answer (the gameport's timed measurement) counts to the
// row. On a deadline: the cycle is only the connection's transfer, so the
// next row is due at this row's start + pause + time (at once when the cycle
// took longer).
enum class RowPacing : uint8_t { AfterCycle, OnDeadline };

// How the cycle uses a connection: the owner opens the sides the user chose
// (Open), then each cycle writes the outputs (WriteOutputs), waits the pause
// and measures the inputs (MeasureInputs); every stop ends with SwitchOff and
// a cycle of zeros; Close and Release when the user chooses otherwise or the
// program ends. One thread makes every call.
class Circuit {
public:
    virtual ~Circuit() = default;

    virtual RowPacing Pacing() const { return RowPacing::AfterCycle; }

    // Makes one side usable (claims the ports, opens the device), called when
    // the user chooses it and before a run without the window. On failure the
    // text says what is missing and how to get it, and nothing of the side is
    // held. Opening a side that is open already succeeds at once.
    virtual CircuitResult Open(CircuitSide side) = 0;
    // What the user should know once the inputs are open, said once per
    // connection (an Uno lacks the A6 and A7 of the wiring: E1.6 and E1.7
    // read 0); empty: nothing.
    virtual std::string Notes() const { return {}; }
    // The twelve outputs as the cycle has them after the user's inversions:
    // A1 bits 0-7, A3 bits 0-3; first in every cycle. Done without doing
    // anything when the outputs are not open. A write the device does not
    // take fails with its text, and the connection lets go of the device as
    // on a failed measurement (a later Open looks for it again); the cycle
    // then measures nothing and takes its failure path, so the failure is
    // said once, right away.
    virtual CircuitResult WriteOutputs(uint8_t a1, uint8_t a3) = 0;
    // Leaves the outputs in the connection's off state (the PC ports' raw
    // zeros), bypassing every inversion; at every stop, before its cycle of
    // zeros. Nothing when they are not open; it cannot fail (a device gone
    // needs no zeros).
    virtual void SwitchOff() = 0;
    // Measures the eight inputs into e1 (before the user's inversions), after
    // the write and the pause. e1 stays as it was when the inputs are not open
    // (then Done) or the measurement fails; a failure lets go of the device.
    virtual CircuitResult MeasureInputs(uint8_t& e1) = 0;
    // The side is no longer used: writes or measurements of it do nothing
    // until it is opened again. What was claimed may stay claimed.
    virtual void Close(CircuitSide side) = 0;
    // A run that must repeat byte for byte (--run, --check) says what time
    // the next cycle stands for, instead of the clock: since the last
    // measurement, and the pause. Hardware ignores it; a simulated circuit
    // advances its own time by it.
    virtual void NominalTime(uint32_t /*sinceLastMs*/, uint32_t /*pauseMs*/) {}
    // Gives up both sides and every device or right held, the outputs left
    // at 0 where the device allows (the program ends, or another connection
    // is chosen).
    virtual void Release() = 0;
};
