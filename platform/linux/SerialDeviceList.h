// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial devices sysfs lists under class/tty: the USB ACM and USB serial
// ones, with the product name of the USB device each belongs to.
#include <string>
#include <vector>

#include "platform/SerialDevices.h"

// sysRoot is "/sys" on a running system (a folder of the same shape in
// tests); the devices' paths are devRoot + "/" + name. In the order
// ttyACM0, ttyACM1, ..., ttyACM10, ttyUSB0, ...
std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& sysRoot = "/sys",
                                                const std::string& devRoot = "/dev");
