#include "app/CMainDialog.h"
#include "platform/PortIo.h"

void CMainDialog::InvertOutputBits(uint8_t& a1, uint8_t& a3) const {
    for (int i = 0; i < 8; ++i)
        if (InvertOutputBit[i]) a1 = uint8_t(a1 ^ (1u << i));
    for (int i = 0; i < 4; ++i)
        if (InvertOutputBit[8 + i]) a3 = uint8_t(a3 ^ (1u << i));
}

void CMainDialog::InvertInputBits(uint8_t& e1) const {
    for (int i = 0; i < 8; ++i)
        if (InvertInputBit[i]) e1 = uint8_t(e1 ^ (1u << i));
}

void CMainDialog::RunIoCycle(bool patternStep, bool record) {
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
        PortIo& io = GetHost().Ports();
        io.WritePort(LptBaseAddress, WrittenA1);
        io.WritePort(uint16_t(LptBaseAddress + 2), WrittenA3);
    }
    if (OutputPanelActive) {
        ShowA1Bits();
        ShowA3Bits();
    }
    Converter.ToBitText8(RegisterA1, A1BitText);
    if (!Converter.ToBitText4(GetHost(), RegisterA3, A3BitText)) {
        // the value has reached the port once; the stops write zeros
        StopPattern();
        StopProtocol();
        return;
    }
    GetHost().SleepMs(PauseMs);
    if (!SimulatePorts) {
        if (GameportMeasurable() &&
            !ReadGameport(GameportCalibration[0], GameportCalibration[1], GameportCalibration[2],
                          GameportCalibration[3]))
            return;
    } else {
        RegisterE1 = WrittenA1;
    }
    if (InvertAllInputs)
        RegisterE1 = uint8_t(~RegisterE1);
    else
        InvertInputBits(RegisterE1);
    Converter.ToBitText8(RegisterE1, E1BitText);
    if (InputPanelActive) ShowE1Bits();
    RecordProtocolLine(patternStep, record);
}
