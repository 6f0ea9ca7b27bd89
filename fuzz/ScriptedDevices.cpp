// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/ScriptedDevices.h"

#include <algorithm>

#include "ports/Firmata.h"

namespace monkey {
namespace {
using namespace firmata;

constexpr int kUnoPins = 20;  // D0-D13, A0-A5 as 14-19

// The firmware's side of the line: it reads what the program sends and
// queues its answers, as StandardFirmata 2.5 on an Uno does.
class ScriptedBoard : public SerialLine {
public:
    explicit ScriptedBoard(ScriptedDevices& devices) : devices_(devices) {
        devices_.boardOpen_ = true;
        if (devices_.onEvent) devices_.onEvent("Board geöffnet");
    }
    ~ScriptedBoard() override {
        devices_.boardOpen_ = false;
        const unsigned outputs = Outputs();
        devices_.boardOutputs_ = 0;
        if (devices_.onEvent) devices_.onEvent("Board losgelassen, Ausgänge " + std::to_string(outputs));
        if (outputs && devices_.onLetGoSet) devices_.onLetGoSet("Board", outputs);
    }

    bool Write(const uint8_t* data, size_t size, std::string&) override {
        for (size_t i = 0; i < size; ++i) Take(data[i]);
        devices_.boardOutputs_ = Outputs();
        return true;
    }
    bool Read(std::vector<uint8_t>& into, int, std::string&) override {
        into.insert(into.end(), pending_.begin(), pending_.end());
        pending_.clear();
        return true;
    }
    bool ResetsOnOpen() const override { return false; }
    const std::string& Path() const override { return path_; }

private:
    // The pins set as outputs and high, as one bit each (pin n: bit n).
    unsigned Outputs() const {
        unsigned bits = 0;
        for (int pin = 0; pin < kUnoPins; ++pin)
            if (mode_[size_t(pin)] == uint8_t(PinMode::Output) && ((ports_[size_t(pin / 8)] >> (pin % 8)) & 1))
                bits |= 1u << pin;
        return bits;
    }
    void Answer(std::initializer_list<uint8_t> bytes) { pending_.insert(pending_.end(), bytes); }
    void ReportPort(int port) {
        // the inputs read 0: the circuit is not there, only the board
        Answer({uint8_t(kDigitalMessage | port), 0, 0});
    }

    void Take(uint8_t b) {
        if (b & 0x80) {
            if (b == kEndSysex && inSysex_) {
                Sysex();
                inSysex_ = false;
                return;
            }
            message_.assign(1, b);
            inSysex_ = b == kStartSysex;
        } else if (!message_.empty()) {
            message_.push_back(b);
        }
        if (message_.empty() || inSysex_) return;
        const uint8_t command = message_[0] < 0xF0 ? uint8_t(message_[0] & 0xF0) : message_[0];
        const size_t need = command == kReportVersion ? 1 : 3;
        if (command == kReportDigital || command == kReportAnalog) {
            if (message_.size() < 2) return;
        } else if (message_.size() < need) {
            return;
        }
        const int low = message_[0] & 0x0F;
        switch (command) {
        case kReportVersion: Answer({kReportVersion, 2, 5}); break;
        case kDigitalMessage:
            if (low < 3) ports_[size_t(low)] = uint8_t(message_[1] | (message_[2] << 7));
            break;
        case kSetPinMode:
            if (message_[1] < kUnoPins) mode_[size_t(message_[1])] = message_[2];
            break;
        case kReportDigital:
            if (message_[1] && low < 3) ReportPort(low);
            break;
        case kReportAnalog:
            if (message_[1] && low < 6) Answer({uint8_t(kAnalogMessage | low), 0, 0});
            break;
        default: break;
        }
        message_.clear();
    }

