// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/FirmataCircuit.h"

#include <algorithm>
#include <chrono>

#include "platform/Host.h"
#include "platform/SerialLine.h"

using namespace firmata;

namespace {
using Clock = std::chrono::steady_clock;

// The sampling interval asked for; the firmware raises it to its minimum.
constexpr unsigned kFastestSampling = 1;
// How often a question is repeated while the board stays silent.
constexpr int kAskAgainMs = 500;
// The first bytes heard are kept for the message of a device that is no board.
constexpr size_t kHeardKept = 16;

class Busy {
public:
    Busy(Host& host, const std::string& text) : host_(host) { host_.ShowBusy(text); }
    ~Busy() { host_.EndBusy(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Host& host_;
};

int MsUntil(Clock::time_point t) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

std::string Seconds(int ms) {
    const int tenths = (ms + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "," + std::to_string(tenths % 10) : "") + " s";
}
}  // namespace

int FirmataCircuit::PinOfChannel(int channel) const {
    const auto& pins = parser_.State().pins;
    for (size_t p = 0; p < pins.size(); ++p)
        if (pins[p].channel == channel) return int(p);
    return -1;
}

std::string FirmataCircuit::PinName(int pin) const {
    const auto& pins = parser_.State().pins;
    if (pin < 0 || pin >= int(pins.size())) return "Pin " + std::to_string(pin);
    const uint8_t channel = pins[size_t(pin)].channel;
    return channel != kNoChannel ? "A" + std::to_string(channel) : "D" + std::to_string(pin);
}

std::string FirmataCircuit::Layout() const {
    const auto& pins = parser_.State().pins;
    int channels = 0;
    while (PinOfChannel(channels) >= 0) ++channels;
    const int first = PinOfChannel(0);
    bool inOrder = first >= 0;
    for (int c = 1; c < channels && inOrder; ++c) inOrder = PinOfChannel(c) == first + c;
    // The boards StandardFirmata is built for, told by their pins and where A0 lies.
    const char* board = nullptr;
    if (inOrder && pins.size() == 20 && first == 14 && channels == 6) board = "Arduino Uno";
    if (inOrder && pins.size() == 22 && first == 14 && channels == 8) board = "Arduino Nano";
    if (inOrder && pins.size() == 70 && first == 54 && channels == 16) board = "Arduino Mega 2560";
    std::string t = std::string("Pinbelegung ") + (board ? std::string("wie ein ") + board : "unbekannt");
    if (channels == 0) return t + ", ohne analoge Pins";
    t += ", A0-A" + std::to_string(channels - 1);
    if (inOrder) return t + " auf den Pins " + std::to_string(first) + "-" + std::to_string(first + channels - 1);
    return t + " verstreut (A0 auf Pin " + std::to_string(first) + ")";
}

FirmataCircuit::FirmataCircuit(Host& host, ArduinoWiring wiring, FirmataTimes times)
    : host_(host), wiring_(std::move(wiring)), times_(times) {}

FirmataCircuit::~FirmataCircuit() { Release(); }

bool FirmataCircuit::Send(const Bytes& bytes) {
    if (!line_) return false;
    if (bytes.empty()) return true;
    sentTotal_ += bytes.size();
    if (sentLog_.size() < kHeardKept) sentLog_.insert(sentLog_.end(), bytes.begin(), bytes.end());
    std::string why;
    if (line_->Write(bytes.data(), bytes.size(), why)) return true;
    Lost(why);
    return false;
}

bool FirmataCircuit::Pump(int timeoutMs) {
    if (!line_) return false;
    std::vector<uint8_t> got;
    std::string why;
    if (!line_->Read(got, timeoutMs, why)) {
        Lost(why);
        return false;
    }
    for (size_t i = 0; i < got.size() && heard_.size() < kHeardKept; ++i) heard_.push_back(got[i]);
    parser_.Feed(got);
    return true;
}

template <class Done>
bool FirmataCircuit::WaitFor(int timeoutMs, Done done) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        const int left = MsUntil(deadline);
        if (left == 0 && Clock::now() >= deadline) return false;
        if (!Pump(left)) return false;
    }
    return true;
}

bool FirmataCircuit::OutputsSet() const {
    for (size_t p = 0; p < size_t(kMaxPorts); ++p)
        if (sentValid_[p] && (sent_[p] & outputMask_[p])) return true;
    return false;
}

