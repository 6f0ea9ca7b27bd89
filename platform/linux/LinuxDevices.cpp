// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/LinuxDevices.h"

#include "platform/linux/ChildProcessLinux.h"
#include "platform/linux/GpioChipLinux.h"
#include "platform/linux/SerialDeviceList.h"
#include "platform/linux/SerialTermios.h"

std::vector<SerialDeviceInfo> LinuxDevices::SerialDevices() {
    if (SysfsRoot.empty()) return {};
    return ListSerialDevices(SysfsRoot, "/dev");
}

std::unique_ptr<SerialLine> LinuxDevices::OpenSerialLine(const std::string& path, std::string& reason) {
    return OpenTermiosSerialLine(path, reason);
}

std::vector<GpioChipInfo> LinuxDevices::GpioChips() { return ListLinuxGpioChips(); }

std::unique_ptr<GpioChip> LinuxDevices::OpenGpioChip(const std::string& wanted, std::string& reason) {
    return OpenLinuxGpioChip(wanted, reason);
}

ChildStart LinuxDevices::StartChildProcess(const ChildCommand& command) { return StartLinuxChildProcess(command); }
