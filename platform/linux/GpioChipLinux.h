// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GPIO chips through the kernel's character device, on its v2 ABI
// (<linux/gpio.h>); no library.
#include <memory>
#include <string>
#include <vector>

#include "platform/GpioChip.h"

// The chips in devFolder (gpiochipN, by number) that this process may open.
std::vector<GpioChipInfo> ListLinuxGpioChips(const std::string& devFolder = "/dev/");

// Opens a chip by path, name, label or line name; null with a German reason.
std::unique_ptr<GpioChip> OpenLinuxGpioChip(const std::string& wanted, std::string& reason,
                                            const std::string& devFolder = "/dev/");
