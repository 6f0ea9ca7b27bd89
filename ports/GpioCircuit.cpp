// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/GpioCircuit.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/Host.h"

namespace {
// Header pin of GPIO0 ... GPIO27 on every 40-pin Raspberry Pi.
constexpr int kHeaderPins[28] = {27, 28, 3,  5,  7,  29, 31, 26, 24, 21, 19, 23, 32, 33,
                                 8,  10, 36, 11, 12, 35, 38, 40, 15, 16, 18, 22, 37, 13};

bool ParseOffset(const std::string& s, unsigned& offset) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, offset);
    return !s.empty() && ec == std::errc() && p == end;
}

std::string LineText(const GpioChipInfo& chip, unsigned offset) {
    const std::string& name = offset < chip.LineNames.size() ? chip.LineNames[offset] : std::string();
    return "Leitung " + std::to_string(offset) + (name.empty() ? "" : " (" + name + ")");
}
}  // namespace

int RaspberryPiHeaderPin(std::string_view lineName) {
    if (lineName == "ID_SDA" || lineName == "ID_SD") return kHeaderPins[0];
    if (lineName == "ID_SCL" || lineName == "ID_SC") return kHeaderPins[1];
    const int n = GpioNumberOfName(lineName);
    return n >= 0 && size_t(n) < std::size(kHeaderPins) ? kHeaderPins[n] : 0;
}

std::string GpioChipWanted(const GpioWiring& wiring) {
    if (!wiring.Chip.empty()) return wiring.Chip;
    unsigned offset = 0;
    for (const auto& line : wiring.Lines)
        if (!line.empty() && !ParseOffset(line, offset)) return line;
    return {};
}

bool ResolveGpioLines(const GpioChipInfo& chip, const GpioWiring& wiring, std::array<unsigned, kCircuitLines>& offsets,
                      std::string& reason) {
    const std::string title = GpioChipTitle(chip);
    // Every name the chip lacks is said at once, so one edit of the wiring
    // mends them all; any other fault is said when none is missing.
    std::vector<std::string> missing;
    std::string problem;
    std::array<bool, kCircuitLines> found{};
    for (int i = 0; i < kCircuitLines; ++i) {
        const std::string& entry = wiring.Lines[size_t(i)];
        const int named = GpioLineOfName(chip, entry);
        unsigned offset = 0;
        std::string fault;
        if (entry.empty()) {
            fault = "Für " + CircuitLineName(i) + " ist keine Leitung des GPIO-Chips angegeben.";
        } else if (named >= 0) {
            offset = unsigned(named);
        } else if (!ParseOffset(entry, offset)) {
            missing.push_back("„" + entry + "“ (für " + CircuitLineName(i) + ")");
            continue;
        } else if (offset >= chip.LineCount) {
            fault = "Der GPIO-Chip " + title + " hat zu wenige Leitungen: " + CircuitLineName(i) + " ist auf Leitung " +
                    entry + " gelegt, die höchste ist " +
                    (chip.LineCount ? std::to_string(chip.LineCount - 1) : std::string("keine")) + ".";
            if (chip.LineCount < kCircuitLines)
                fault += " Die Schaltung braucht " + std::to_string(kCircuitLines) + " Leitungen.";
        }
        for (int j = 0; j < i && fault.empty(); ++j)
            if (found[size_t(j)] && offsets[size_t(j)] == offset)
                fault = "Die " + LineText(chip, offset) + " des GPIO-Chips " + title + " ist zweimal gelegt: für " +
                        CircuitLineName(j) + " und für " + CircuitLineName(i) + ".";
        if (!fault.empty()) {
            if (problem.empty()) problem = fault;
            continue;
        }
        offsets[size_t(i)] = offset;
        found[size_t(i)] = true;
    }
    if (missing.empty() && problem.empty()) return true;
    if (missing.size() == 1) {
        reason = "Der GPIO-Chip " + title + " hat keine Leitung " + missing.front() + ".";
    } else if (!missing.empty()) {
        reason = "Der GPIO-Chip " + title + " hat " + std::to_string(missing.size()) + " Leitungen der Belegung nicht:";
        for (const std::string& m : missing) reason += "\n" + m;
    } else {
        reason = problem;
    }
    return false;
}

GpioCircuit::GpioCircuit(Host& host, GpioWiring wiring) : host_(host), wiring_(std::move(wiring)) {}

GpioCircuit::~GpioCircuit() { Release(); }

const GpioChipInfo* GpioCircuit::Chip() const { return chip_ ? &chip_->Info() : nullptr; }

bool GpioCircuit::Claim(std::string& reason) {
    if (lines_) return true;
    const std::string wanted = GpioChipWanted(wiring_);
    if (wanted.empty()) {
        reason = "Kein GPIO-Chip angegeben: die Belegung nennt nur Nummern. Bitte den Chip wählen.";
        return false;
    }
    std::unique_ptr<GpioChip> chip = host_.Devices().OpenGpioChip(wanted, reason);
    if (!chip) return false;
    std::array<unsigned, kCircuitLines> offsets{};
    const GpioChipInfo& info = chip->Info();
    if (info.LineCount < kCircuitLines) {
        reason = "Der GPIO-Chip " + GpioChipTitle(info) + " hat zu wenige Leitungen: die Schaltung braucht " +
                 std::to_string(kCircuitLines) + ".";
        return false;
    }
    if (!ResolveGpioLines(info, wiring_, offsets, reason)) return false;
    const std::vector<unsigned> outputs(offsets.begin(), offsets.begin() + kCircuitOutputLines);
    const std::vector<unsigned> inputs(offsets.begin() + kCircuitOutputLines, offsets.end());
    std::unique_ptr<GpioRequest> lines = chip->Request(outputs, inputs, reason);
    if (!lines) return false;
    chip_ = std::move(chip);
    lines_ = std::move(lines);
    return true;
}

CircuitResult GpioCircuit::Open(CircuitSide side) {
    std::string reason;
    if (!Claim(reason)) return CircuitResult::Fail(reason);
    (side == CircuitSide::Outputs ? outputsOpen_ : inputsOpen_) = true;
    return {};
}

CircuitResult GpioCircuit::WriteOutputs(uint8_t a1, uint8_t a3) {
    if (!outputsOpen_ || !lines_) return {};
    std::string reason;
    if (lines_->SetOutputs(uint32_t(a1) | uint32_t(a3 & 0x0F) << 8, reason)) return {};
    Drop();  // the chip is gone; a later open looks for it again
    return CircuitResult::Fail(reason);
}

void GpioCircuit::SwitchOff() {
    if (!outputsOpen_ || !lines_) return;
    std::string ignored;
    lines_->SetOutputs(0, ignored);
}

CircuitResult GpioCircuit::MeasureInputs(uint8_t& e1) {
    if (!lines_ || !inputsOpen_) return {};
    std::string reason;
    uint32_t bits = 0;
    if (lines_->GetInputs(bits, reason)) {
        e1 = uint8_t(bits & 0xFF);
        return {};
    }
    Drop();  // the chip is gone; a later open looks for it again
    return CircuitResult::Fail(reason);
}

void GpioCircuit::Close(CircuitSide side) { (side == CircuitSide::Outputs ? outputsOpen_ : inputsOpen_) = false; }

void GpioCircuit::Release() {
    // Zeros while the lines are still held: released lines fall back to
    // their pull, which may be high.
    if (lines_) {
        std::string ignored;
        lines_->SetOutputs(0, ignored);
    }
    Drop();
}

void GpioCircuit::Drop() {
    lines_.reset();
    chip_.reset();
    outputsOpen_ = inputsOpen_ = false;
}
