// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC's own ports as the circuit's connection: registers A1 and A3 on the
// parallel port, register E1 measured from the gameport.
#include <cstdint>
#include <string>

#include "ports/Circuit.h"
#include "ports/Gameport.h"

class Host;

class PcPorts : public Circuit {
public:
    explicit PcPorts(Host& host) : host_(host) {}

    // Claims the three LPT registers or the gameport at the chosen address;
    // an address of 0 claims nothing and is never touched.
    CircuitResult Open(CircuitSide side) override;
    // Data register at the base, control register at base + 2 with strobe,
    // auto line feed and select in inverted on the connector.
    CircuitResult WriteOutputs(uint8_t a1, uint8_t a3) override;
    // Zeros to the data and control register as they are, not toggled.
    void SwitchOff() override;
    // The one-shots timed against the calibration, the buttons closed = 1.
    CircuitResult MeasureInputs(uint8_t& e1) override;
    void Close(CircuitSide side) override;
    void Release() override;

    uint16_t LptBaseAddress = 0;
    uint16_t GameportAddress = 0;  // 0: no input is measured
    uint32_t GameportLoopLimit = 0;
    double GameportCalibration[4] = {0.0, 0.0, 0.0, 0.0};  // X1, Y1, X2, Y2 in seconds

private:
    bool LptWritable() const { return outputsOpen_ && LptBaseAddress != 0; }

    Host& host_;
    bool outputsOpen_ = false;
    bool inputsOpen_ = false;
};

// The German message of a failed measurement, as its box shows it.
const char* GameportFailureText(GameportResult result);
