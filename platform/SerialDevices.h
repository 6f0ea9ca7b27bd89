// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial devices a board may be on (/dev/ttyACM*, /dev/ttyUSB*), with the
// name their USB device gives itself, for the lists of the window "Anschluss".
#include <string>

struct SerialDeviceInfo {
    std::string Path;     // "/dev/ttyACM0"
    std::string Name;     // "ttyACM0"
    std::string Product;  // the USB device's own name ("Arduino Uno"); empty when it gives none
};

// "Arduino Uno (ttyACM0)", or "ttyACM0" without a USB name.
inline std::string SerialDeviceTitle(const SerialDeviceInfo& device) {
    return device.Product.empty() ? device.Name : device.Product + " (" + device.Name + ")";
}
