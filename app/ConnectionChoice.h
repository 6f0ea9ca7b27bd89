// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What differs between the kinds of connection, in one place: making the
// circuit, testing it for the window "Anschluss", and how the main window's
// two choices name its sides. A new kind of hardware adds its class, its
// cases here and its tests.
#include <memory>
#include <string>

#include "ports/Circuit.h"
#include "ports/Connection.h"

class Host;

// The circuit of a setting, not yet opened (nothing is touched until a side
// is). Null with a German reason when the kind cannot be made here.
std::unique_ptr<Circuit> MakeConnection(Host& host, const ConnectionSetting& setting, std::string& reason);

// "Verbindung testen": connects, says what answered (firmware, version,
// pins; the chip and its lines) and lets go again. False with the reason.
bool TestConnection(Host& host, const ConnectionSetting& setting, std::string& text);

// What the main window's two choices ("LPT Basisadresse", "Gameport
// Adresse") offer instead of addresses: one item each, the board's pins or the chip.
struct ConnectionSides {
    std::string OutputsItem, InputsItem;
};
ConnectionSides SidesOf(const ConnectionSetting& setting);