Bytes FirmataCircuit::OffState() {
    Bytes out;
    for (size_t p = 0; p < size_t(kMaxPorts); ++p) {
        if ((outputMask_[p] | pullupMask_[p]) == 0) continue;
        // the input pins' bits of a port message are their pull-ups
        wanted_[p] = sent_[p] = pullupMask_[p];
        sentValid_[p] = true;
        Append(out, DigitalPort(int(p), wanted_[p]));
    }
    return out;
}

void FirmataCircuit::Lost(const std::string& why) {
    std::string text = why;
    // The zeros go out while the line still takes bytes; a board that keeps
    // its outputs set must be said to do so.
    if (line_ && OutputsSet()) {
        const std::unique_ptr<SerialLine> line = std::move(line_);
        const Bytes off = OffState();
        std::string ignored;
        if (!line->Write(off.data(), off.size(), ignored))
            text += "\nDie Ausgänge der Platine ließen sich nicht mehr auf 0 setzen.";
    }
    if (lost_.empty()) lost_ = text;
    line_.reset();
    outputsOpen_ = inputsOpen_ = false;
}

bool FirmataCircuit::Connect(std::string& reason) {
    if (line_) return true;
    lost_.clear();
    notes_.clear();
    parser_ = {};
    heard_.clear();
    sentLog_.clear();
    sentTotal_ = 0;
    sentValid_ = {};
    const std::string& device = wiring_.Device;
    if (device.empty()) {
        reason = "Für den Arduino ist keine serielle Schnittstelle gewählt.";
        return false;
    }
    Busy busy(host_,
              "Verbinde mit der Platine an " + device + " (bis zu " + Seconds(times_.boot + times_.answer) + ") ...");
    line_ = host_.Devices().OpenSerialLine(device, reason);
    if (!line_) return false;
    if (!Handshake(reason) || !PlaceLines(reason)) {
        line_.reset();
        lost_.clear();
        return false;
    }
    SetUpPins();
    if (!line_) {
        reason = lost_;
        lost_.clear();
        return false;
    }
    return true;
}

bool FirmataCircuit::Handshake(std::string& reason) {
    const BoardState& st = parser_.State();
    const auto start = Clock::now();
    const int total = times_.boot + times_.answer;
    const auto gone = [&] {
        reason = lost_;
        return false;
    };
    // A board reset by the opening says its version once booted; a line
    // without DTR (a pseudo-terminal) is asked at once.
    const bool resets = line_->ResetsOnOpen();
    auto heardVersion = [&] { return st.versionReports > 0; };
    bool ok = WaitFor(resets ? times_.boot : 0, heardVersion);
    while (!ok && line_) {
        const int left =
            total - int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        if (left <= 0) break;
        Bytes ask = QueryVersion();
        Append(ask, QueryFirmware());
        if (!Send(ask)) break;
        ok = WaitFor(std::min(left, kAskAgainMs), heardVersion);
    }
    if (!line_) return gone();
    if (!ok || st.protocolMajor < 2) {
        reason = "Das Gerät " + wiring_.Device + " antwortet nicht als Arduino mit StandardFirmata: ";
        if (ok)
            reason += "es meldet das Firmata-Protokoll " + std::to_string(st.protocolMajor) + "." +
                      std::to_string(st.protocolMinor) + ", gebraucht wird 2.x.";
        else if (heard_.empty())
            reason += "in " + Seconds(total) + " kam nichts zurück.";
        else {
            reason += "in " + Seconds(total) + " kam keine Versionsmeldung. Gehört (" + std::to_string(st.bytes) +
                      (st.bytes == 1 ? " Byte): " : " Bytes): ") + Hex(heard_.data(), heard_.size(), kHeardKept) + ".";
            const size_t n = std::min(heard_.size(), sentLog_.size());
            if (n > 0 && std::equal(heard_.begin(), heard_.begin() + long(n), sentLog_.begin()))
                reason += " Das Gerät schickt das Gesendete zurück.";
        }
        reason += "\nIst StandardFirmata aufgespielt (Arduino-IDE: Datei > Beispiele > Firmata > StandardFirmata)?";
        return false;
    }
    // StandardFirmata names itself after its version; ask when it did not.
    if (st.firmwareReports == 0) {
        if (!WaitFor(times_.answer / 4, [&] { return st.firmwareReports > 0; }) && line_) {
            if (!Send(QueryFirmware())) return gone();
            WaitFor(times_.answer, [&] { return st.firmwareReports > 0; });
        }
        if (!line_) return gone();
    }
    const uint32_t caps = st.capabilityResponses, maps = st.analogMappingResponses;
    Bytes ask = QueryCapabilities();
    Append(ask, QueryAnalogMapping());
    if (!Send(ask)) return gone();
    if (!WaitFor(times_.answer, [&] { return st.capabilityResponses > caps && st.analogMappingResponses > maps; })) {
        if (!line_) return gone();
        reason = "Die Platine an " + wiring_.Device + " nennt ihre Pins nicht (keine Antwort auf die Frage nach " +
                 (st.capabilityResponses > caps ? "den analogen Pins" : "den Fähigkeiten der Pins") + ").";
        return false;
    }
    return true;
}

