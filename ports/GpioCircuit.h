// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The circuit on a GPIO chip (a Raspberry Pi's header, a USB GPIO board):
// the twenty lines of the wiring held in one request while a side is open.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/GpioChip.h"
#include "ports/Circuit.h"
#include "ports/Connection.h"

class Host;

// The pin of a Raspberry Pi's 40-pin header a line of its chip leads to
// ("GPIO17" -> 11, "ID_SDA" -> 27); 0 for a line the header lacks.
int RaspberryPiHeaderPin(std::string_view lineName);

// What the wiring asks of a chip: the chip to look for when the wiring
// names none (its first line that is not a number, else empty).
std::string GpioChipWanted(const GpioWiring& wiring);

// The wiring's lines on a chip: an entry that is a line's name is that line
// (on a Raspberry Pi's header chip "GPIOn" is line n where no line has that
// name), else a decimal entry is an offset. False with a German reason for
// the names the chip lacks (all of them), else for an empty entry, a chip
// with fewer lines than the wiring needs, or a line wired twice.
bool ResolveGpioLines(const GpioChipInfo& chip, const GpioWiring& wiring, std::array<unsigned, kCircuitLines>& offsets,
                      std::string& reason);

class GpioCircuit : public Circuit {
public:
    GpioCircuit(Host& host, GpioWiring wiring);
    ~GpioCircuit() override;

    CircuitResult Open(CircuitSide side) override;
    CircuitResult WriteOutputs(uint8_t a1, uint8_t a3) override;
    void SwitchOff() override;
    CircuitResult MeasureInputs(uint8_t& e1) override;
    void Close(CircuitSide side) override;
    void Release() override;
    RowPacing Pacing() const override { return RowPacing::OnDeadline; }

    const GpioWiring& Wiring() const { return wiring_; }
    // The chip held, for the window's and the messages' texts; null while none is.
    const GpioChipInfo* Chip() const;

private:
    bool Claim(std::string& reason);
    void Drop();

    Host& host_;
    GpioWiring wiring_;
    std::unique_ptr<GpioChip> chip_;
    std::unique_ptr<GpioRequest> lines_;
    bool outputsOpen_ = false;
    bool inputsOpen_ = false;
};
