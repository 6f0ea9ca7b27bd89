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

enum class MeasureStatus : uint8_t {
    Done,
    Failed,      // the cycle's failure path: the program is reset, the text shown
    HostFailed,  // the machine cannot measure at all: the text shown, the program ends
};

struct MeasureResult {
    MeasureStatus Status = MeasureStatus::Done;
    std::string Text;  // German, for the box of a failure
    bool Ok() const { return Status == MeasureStatus::Done; }
};

// How a pattern's rows follow each other on a connection. After the cycle:
// the next row's time starts when this row's cycle has ended, so what the
// circuit takes to answer (the gameport's timed measurement) counts to the
// row. On a deadline: the cycle is only the connection's transfer, so the
// next row is due at this row's start + pause + time (at once when the cycle
// took longer).
enum class RowPacing : uint8_t { AfterCycle, OnDeadline };

class Circuit {
public:
    virtual ~Circuit() = default;

    virtual RowPacing Pacing() const { return RowPacing::AfterCycle; }

    // Makes one side usable (claims the ports, opens the device). On failure
    // reason is a German text that says what is missing and how to get it.
    // Opening a side that is open already succeeds at once.
    virtual bool Open(CircuitSide side, std::string& reason) = 0;
    // The twelve outputs as the cycle has them after the user's inversions:
    // A1 bits 0-7, A3 bits 0-3. Nothing when the outputs are not open.
    virtual void WriteOutputs(uint8_t a1, uint8_t a3) = 0;
    // Leaves the outputs in the connection's off state (the PC ports' raw
    // zeros), bypassing every inversion. Nothing when they are not open.
    virtual void SwitchOff() = 0;
    // Measures the eight inputs into e1 (before the user's inversions); e1
    // stays as it was when the inputs are not open or the measurement fails.
    virtual MeasureResult MeasureInputs(uint8_t& e1) = 0;
    // The side is no longer used: writes or measurements of it do nothing
    // until it is opened again. What was claimed may stay claimed.
    virtual void Close(CircuitSide side) = 0;
    // Gives up both sides and every device or right held (the program ends,
    // or another connection is chosen).
    virtual void Release() = 0;
};
