// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The devices of a Linux system, for every host: serial lines through
// termios, the serial devices listed in sysfs, GPIO chips through the
// kernel's character device.
#include <string>

#include "platform/DeviceOpeners.h"

class LinuxDevices : public DeviceOpeners {
public:
    std::vector<SerialDeviceInfo> SerialDevices() override;
    std::unique_ptr<SerialLine> OpenSerialLine(const std::string& path, std::string& reason) override;
    std::vector<GpioChipInfo> GpioChips() override;
    std::unique_ptr<GpioChip> OpenGpioChip(const std::string& wanted, std::string& reason) override;
    ChildStart StartChildProcess(const ChildCommand& command) override;

    // A folder shaped as /sys to list the serial devices from (tests give
    // one of their own); empty: none are listed.
    std::string SysfsRoot = "/sys";
};
