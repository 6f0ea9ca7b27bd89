// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Ports simulieren": the outputs come back as the inputs, on every connection.
#include "ports/Circuit.h"

class LoopBack : public Circuit {
public:
    CircuitResult Open(CircuitSide) override { return {}; }
    CircuitResult WriteOutputs(uint8_t a1, uint8_t) override {
        a1_ = a1;
        return {};
    }
    void SwitchOff() override {}
    CircuitResult MeasureInputs(uint8_t& e1) override {
        e1 = a1_;
        return {};
    }
    void Close(CircuitSide) override {}
    void Release() override {}

private:
    uint8_t a1_ = 0;
};
