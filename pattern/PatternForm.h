// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The empty pattern form, written from the template compiled in.
#include <string>

class Host;

// Writes the form to path (replacing a file there); when the file cannot be
// written, says so (no owner) and returns false.
bool WritePatternForm(Host& host, const std::string& path);
