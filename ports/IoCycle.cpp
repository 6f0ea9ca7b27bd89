// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/IoCycle.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Host.h"

void IoCycle::InvertOutputBits(uint8_t& a1, uint8_t& a3) const {
    for (int i = 0; i < 8; ++i)
        if (InvertOutputBit[i]) a1 = uint8_t(a1 ^ (1u << i));
    for (int i = 0; i < 4; ++i)
        if (InvertOutputBit[8 + i]) a3 = uint8_t(a3 ^ (1u << i));
}

void IoCycle::InvertInputBits(uint8_t& e1) const {
    for (int i = 0; i < 8; ++i)
        if (InvertInputBit[i]) e1 = uint8_t(e1 ^ (1u << i));
}

namespace {
// Marks a cycle as running for its whole length, whichever way it returns.
class RunningCycle {
public:
    explicit RunningCycle(bool& running) : running_(running) {
        if (running_) {
            std::fputs("Quendrix: ein I/O-Zyklus begann innerhalb eines anderen.\n", stderr);
            std::abort();
        }
        running_ = true;
    }
    ~RunningCycle() { running_ = false; }
    RunningCycle(const RunningCycle&) = delete;
    RunningCycle& operator=(const RunningCycle&) = delete;

private:
    bool& running_;
};
}  // namespace

CycleOutcome IoCycle::RunIoCycle(CycleStep step, CycleRecord record) {
    const RunningCycle running(running_);
    CycleOutcome outcome;
    outcome.Step = step;
    outcome.Record = record;
    if (InvertAllOutputs) {
        WrittenA1 = uint8_t(~RegisterA1);
        WrittenA3 = uint8_t(~RegisterA3 & 0x0F);
    } else {
        WrittenA1 = RegisterA1;
        WrittenA3 = RegisterA3;
        InvertOutputBits(WrittenA1, WrittenA3);
    }
    Circuit& circuit = Active();
    const CircuitResult written = circuit.WriteOutputs(WrittenA1, WrittenA3);
    Converter.ToBitText8(RegisterA1, A1BitText);
    if (!Converter.ToBitText4(RegisterA3, A3BitText)) {
        // the value has reached the outputs once; the owner's stops write zeros
        outcome.Result = CycleResult::OutputRefused;
        return outcome;
    }
    if (!written.Ok()) {
        // the device is gone: nothing to measure, the failure is said at once
        LastMeasurement = written;
        outcome.Result = CycleResult::InputsFailed;
        outcome.Failure = written;
        return outcome;
    }
    host_.SleepMs(pauseMs_);
    LastMeasurement = circuit.MeasureInputs(RegisterE1);
    if (!LastMeasurement.Ok()) {
        outcome.Result = CycleResult::InputsFailed;
        outcome.Failure = LastMeasurement;
        return outcome;
    }
    if (InvertAllInputs)
        RegisterE1 = uint8_t(~RegisterE1);
    else
        InvertInputBits(RegisterE1);
    Converter.ToBitText8(RegisterE1, E1BitText);
    outcome.Note = LastMeasurement.Text;
    return outcome;
}

CycleOutcome IoCycle::SwitchOffAndCycle() {
    Active().SwitchOff();
    RegisterA1 = 0;
    RegisterA3 = 0;
    return RunIoCycle(CycleStep::Other, CycleRecord::Skip);
}
