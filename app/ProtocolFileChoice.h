// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a protocol is saved: the recording's file and the list's
// "Speichern unter" both ask for a name and add the date and time to it.
#include <optional>
#include <string>

class Dialog;

// The save dialog of a protocol name: a chosen path, or none.
std::optional<std::string> ChooseProtocolFile(Dialog& owner);
// folder + title + "_" + the name of now, for a chosen path.
std::string DatedProtocolPath(Dialog& owner, const std::string& chosen);