bool FirmataCircuit::PlaceLines(std::string& reason) {
    const BoardState& st = parser_.State();
    const auto& pins = st.pins;
    outputMask_ = {}, pullupMask_ = {}, inputMask_ = {};
    std::string problems, missing;
    std::array<int, kMaxPins> usedBy;
    usedBy.fill(-1);
    for (int k = 0; k < kCircuitLines; ++k) {
        Line& line = lines_[size_t(k)];
        line = {};
        const int wired = wiring_.Pins[size_t(k)];
        const bool output = k < kCircuitOutputLines;
        if (wired < 0) {
            line.use = LineUse::Unused;
            continue;
        }
        // An analog input is where the board's own mapping puts its channel.
        const int pin = IsAnalogPin(wired) ? PinOfChannel(wired - kAnalogPinBase) : wired;
        line.pin = pin;
        const std::string what =
            CircuitLineName(k) + " auf " + (IsAnalogPin(wired) ? ArduinoPinText(wired) : PinName(pin));
        if (pin < 0) {
            // An Uno lacks the Nano's A6 and A7, which the usual wiring reads.
            const int channel = wired - kAnalogPinBase;
            if (!output && (channel == 6 || channel == 7)) {
                line.use = LineUse::Missing;
                missing +=
                    std::string(missing.empty() ? "" : ", ") + CircuitLineName(k) + " (" + ArduinoPinText(wired) + ")";
                continue;
            }
            problems += "\n" + what + ": diesen Pin hat die Platine nicht.";
            continue;
        }
        if (pin < kMaxPins && usedBy[size_t(pin)] >= 0) {
            problems += "\n" + what + ": den Pin hat schon " + CircuitLineName(usedBy[size_t(pin)]) + ".";
            continue;
        }
        if (pin < kMaxPins) usedBy[size_t(pin)] = k;
        if (pin < int(pins.size()) && pins[size_t(pin)].modes.empty()) {
            problems += "\n" + what + ": die Firmware gibt den Pin nicht frei" +
                        (pin <= 1 ? " (D0 und D1 tragen die serielle Verbindung)." : ".");
            continue;
        }
        if (pin >= int(pins.size())) {
            problems += "\n" + what + ": diesen Pin hat die Platine nicht.";
            continue;
        }
        const PinCapability& cap = pins[size_t(pin)];
        const int port = pin / kPortPins;
        const auto bit = uint8_t(1u << (pin % kPortPins));
        if (output) {
            if (!cap.Has(PinMode::Output)) {
                problems += "\n" + what + ": der Pin kann kein Ausgang sein.";
                continue;
            }
            outputMask_[size_t(port)] |= bit;
        } else if (cap.Has(PinMode::Input)) {
            inputMask_[size_t(port)] |= bit;
            pullupMask_[size_t(port)] |= bit;
        } else if (cap.Has(PinMode::Analog) && cap.channel != kNoChannel && cap.channel < kMaxChannels) {
            line.use = LineUse::Analog;
            line.channel = cap.channel;
            line.threshold = 1 << (std::max(cap.Resolution(PinMode::Analog), 1) - 1);
        } else {
            problems += "\n" + what + ": der Pin kann kein Eingang sein.";
        }
    }
    if (!problems.empty()) {
        size_t usable = 0;
        for (const auto& p : pins) usable += p.modes.empty() ? 0 : 1;
        reason = "Die Platine an " + wiring_.Device + " (" + Layout() + "; " + std::to_string(pins.size()) + " Pins, " +
                 std::to_string(usable) + " davon nutzbar) passt nicht zur Verdrahtung:" + problems;
        return false;
    }
    if (!missing.empty())
        notes_ = "Die Platine an " + wiring_.Device + " hat keine Pins A6 und A7 (wie ein Uno): " + missing +
                 (missing.find(',') == std::string::npos ? " liest" : " lesen") + " immer 0.";
    return true;
}

