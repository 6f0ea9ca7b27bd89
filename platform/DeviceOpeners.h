// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The raw devices a connection reaches the circuit through: listing and
// opening them. Made once for every host by the system's backends
// (platform/linux/LinuxDevices.cpp); a host only hands its one object out.
// A new kind of device adds its opener here and its backend there.
#include <memory>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/GpioChip.h"
#include "platform/SerialDevices.h"
#include "platform/SerialLine.h"

class DeviceOpeners {
public:
    virtual ~DeviceOpeners() = default;

    // ---- serial lines (a board on USB) ----
    // The USB serial devices found, with their USB names.
    virtual std::vector<SerialDeviceInfo> SerialDevices() { return {}; }
    // Opens path raw at 57600 baud, 8N1. Nothing and a German reason (what is
    // missing, who holds it) when it cannot be opened.
    virtual std::unique_ptr<SerialLine> OpenSerialLine(const std::string& path, std::string& reason) {
        reason = "Serielle Schnittstellen (" + path + ") sind hier nicht erreichbar.";
        return nullptr;
    }

    // ---- GPIO chips (the kernel's character device) ----
    // The chips found, with label, line count and line names; chips that may
    // not be opened are left out.
    virtual std::vector<GpioChipInfo> GpioChips() { return {}; }
    // Opens the chip by path, name, label or a line name (see FindGpioChip).
    virtual std::unique_ptr<GpioChip> OpenGpioChip(const std::string& /*wanted*/, std::string& reason) {
        reason = "Dieses System bietet keine GPIO-Chips.";
        return nullptr;
    }

    // ---- child processes (the simulators of a design) ----
    // Starts a program of the system as ChildProcess.h says, never through a shell.
    virtual ChildStart StartChildProcess(const ChildCommand& command) {
        ChildStart start;
        start.Reason = "Hier lassen sich keine Programme starten (" + command.Program + ").";
        return start;
    }
};
