// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PatternLoading.h"

#include <utility>

#include "platform/FileChoice.h"
#include "platform/Host.h"
#include "platform/Path.h"

void ShowPatternMessage(Host& host, const PatternMessage& message) {
    host.MessageBoxWithoutOwner(message.Text, message.Caption, message.Icon);
}

bool TakePatternLoad(Host& host, PatternProgram& pattern, PatternLoad load) {
    for (const PatternMessage& refusal : load.Refusals) ShowPatternMessage(host, refusal);
    const auto loaded = pattern.Take(std::move(load));
    if (loaded) ShowPatternMessage(host, *loaded);
    return loaded.has_value();
}

bool LoadPattern(Host& host, Dialog* owner, PatternProgram& pattern, const ValueConverter& converter,
                 std::string& statusText) {
    const FileDialogRequest req = OpenFileRequest(host, "TXT Tabellen (*.txt)|*.txt||", "txt");
    ShowPatternMessage(host, PatternProgram::LoadHint());
    const auto chosen = ChooseFileWithExtension(host, owner, req, "TXT");
    if (!chosen) return false;
    statusText = " " + PathFileName(*chosen);
    return ReadPatternFile(host, pattern, converter, *chosen);
}

bool ReadPatternFile(Host& host, PatternProgram& pattern, const ValueConverter& converter, const std::string& path) {
    return TakePatternLoad(host, pattern, PatternProgram::ReadFile(converter, path));
}

bool LoadPatternText(Host& host, PatternProgram& pattern, const ValueConverter& converter, const std::string& text) {
    return TakePatternLoad(host, pattern, PatternProgram::FromText(converter, text));
}

bool AdvancePatternStep(Host& host, PatternProgram& pattern) {
    const auto refusal = pattern.AdvancePatternStep();
    if (refusal) ShowPatternMessage(host, *refusal);
    return !refusal;
}
