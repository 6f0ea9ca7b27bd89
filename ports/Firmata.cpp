// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/Firmata.h"

namespace firmata {

namespace {
// A sysex body longer than this is no answer of a board: a capability
// response of 128 pins with a few modes each fits.
constexpr size_t kMaxSysex = 4096;

uint8_t Low7(unsigned v) { return uint8_t(v & 0x7F); }
uint8_t High7(unsigned v) { return uint8_t((v >> 7) & 0x7F); }
}  // namespace

Bytes QueryVersion() { return {kReportVersion}; }
Bytes QueryFirmware() { return {kStartSysex, kReportFirmware, kEndSysex}; }
Bytes QueryCapabilities() { return {kStartSysex, kCapabilityQuery, kEndSysex}; }
Bytes QueryAnalogMapping() { return {kStartSysex, kAnalogMappingQuery, kEndSysex}; }
Bytes SetPinMode(int pin, PinMode mode) { return {kSetPinMode, Low7(unsigned(pin)), uint8_t(mode)}; }
Bytes DigitalPort(int port, uint8_t bits) {
    return {uint8_t(kDigitalMessage | (port & 0x0F)), Low7(bits), uint8_t(bits >> 7)};
}
Bytes ReportDigital(int port, bool on) { return {uint8_t(kReportDigital | (port & 0x0F)), uint8_t(on ? 1 : 0)}; }
Bytes ReportAnalog(int channel, bool on) { return {uint8_t(kReportAnalog | (channel & 0x0F)), uint8_t(on ? 1 : 0)}; }
Bytes SamplingInterval(unsigned ms) {
    if (ms > 0x3FFF) ms = 0x3FFF;
    return {kStartSysex, kSamplingInterval, Low7(ms), High7(ms), kEndSysex};
}

bool PinCapability::Has(PinMode m) const {
    for (const auto& [mode, res] : modes)
        if (mode == uint8_t(m)) return true;
    return false;
}

int PinCapability::Resolution(PinMode m) const {
    for (const auto& [mode, res] : modes)
        if (mode == uint8_t(m)) return res;
    return 0;
}

void Parser::Feed(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) Byte(data[i]);
}

void Parser::Byte(uint8_t b) {
    ++state_.bytes;
    if (inSysex_) {
        if (b == kEndSysex) {
            inSysex_ = false;
            // A body past the bound is no board's answer: cut short, it
            // would read as a smaller one.
            if (sysexOverflow_)
                state_.notFirmata += 2 + data_.size();
            else
                Sysex();
            sysexOverflow_ = false;
            data_.clear();
        } else if (b & 0x80) {
            // a command inside a sysex: the sysex was broken off
            state_.notFirmata += 1 + data_.size();
            inSysex_ = false;
            sysexOverflow_ = false;
            data_.clear();
            --state_.bytes;  // counted again as what it is
            Byte(b);
        } else if (data_.size() < kMaxSysex) {
            data_.push_back(b);
        } else {
            sysexOverflow_ = true;
            ++state_.notFirmata;
        }
        return;
    }
    if (b & 0x80) {
        if (command_ != 0) state_.notFirmata += 1 + data_.size();  // unfinished message
        command_ = 0;
        data_.clear();
        const uint8_t kind = b < 0xF0 ? uint8_t(b & 0xF0) : b;
        if (kind == kDigitalMessage || kind == kAnalogMessage || kind == kReportVersion) {
            command_ = b;
        } else if (b == kStartSysex) {
            inSysex_ = true;
        } else {
            ++state_.notFirmata;  // nothing a board sends
        }
        return;
    }
    if (command_ == 0) {
        ++state_.notFirmata;
        return;
    }
    data_.push_back(b);
    if (data_.size() == 2) Complete();
}

void Parser::Complete() {
    const uint8_t kind = command_ < 0xF0 ? uint8_t(command_ & 0xF0) : command_;
    const int value = data_[0] | (data_[1] << 7);
    if (kind == kDigitalMessage) {
        const int port = command_ & 0x0F;
        state_.portValues[size_t(port)] = uint8_t(value);
        ++state_.portMessages[size_t(port)];
    } else if (kind == kAnalogMessage) {
        const int channel = command_ & 0x0F;
        state_.analogValues[size_t(channel)] = value;
        ++state_.analogMessages[size_t(channel)];
    } else {
        state_.protocolMajor = data_[0];
        state_.protocolMinor = data_[1];
        state_.analogMessagesAtVersion = state_.analogMessages;
        ++state_.versionReports;
    }
    command_ = 0;
    data_.clear();
}

void Parser::Sysex() {
    if (data_.empty()) {
        state_.notFirmata += 2;
        return;
    }
    const uint8_t id = data_[0];
    const size_t n = data_.size();
    if (id == kReportFirmware) {
        if (n < 3 || (n - 3) % 2 != 0) {
            state_.notFirmata += 2 + n;
            return;
        }
        state_.firmwareMajor = data_[1];
        state_.firmwareMinor = data_[2];
        std::string name;
        for (size_t i = 3; i + 1 < n; i += 2) {
            // 14-bit characters; the names are ASCII
            const unsigned c = unsigned(data_[i]) | (unsigned(data_[i + 1]) << 7);
            name += c < 0x80 ? char(c) : '?';
        }
        state_.firmwareName = name;
        ++state_.firmwareReports;
    } else if (id == kCapabilityResponse) {
        std::vector<PinCapability> pins;
        PinCapability pin;
        size_t i = 1;
        while (i < n) {
            if (data_[i] == kNoChannel) {
                pins.push_back(pin);
                pin = {};
                ++i;
            } else if (i + 1 < n) {
                pin.modes.emplace_back(data_[i], data_[i + 1]);
                i += 2;
            } else {
                state_.notFirmata += 2 + n;  // a mode without its resolution
                return;
            }
        }
        if (!pin.modes.empty() || pins.size() > size_t(kMaxPins)) {
            state_.notFirmata += 2 + n;  // the last pin unfinished
            return;
        }
        for (size_t p = 0; p < pins.size() && p < state_.pins.size(); ++p) pins[p].channel = state_.pins[p].channel;
        state_.pins = std::move(pins);
        ++state_.capabilityResponses;
    } else if (id == kAnalogMappingResponse) {
        if (n - 1 > size_t(kMaxPins)) {
            state_.notFirmata += 2 + n;
            return;
        }
        if (state_.pins.size() < n - 1) state_.pins.resize(n - 1);
        for (size_t p = 0; p < state_.pins.size(); ++p) state_.pins[p].channel = p + 1 < n ? data_[p + 1] : kNoChannel;
        state_.hasAnalogMapping = true;
        ++state_.analogMappingResponses;
    } else {
        ++state_.otherSysex;
    }
}

std::string Hex(const uint8_t* data, size_t size, size_t max) {
    static const char digits[] = "0123456789ABCDEF";
    std::string t;
    for (size_t i = 0; i < size && i < max; ++i) {
        if (i) t += ' ';
        t += digits[data[i] >> 4];
        t += digits[data[i] & 0x0F];
    }
    if (size > max) t += " ...";
    return t;
}

}  // namespace firmata
