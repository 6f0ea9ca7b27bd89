#include "ports/IoCycle.h"

#include "platform/Host.h"
#include "platform/PortIo.h"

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

void IoCycle::WriteLptRawZeros() {
    if (!LptWritable()) return;
    PortIo& io = host_.Ports();
    io.WritePort(LptBaseAddress, 0);
    io.WritePort(uint16_t(LptBaseAddress + 2), 0);
}

CycleResult IoCycle::RunIoCycle(CycleStep step, CycleRecord record) {
    // strobe, auto line feed and select in are inverted on the connector
    WrittenA3 = uint8_t(RegisterA3 ^ 0x0B);
    if (InvertAllOutputs) {
        WrittenA1 = uint8_t(~RegisterA1);
        WrittenA3 = uint8_t(~WrittenA3 & 0x0F);
    } else {
        WrittenA1 = RegisterA1;
        InvertOutputBits(WrittenA1, WrittenA3);
    }
    if (LptWritable()) {
        PortIo& io = host_.Ports();
        io.WritePort(LptBaseAddress, WrittenA1);
        io.WritePort(uint16_t(LptBaseAddress + 2), WrittenA3);
    }
    events_.OutputsWritten();
    Converter.ToBitText8(RegisterA1, A1BitText);
    if (!Converter.ToBitText4(host_, RegisterA3, A3BitText)) {
        // the value has reached the port once; the owner's stops write zeros
        events_.OutputValueRefused();
        return CycleResult::OutputRefused;
    }
    host_.SleepMs(PauseMs);
    if (!SimulatePorts) {
        if (GameportMeasurable() && !ReadGameport(GameportCalibration[0], GameportCalibration[1],
                                                  GameportCalibration[2], GameportCalibration[3]))
            return CycleResult::GameportFailed;
    } else {
        RegisterE1 = WrittenA1;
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

bool IoCycle::ReadGameport(double x1, double y1, double x2, double y2) {
    GameportMeasurement m;
    LastMeasurement = MeasureGameport(host_, GameportAddress, GameportLoopLimit, false, m);
    if (LastMeasurement != GameportResult::Ok) {
        events_.GameportFailed(LastMeasurement);
        return false;
    }
    const double thresholds[4] = {x1, y1, x2, y2};
    uint8_t e1 = 0;
    for (int k = 0; k < 4; ++k)
        if (m.times[k] > thresholds[k]) e1 = uint8_t(e1 | (1u << k));
    for (int k = 4; k < 8; ++k)
        if (!(m.buttons & (1u << k))) e1 = uint8_t(e1 | (1u << k));
    RegisterE1 = e1;
    return true;
}

const char* GameportFailureText(GameportResult result) {
    return result == GameportResult::CounterFailed ? kCounterErrorText : kGameportErrorText;
}
