// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial line to a board (an Arduino's USB serial port, or a pseudo-terminal
// a simulator offers): raw bytes at 57600 baud, 8N1. The backend turns the
// system's errors into German text once; callers only pass it on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Writes every byte, waiting while the driver's buffer is full (bounded).
    // False when the device is gone or does not take them; reason says so.
    virtual bool Write(const uint8_t* data, size_t size, std::string& reason) = 0;
    // Appends what arrives, waiting up to timeoutMs for the first byte (0: only
    // what is there already). True also when nothing came; false when the
    // device is gone (unplugged, hung up), with reason.
    virtual bool Read(std::vector<uint8_t>& into, int timeoutMs, std::string& reason) = 0;
    // Whether opening resets the board (DTR on a USB serial port); a
    // pseudo-terminal has no such line.
    virtual bool ResetsOnOpen() const = 0;
    virtual const std::string& Path() const = 0;
};
