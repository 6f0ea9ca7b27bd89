// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table of connection kinds: everything that differs between the PC
// ports, an Arduino, a GPIO chip, ... in one row each. The window "Anschluss"
// takes its choices from it, Connection.txt its "kind" names and keys, the
// command line its options, --help its lines and its exclusions; the main
// window and the commands make their circuit with it and never ask which
// kind it is.
//
// Adding a kind: its class behind the seam (class MyBoard : public Circuit,
// in its own files, with its tests against the real peer); its value in
// ConnectionKind and its settings' struct in ConnectionSetting
// (ports/Connection.h), which keeps at least its option's value; its radio
// button's number in res/ResourceIds.h; and one row in kConnectionKinds
// (ConnectionKinds.cpp) naming all of the above. The manual page and the
// README name every kind by hand (README, "Adding a kind of hardware"). A
// raw device it needs that no host opens yet (a serial line, a GPIO chip,
// ...) is one opener in platform/DeviceOpeners.h, made for every host in
// platform/linux/LinuxDevices.cpp.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ports/Circuit.h"
#include "ports/Connection.h"

class Host;

// What the main window's two choices ("LPT Basisadresse", "Gameport
// Adresse") offer instead of addresses: one item each, the board's pins or
// the chip.
struct ConnectionSides {
    std::string OutputsItem, InputsItem;
};

// How a key of Connection.txt was taken by its kind.
enum class KeyTaken : uint8_t { Taken, Unknown, Bad };

struct ConnectionKindRow {
    ConnectionKind Kind;
    // Connection.txt: "kind=" and this name.
    std::string_view FileName;
    // The window "Anschluss": its radio button and the button's text, with
    // '&' before the mnemonic (unique in that window).
    int ChoiceControl;
    std::string_view ChoiceText;
    // The command line: the option that names the device instead of the PC
    // ports ("--arduino"), its value in --help ("GERÄT"), the message when
    // it has none, and the help lines of --check and --run. Empty Option: the
    // kind has no option of its own (the PC ports have their addresses).
    std::string_view Option, OptionValue, OptionMissing, CheckHelp, RunHelp;
    // Connection.txt: the prefix of the kind's keys ("arduino" for
    // "arduino.device", "arduino.A1.0"); empty: the kind keeps none.
    std::string_view KeyPrefix;
    // Writes the kind's keys ("arduino.device=...\n", one a line).
    void (*FormatKeys)(const ConnectionSetting&, std::string& text);
    // Takes one of its keys (the name after "prefix."); Bad with the problem
    // in German.
    KeyTaken (*TakeKey)(ConnectionSetting&, std::string_view name, std::string_view value, std::string& problem);
    // The kind's settings as a whole (two bits on one pin); false with the problem.
    bool (*CheckKeys)(const ConnectionSetting&, std::string& problem);
    // Its settings back to their defaults ("Standardzuordnung"); null: none to reset.
    void (*DefaultWiring)(ConnectionSetting&);
    // Takes the command line option's value (the device) into the setting.
    void (*TakeOption)(ConnectionSetting&, const std::string& value);
    // The circuit of a setting, not yet opened (nothing is touched until a
    // side is).
    std::unique_ptr<Circuit> (*Make)(Host&, const ConnectionSetting&);
    // "Verbindung testen": connects, says what answered and lets go again;
    // null: nothing to test (the text says why).
    CircuitResult (*Test)(Host&, const ConnectionSetting&);
    // The main window's two items; null: the kind's sides are the PC
    // ports' addresses, and the window keeps its own PC ports instead of
    // calling Make, so every other kind needs it.
    ConnectionSides (*Sides)(const ConnectionSetting&);
};

// Every kind, in the window's order.
std::span<const ConnectionKindRow> ConnectionKinds();
const ConnectionKindRow& KindRow(ConnectionKind kind);
// The row whose option is name ("--gpio"); null for none.
const ConnectionKindRow* KindOfOption(std::string_view name);

// The circuit of the setting's kind, not yet opened.
std::unique_ptr<Circuit> MakeConnection(Host& host, const ConnectionSetting& setting);
// "Verbindung testen" for the setting's kind: Done with what answered, else
// why not.
CircuitResult TestConnection(Host& host, const ConnectionSetting& setting);
// The main window's two items for the setting; empty items: its sides are
// the PC ports' addresses.
ConnectionSides SidesOf(const ConnectionSetting& setting);
