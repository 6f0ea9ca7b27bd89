// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The empty pattern form, written from the template compiled in.
#include <string>

#include "platform/FileIo.h"

// Writes the form to path (replacing a file there), whole or not at all.
SaveResult WritePatternForm(const std::string& path);
