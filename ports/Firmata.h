// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Firmata protocol (2.x) as StandardFirmata speaks it over a serial line:
// the messages a program sends, and a parser of what the board sends back.
// MIDI-like: a command byte (bit 7 set) and 7-bit data bytes; sysex messages
// run from F0 to F7.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace firmata {

inline constexpr uint8_t kDigitalMessage = 0x90;  // | port: 8 pins, two data bytes
inline constexpr uint8_t kAnalogMessage = 0xE0;   // | channel: 14-bit value
inline constexpr uint8_t kReportAnalog = 0xC0;    // | channel, on/off
inline constexpr uint8_t kReportDigital = 0xD0;   // | port, on/off
inline constexpr uint8_t kSetPinMode = 0xF4;      // pin, mode
inline constexpr uint8_t kReportVersion = 0xF9;   // major, minor
inline constexpr uint8_t kStartSysex = 0xF0;
inline constexpr uint8_t kEndSysex = 0xF7;
inline constexpr uint8_t kAnalogMappingQuery = 0x69;
inline constexpr uint8_t kAnalogMappingResponse = 0x6A;
inline constexpr uint8_t kCapabilityQuery = 0x6B;
inline constexpr uint8_t kCapabilityResponse = 0x6C;
inline constexpr uint8_t kStringData = 0x71;
inline constexpr uint8_t kReportFirmware = 0x79;
inline constexpr uint8_t kSamplingInterval = 0x7A;
inline constexpr uint8_t kNoChannel = 0x7F;  // analog mapping: not an analog pin

enum class PinMode : uint8_t { Input = 0, Output = 1, Analog = 2, Pwm = 3, Servo = 4, Pullup = 11 };

inline constexpr int kPortPins = 8;
inline constexpr int kMaxPorts = 16;
inline constexpr int kMaxChannels = 16;
inline constexpr int kMaxPins = 128;

using Bytes = std::vector<uint8_t>;

// ---- what a program sends ----
Bytes QueryVersion();                       // F9
Bytes QueryFirmware();                      // F0 79 F7
Bytes QueryCapabilities();                  // F0 6B F7
Bytes QueryAnalogMapping();                 // F0 69 F7
Bytes SetPinMode(int pin, PinMode mode);    // F4 pin mode
Bytes DigitalPort(int port, uint8_t bits);  // 9p lsb7 msb1
Bytes ReportDigital(int port, bool on);     // Dp 0/1
Bytes ReportAnalog(int channel, bool on);   // Cc 0/1
Bytes SamplingInterval(unsigned ms);        // F0 7A lsb msb F7
inline void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

// One pin as the capability response describes it.
struct PinCapability {
    std::vector<std::pair<uint8_t, uint8_t>> modes;  // mode, resolution in bits
    uint8_t channel = kNoChannel;                    // from the analog mapping
    bool Has(PinMode m) const;
    int Resolution(PinMode m) const;  // 0 when the pin lacks the mode
};

// What the board has said so far. Each kind of message counts up when it
// arrives, so a caller can wait for the next one.
struct BoardState {
    int protocolMajor = 0, protocolMinor = 0;  // from the version report
    int firmwareMajor = 0, firmwareMinor = 0;
    std::string firmwareName;
    std::vector<PinCapability> pins;  // from the capability response
    bool hasAnalogMapping = false;
    std::array<uint8_t, kMaxPorts> portValues{};  // last digital port message per port
    std::array<int, kMaxChannels> analogValues{};
    std::array<uint32_t, kMaxPorts> portMessages{};
    std::array<uint32_t, kMaxChannels> analogMessages{};
    // analogMessages as they stood when the last version report came: what
    // came later was sampled after the board answered it
    std::array<uint32_t, kMaxChannels> analogMessagesAtVersion{};
    uint32_t versionReports = 0;
    uint32_t firmwareReports = 0;
    uint32_t capabilityResponses = 0;
    uint32_t analogMappingResponses = 0;
    uint32_t otherSysex = 0;  // strings and sysex this program does not use
    uint64_t notFirmata = 0;  // bytes that fit no message
    uint64_t bytes = 0;       // every byte fed
    // The protocol version as one number, 2.4 -> 204.
    int Protocol() const { return protocolMajor * 100 + protocolMinor; }
};

// Reads the board's byte stream in pieces of any size. A command byte ends an
// unfinished message (its bytes count as not Firmata); a sysex whose body
// passes a bound is dropped whole, as bytes that fit no message.
class Parser {
public:
    void Feed(const uint8_t* data, size_t size);
    void Feed(const Bytes& b) { Feed(b.data(), b.size()); }
    const BoardState& State() const { return state_; }
    BoardState& State() { return state_; }

private:
    void Byte(uint8_t b);
    void Complete();
    void Sysex();
    BoardState state_;
    uint8_t command_ = 0;  // 0: between messages
    Bytes data_;           // data bytes of the message so far
    bool inSysex_ = false;
    bool sysexOverflow_ = false;  // the body passed the bound
};

// "F9 02 04 ..." for messages: at most max bytes, then "...".
std::string Hex(const uint8_t* data, size_t size, size_t max = 16);

}  // namespace firmata
