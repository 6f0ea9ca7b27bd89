// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/PcPorts.h"

#include "platform/Host.h"
#include "platform/PortIo.h"

CircuitResult PcPorts::Open(CircuitSide side) {
    const bool outputs = side == CircuitSide::Outputs;
    const uint16_t first = outputs ? LptBaseAddress : GameportAddress;
    if (first != 0) {
        std::string why;
        if (!host_.Ports().Claim(outputs ? PortUse::Lpt : PortUse::Gameport, first, outputs ? 3 : 1, why)) {
            return CircuitResult::Fail("Kein Zugriff auf die Ports ab Adresse " + std::to_string(first) + ".\n\n" +
                                       why);
        }
    }
    (outputs ? outputsOpen_ : inputsOpen_) = true;
    return {};
}

CircuitResult PcPorts::WriteOutputs(uint8_t a1, uint8_t a3) {
    if (!LptWritable()) return {};
    PortIo& io = host_.Ports();
    io.WritePort(LptBaseAddress, a1);
    io.WritePort(uint16_t(LptBaseAddress + 2), uint8_t(a3 ^ 0x0B));
    return {};
}

void PcPorts::SwitchOff() {
    if (!LptWritable()) return;
    PortIo& io = host_.Ports();
    io.WritePort(LptBaseAddress, 0);
    io.WritePort(uint16_t(LptBaseAddress + 2), 0);
}

CircuitResult PcPorts::MeasureInputs(uint8_t& e1) {
    if (!inputsOpen_ || GameportAddress == 0) return {};
    GameportMeasurement m;
    const GameportResult result = MeasureGameport(host_, GameportAddress, GameportLoopLimit, false, m);
    if (result != GameportResult::Ok)
        return {result == GameportResult::CounterFailed ? CircuitStatus::HostFailed : CircuitStatus::Failed,
                GameportFailureText(result)};
    uint8_t bits = 0;
    for (int k = 0; k < 4; ++k)
        if (m.times[k] > GameportCalibration[k]) bits = uint8_t(bits | (1u << k));
    for (int k = 4; k < 8; ++k)
        if (!(m.buttons & (1u << k))) bits = uint8_t(bits | (1u << k));
    e1 = bits;
    return {};
}

void PcPorts::Close(CircuitSide side) { (side == CircuitSide::Outputs ? outputsOpen_ : inputsOpen_) = false; }

void PcPorts::Release() {
    outputsOpen_ = inputsOpen_ = false;
    host_.Ports().Release();
}

const char* GameportFailureText(GameportResult result) {
    return result == GameportResult::CounterFailed ? kCounterErrorText : kGameportErrorText;
}