    void Sysex() {
        if (message_.size() < 2) return;
        switch (message_[1]) {
        case kReportFirmware: {
            Answer({kStartSysex, kReportFirmware, 2, 5});
            for (char c : std::string("StandardFirmata.ino")) Answer({uint8_t(c & 0x7F), uint8_t(c >> 7)});
            Answer({kEndSysex});
            break;
        }
        case kCapabilityQuery: {
            Answer({kStartSysex, kCapabilityResponse});
            for (int pin = 0; pin < kUnoPins; ++pin) {
                if (pin >= 2) Answer({0, 1, 1, 1, 11, 1});  // input, output, pull-up
                if (pin >= 14) Answer({2, 10});             // analog
                Answer({0x7F});
            }
            Answer({kEndSysex});
            break;
        }
        case kAnalogMappingQuery: {
            Answer({kStartSysex, kAnalogMappingResponse});
            for (int pin = 0; pin < kUnoPins; ++pin) Answer({uint8_t(pin >= 14 ? pin - 14 : kNoChannel)});
            Answer({kEndSysex});
            break;
        }
        default: break;
        }
    }

    ScriptedDevices& devices_;
    std::string path_ = ScriptedDevices::kBoardPath;
    std::vector<uint8_t> pending_, message_;
    bool inSysex_ = false;
    std::array<uint8_t, kUnoPins> mode_{};
    std::array<uint8_t, 3> ports_{};
};

class ScriptedRequest : public GpioRequest {
public:
    explicit ScriptedRequest(ScriptedDevices& devices) : devices_(devices) {
        devices_.chipHeld_ = true;
        devices_.chipOutputs_ = 0;  // the request drives its outputs to 0 at once
        if (devices_.onEvent) devices_.onEvent("GPIO-Leitungen angefordert");
    }
    ~ScriptedRequest() override {
        devices_.chipHeld_ = false;
        const unsigned outputs = devices_.chipOutputs_;
        devices_.chipOutputs_ = 0;
        if (devices_.onEvent) devices_.onEvent("GPIO-Leitungen freigegeben, Ausgänge " + std::to_string(outputs));
        if (outputs && devices_.onLetGoSet) devices_.onLetGoSet("GPIO-Chip", outputs);
    }
    bool SetOutputs(uint32_t bits, std::string&) override {
        devices_.chipOutputs_ = bits;
        return true;
    }
    bool GetInputs(uint32_t& bits, std::string&) override {
        bits = 0;
        return true;
    }

private:
    ScriptedDevices& devices_;
};

class ScriptedChip : public GpioChip {
public:
    explicit ScriptedChip(ScriptedDevices& devices) : devices_(devices), info_(ScriptedDevices::Chip()) {}
    const GpioChipInfo& Info() const override { return info_; }
    std::unique_ptr<GpioRequest> Request(const std::vector<unsigned>&, const std::vector<unsigned>&,
                                         std::string& reason) override {
        if (devices_.chipHeld_) {
            reason = "Die Leitungen sind belegt.";
            return nullptr;
        }
        return std::make_unique<ScriptedRequest>(devices_);
    }

private:
    ScriptedDevices& devices_;
    GpioChipInfo info_;
};

}  // namespace

GpioChipInfo ScriptedDevices::Chip() {
    GpioChipInfo chip{"/dev/gpiochip0", "gpiochip0", "pinctrl-rp1", 54, {}};
    for (unsigned n = 0; n < chip.LineCount; ++n) chip.LineNames.push_back(n < 28 ? "GPIO" + std::to_string(n) : "");
    chip.LineNames[2] = "ID_SDA";  // names as a Pi 5 gives them, for the default wiring's last two
    chip.LineNames[3] = "ID_SCL";
    return chip;
}

std::unique_ptr<SerialLine> ScriptedDevices::OpenSerialLine(const std::string& path, std::string& reason) {
    if (path != kBoardPath || boardOpen_) {
        reason = "Das Gerät " + path + " ist nicht da oder belegt.";
        return nullptr;
    }
    return std::make_unique<ScriptedBoard>(*this);
}

std::unique_ptr<GpioChip> ScriptedDevices::OpenGpioChip(const std::string& wanted, std::string& reason) {
    const std::vector<GpioChipInfo> chips = GpioChips();
    if (!FindGpioChip(chips, wanted, reason) && wanted != "/dev/gpiochip0" && wanted != "gpiochip0") return nullptr;
    return std::make_unique<ScriptedChip>(*this);
}

}  // namespace monkey
