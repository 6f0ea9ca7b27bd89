// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/IoCycle.h"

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

CycleResult IoCycle::RunIoCycle(CycleStep step, CycleRecord record) {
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
    events_.OutputsWritten();
    Converter.ToBitText8(RegisterA1, A1BitText);
    if (!Converter.ToBitText4(RegisterA3, A3BitText)) {
        // the value has reached the outputs once; the owner's stops write zeros
        events_.OutputValueRefused();
        return CycleResult::OutputRefused;
    }
    if (!written.Ok()) {
        // the device is gone: nothing to measure, the failure is said at once
        LastMeasurement = written;
        events_.InputsFailed(LastMeasurement);
        return CycleResult::InputsFailed;
    }
    host_.SleepMs(PauseMs);
    LastMeasurement = circuit.MeasureInputs(RegisterE1);
    if (!LastMeasurement.Ok()) {
        events_.InputsFailed(LastMeasurement);
        return CycleResult::InputsFailed;
    }
    if (InvertAllInputs)
        RegisterE1 = uint8_t(~RegisterE1);
    else
        InvertInputBits(RegisterE1);
    Converter.ToBitText8(RegisterE1, E1BitText);
    events_.InputsRead();
    events_.CycleEnded(step, record);
    return CycleResult::Done;
}

CycleResult IoCycle::SwitchOffAndCycle() {
    Active().SwitchOff();
    RegisterA1 = 0;
    RegisterA3 = 0;
    return RunIoCycle(CycleStep::Other, CycleRecord::Skip);
}
