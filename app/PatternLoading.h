// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pattern's loads and steps with their boxes (no owner), for the main
// dialog and --run alike.
#include <string>

#include "pattern/PatternProgram.h"

class Dialog;
class Host;
class ValueConverter;

void ShowPatternMessage(Host& host, const PatternMessage& message);
// Shows the load's refusals, takes it, then shows its success; true when it
// loaded.
bool TakePatternLoad(Host& host, PatternProgram& pattern, PatternLoad load);
// Lets the user pick a pattern file (hint, file dialog in the program's
// folder), then reads, parses, checks and takes it. statusText becomes " " +
// the chosen file name.
bool LoadPattern(Host& host, Dialog* owner, PatternProgram& pattern, const ValueConverter& converter,
                 std::string& statusText);
bool ReadPatternFile(Host& host, PatternProgram& pattern, const ValueConverter& converter, const std::string& path);
bool LoadPatternText(Host& host, PatternProgram& pattern, const ValueConverter& converter, const std::string& text);
// One step; false, its refusal shown, when nothing is loaded.
bool AdvancePatternStep(Host& host, PatternProgram& pattern);
