// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Connection.txt in the settings folder: the connection chosen in the window
// "Anschluss" and the wiring of each kind, as UTF-8 lines "key=value":
//
//   kind=arduino                 pc-ports, arduino or gpio-chip
//   arduino.device=/dev/ttyACM0
//   arduino.A1.0=2               a Firmata pin for each of the twenty bits
//   gpio.chip=pinctrl-rp1        name, label or path of the chip
//   gpio.E1.7=GPIO27             a line name or offset for each bit
//
// Empty lines and lines starting with '#' are comments. "kind" must be
// there; a key left out keeps its default. A key twice, an unknown key, a
// value that does not fit it or bytes that are not UTF-8 make the whole file
// bad: the PC ports are used then, and Settings.dat is never touched. A bad
// value of a kind not chosen only sets that kind's keys back to their
// defaults. The kinds and their keys come from ports/ConnectionKinds.h.
#include <string>
#include <string_view>

#include "platform/FileIo.h"
#include "ports/Connection.h"

class Host;

std::string ConnectionFilePath(Host& host);

// The file's bytes for a setting; every kind's keys are kept, whichever is chosen.
std::string FormatConnectionFile(const ConnectionSetting& setting);

struct ConnectionParse {
    bool Ok = true;
    ConnectionSetting Setting;  // the PC ports when not Ok
    int Line = 0;               // the first bad line (1 on), 0: the file as a whole
    std::string Problem;        // German, when not Ok
};
ConnectionParse ParseConnectionFile(std::string_view bytes);

struct ConnectionLoad {
    enum class State { Loaded, Missing, Unreadable, Bad };
    State Result = State::Missing;
    ConnectionSetting Setting;  // the PC ports unless Loaded
    // German, for a box: why the file was not taken (empty when Loaded or
    // Missing: a first start has no file and needs no word about it).
    std::string Note;
    // The same without its consequence, for a caller that does not fall back.
    std::string Reason;
};
ConnectionLoad LoadConnectionFile(Host& host);

// Writes the file whole or not at all; a failure says why, for the caller's box.
SaveResult SaveConnectionFile(Host& host, const ConnectionSetting& setting);
