// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A board and a GPIO chip for the action fuzzer, behind the host's device
// openers: a StandardFirmata Uno on /dev/ttyACM0 that answers as the firmware
// does (version, name, capabilities, analog mapping, reports, port writes),
// and a Raspberry Pi's header chip. Both keep what their outputs last showed,
// and tell when they are let go with an output still set.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DeviceOpeners.h"

namespace monkey {

class ScriptedDevices : public DeviceOpeners {
public:
    // Called with what was let go ("Board", "GPIO-Chip") and its output bits,
    // when a line or a request goes while an output is set.
    std::function<void(const std::string& what, unsigned outputs)> onLetGoSet;
    // Every opening and letting go, with the outputs then, for the trace.
    std::function<void(const std::string& what)> onEvent;

    std::vector<SerialDeviceInfo> SerialDevices() override { return {{kBoardPath, "ttyACM0", "Arduino Uno"}}; }
    std::unique_ptr<SerialLine> OpenSerialLine(const std::string& path, std::string& reason) override;
    std::vector<GpioChipInfo> GpioChips() override { return {Chip()}; }
    std::unique_ptr<GpioChip> OpenGpioChip(const std::string& wanted, std::string& reason) override;

    // The outputs as the board's pins or the chip's lines show them now
    // (0 while nothing holds them).
    unsigned BoardOutputs() const { return boardOutputs_; }
    unsigned ChipOutputs() const { return chipOutputs_; }
    bool BoardOpen() const { return boardOpen_; }
    bool ChipHeld() const { return chipHeld_; }

    static constexpr const char* kBoardPath = "/dev/ttyACM0";
    static GpioChipInfo Chip();

    // for the line and the request
    unsigned boardOutputs_ = 0, chipOutputs_ = 0;
    bool boardOpen_ = false, chipHeld_ = false;
};

}  // namespace monkey
