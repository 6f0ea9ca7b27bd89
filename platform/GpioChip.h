// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A GPIO chip as the kernel's character device offers it (/dev/gpiochipN):
// what it is called, its lines' names, and one request that holds a set of
// its lines, the outputs set in one call and the inputs read in one. Errors
// come back as German text, made once by the backend.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GpioChipInfo {
    std::string Path;   // "/dev/gpiochip0"
    std::string Name;   // "gpiochip0"
    std::string Label;  // "pinctrl-rp1", "gpio-sim.0-node0"
    unsigned LineCount = 0;
    std::vector<std::string> LineNames;  // by offset; empty where the chip names none
};

// Lines held by one request. Going away releases them; they fall back to
// what the chip does without a user (for most chips their pull).
class GpioRequest {
public:
    virtual ~GpioRequest() = default;
    // Bit i drives the request's i-th output line. False when the chip did
    // not take it (it vanished); reason then says so.
    virtual bool SetOutputs(uint32_t bits, std::string& reason) = 0;
    // Bit i is the request's i-th input line.
    virtual bool GetInputs(uint32_t& bits, std::string& reason) = 0;
};

class GpioChip {
public:
    virtual ~GpioChip() = default;
    virtual const GpioChipInfo& Info() const = 0;
    // Holds the given lines (offsets) in one request: the outputs driven to 0
    // at once, the inputs as inputs. Busy lines are named with their holder.
    virtual std::unique_ptr<GpioRequest> Request(const std::vector<unsigned>& outputs,
                                                 const std::vector<unsigned>& inputs, std::string& reason) = 0;
};

// The number n of a name "GPIOn" (no leading zero); -1 for any other name.
int GpioNumberOfName(std::string_view name);

// A Raspberry Pi's header chip (labels pinctrl-bcm2835, pinctrl-bcm2711,
// pinctrl-rp1): on every Pi its line numbers are the GPIO numbers, whatever
// the kernel's device tree calls the lines.
bool IsRaspberryPiHeaderChip(const GpioChipInfo& chip);

// The line that serves a wiring's name: the line of that name, else, on a
// Raspberry Pi's header chip, line n for "GPIOn"; -1 when the chip has none.
int GpioLineOfName(const GpioChipInfo& chip, std::string_view name);

// How a chip is asked for: a path ("/dev/gpiochip0"), a name ("gpiochip0"),
// a label ("pinctrl-rp1") or the name of one of its lines ("GPIO17"). The
// path and the name are taken as given; label and line name are looked up.
bool IsGpioChipPathOrName(const std::string& wanted);
// The chip among those found that has the label or, failing that, a line of
// that name, or failing that a Raspberry Pi's header chip with line n for
// "GPIOn"; null with a German reason when none or several do.
const GpioChipInfo* FindGpioChip(const std::vector<GpioChipInfo>& chips, const std::string& wanted,
                                 std::string& reason);

// "gpiochip0 (pinctrl-rp1, 54 Leitungen)": how a chip is named in texts and lists.
std::string GpioChipTitle(const GpioChipInfo& chip);

// The German diagnosis of a chip that may not be opened. groupExists: the
// system has the group gpio (as Raspberry Pi OS does); inGroup: the process
// has it.
std::string GpioNoRightText(const std::string& path, const std::string& userName, bool groupExists, bool inGroup);