void FirmataCircuit::SetUpPins() {
    Bytes out;
    bool analog = false;
    for (int k = 0; k < kCircuitLines; ++k) {
        const Line& line = lines_[size_t(k)];
        if (line.use == LineUse::Unused || line.use == LineUse::Missing) continue;
        if (line.use == LineUse::Analog) {
            Append(out, SetPinMode(line.pin, PinMode::Analog));
            analog = true;
        } else if (k < kCircuitOutputLines) {
            Append(out, SetPinMode(line.pin, PinMode::Output));
        } else {
            const bool pullup = parser_.State().pins[size_t(line.pin)].Has(PinMode::Pullup);
            Append(out, SetPinMode(line.pin, pullup ? PinMode::Pullup : PinMode::Input));
        }
    }
    if (analog) Append(out, SamplingInterval(kFastestSampling));
    if (!Send(out)) return;
    Send(OffState());
}

Bytes FirmataCircuit::Reporting(bool on, bool analog) const {
    Bytes out;
    for (int p = 0; p < kMaxPorts; ++p)
        if (inputMask_[size_t(p)]) Append(out, ReportDigital(p, on));
    if (analog)
        for (const Line& line : lines_)
            if (line.use == LineUse::Analog) Append(out, ReportAnalog(line.channel, on));
    return out;
}

void FirmataCircuit::SendPorts(bool all) {
    Bytes out;
    for (int p = 0; p < kMaxPorts; ++p) {
        const auto i = size_t(p);
        if ((outputMask_[i] | pullupMask_[i]) == 0) continue;
        if (!all && sentValid_[i] && sent_[i] == wanted_[i]) continue;
        Append(out, DigitalPort(p, wanted_[i]));
        sent_[i] = wanted_[i];
        sentValid_[i] = true;
    }
    Send(out);
}

CircuitResult FirmataCircuit::Open(CircuitSide side) {
    std::string reason;
    if (!Connect(reason)) return CircuitResult::Fail(reason);
    if (side == CircuitSide::Outputs) {
        outputsOpen_ = true;
        return {};
    }
    if (inputsOpen_) return {};
    if (!Send(Reporting(true, true))) {
        reason = lost_;
        lost_.clear();
        return CircuitResult::Fail(reason);
    }
    inputsOpen_ = true;
    return {};
}

CircuitResult FirmataCircuit::WriteOutputs(uint8_t a1, uint8_t a3) {
    if (!outputsOpen_ || !line_) return {};
    const unsigned value = unsigned(a1) | (unsigned(a3 & 0x0F) << 8);
    wanted_ = pullupMask_;
    for (int k = 0; k < kCircuitOutputLines; ++k) {
        const Line& line = lines_[size_t(k)];
        if (line.use != LineUse::Digital || !(value & (1u << k))) continue;
        wanted_[size_t(line.pin / kPortPins)] |= uint8_t(1u << (line.pin % kPortPins));
    }
    SendPorts(false);
    // What the board reports meanwhile must not pile up in the driver.
    if (line_) Pump(0);
    if (lost_.empty()) return {};
    CircuitResult failed = CircuitResult::Fail(lost_);
    lost_.clear();
    return failed;
}

void FirmataCircuit::SwitchOff() {
    if (!outputsOpen_ || !line_) return;
    Send(OffState());
}

