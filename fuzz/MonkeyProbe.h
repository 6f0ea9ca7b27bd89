// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the action fuzzer's invariants read from the main dialog. Everything
// it needs of the dialog's inner state goes through here, so a renamed or
// moved field costs one line in this file.
#include <cstddef>
#include <cstdint>

#include "app/CCircuitCheckDialog.h"
#include "app/CMainDialog.h"
#include "app/CPatternEditorDialog.h"

namespace probe {

inline bool SimulateOn(const CMainDialog& d) { return d.Cycle.SimulatePorts; }

struct PatternTables {
    bool loaded = false;
    int64_t cursor = 0;
    size_t nextSteps = 0, values = 0, times = 0;
};
inline PatternTables Pattern(const CMainDialog& d) {
    return {d.Pattern.Loaded, d.Pattern.Cursor, d.Pattern.NextSteps.size(), d.Pattern.Values.size(),
            d.Pattern.Times.size()};
}

inline bool ProtocolFileIsOpen(const CMainDialog& d) { return d.Recorder.FileIsOpen(); }

// The windows beside the main one, when they were opened and are shown.
inline const CPatternEditorDialog* Editor(const CMainDialog& d) {
    return d.PatternEditorWindow && !d.PatternEditorWindow->IsEnded() ? d.PatternEditorWindow.get() : nullptr;
}
inline const CCircuitCheckDialog* CheckWindow(const CMainDialog& d) {
    return d.CheckWindow && !d.CheckWindow->IsEnded() ? d.CheckWindow.get() : nullptr;
}
inline bool CheckShowsOnlyDiffering(const CCircuitCheckDialog& w) { return w.OnlyDiffering != 0; }

}  // namespace probe