CircuitResult FirmataCircuit::MeasureInputs(uint8_t& e1) {
    CircuitResult result;
    auto failed = [&] {
        result.Status = CircuitStatus::Failed;
        result.Text = lost_;
        lost_.clear();
        return result;
    };
    if (!lost_.empty()) return failed();
    if (!inputsOpen_ || !line_) return result;
    const BoardState& st = parser_.State();
    // The answer to a version query marks where this cycle's inputs are in
    // the board's stream. From 2.4 on, switching a port's reporting on sends
    // its value as the pins are once the writes before it are done. Older
    // firmware reports changes only, and looks at its pins before it reads
    // the serial bytes of its next pass: the change a write makes comes after
    // the answer to a query sent with the write, but before the answer to a
    // query sent once that answer is here. Analog pins are sampled at the end
    // of a pass: the first sample after an answer was taken after the write.
    bool digital = false, analog = false;
    for (int p = 0; p < kMaxPorts; ++p) digital = digital || inputMask_[size_t(p)] != 0;
    for (const Line& line : lines_) analog = analog || line.use == LineUse::Analog;
    const bool reportsPins = st.Protocol() >= 204;
    Bytes ask = reportsPins ? Reporting(true, false) : Bytes{};
    Append(ask, QueryVersion());
    const uint32_t before = st.versionReports;
    if (!Send(ask)) return failed();
    bool answered = WaitFor(times_.measure, [&] { return st.versionReports > before; });
    if (answered && digital && !reportsPins) {
        if (!Send(QueryVersion())) return failed();
        answered = WaitFor(times_.measure, [&] { return st.versionReports > before + 1; });
    }
    if (!line_) return failed();
    if (!answered) {
        Lost("Die Platine an " + wiring_.Device + " antwortet nicht mehr (keine Antwort in " +
             std::to_string(times_.measure) + " ms).");
        return failed();
    }
    const auto sampled = [&] {
        for (const Line& line : lines_)
            if (line.use == LineUse::Analog &&
                st.analogMessages[size_t(line.channel)] <= st.analogMessagesAtVersion[size_t(line.channel)])
                return false;
        return true;
    };
    if (analog && !WaitFor(times_.measure, sampled)) {
        if (line_)
            Lost("Die Platine an " + wiring_.Device + " meldet ihre analogen Eingänge nicht mehr (kein Messwert in " +
                 std::to_string(times_.measure) + " ms).");
        return failed();
    }
    uint8_t value = 0;
    for (int k = kCircuitOutputLines; k < kCircuitLines; ++k) {
        const Line& line = lines_[size_t(k)];
        bool on = false;
        if (line.use == LineUse::Digital)
            on = (st.portValues[size_t(line.pin / kPortPins)] >> (line.pin % kPortPins)) & 1;
        else if (line.use == LineUse::Analog)
            on = st.analogValues[size_t(line.channel)] >= line.threshold;
        if (on) value |= uint8_t(1u << (k - kCircuitOutputLines));
    }
    e1 = value;
    return result;
}

void FirmataCircuit::Close(CircuitSide side) {
    if (side == CircuitSide::Outputs) {
        outputsOpen_ = false;
        return;
    }
    if (!inputsOpen_) return;
    inputsOpen_ = false;
    Send(Reporting(false, true));
}

void FirmataCircuit::Release() {
    // The pins keep their levels when the line closes: the outputs go to 0
    // first, whether or not they are still open (a reset closes them as they are).
    if (line_) Send(OffState());
    Close(CircuitSide::Inputs);
    Close(CircuitSide::Outputs);
    line_.reset();
}

std::string FirmataCircuit::Describe() const {
    const BoardState& st = parser_.State();
    size_t digital = 0, analog = 0, analogOnly = 0;
    for (const auto& p : st.pins) {
        const bool d = p.Has(PinMode::Input) || p.Has(PinMode::Output);
        digital += d ? 1 : 0;
        if (p.channel != kNoChannel) {
            ++analog;
            analogOnly += d ? 0 : 1;
        }
    }
    std::string t = "Verbunden mit " + wiring_.Device +
                    ".\nFirmware: " + (st.firmwareName.empty() ? std::string("(ohne Namen)") : st.firmwareName);
    if (st.firmwareReports > 0)
        t += ", Version " + std::to_string(st.firmwareMajor) + "." + std::to_string(st.firmwareMinor);
    t += "\nFirmata-Protokoll " + std::to_string(st.protocolMajor) + "." + std::to_string(st.protocolMinor);
    t += "\n" + std::to_string(st.pins.size()) + " Pins: " + std::to_string(digital) + " digital, " +
         std::to_string(analog) + " analog";
    if (analogOnly) t += " (" + std::to_string(analogOnly) + " davon nur analog)";
    t += "\n" + Layout();
    if (!notes_.empty()) t += "\n" + notes_;
    return t;
}

bool FirmataCircuit::Test(std::string& text) {
    const bool connected = Connected();
    if (!Connect(text)) return false;
    text = Describe();
    if (!connected) Release();
    return true;
}
