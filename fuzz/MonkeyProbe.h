// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the action fuzzer's invariants read from the main dialog. It reaches
// the dialog's inner state through the tests' one probe, so a renamed or
// moved field costs one line there.
#include <cstddef>
#include <cstdint>

#include "tests/MainProbe.h"

namespace probe {

inline bool SimulateOn(const CMainDialog& d) { return Simulated(d); }

struct PatternTableSizes {
    bool loaded = false;
    int64_t cursor = 0;
    size_t nextSteps = 0, values = 0, times = 0;
};
inline PatternTableSizes Pattern(const CMainDialog& d) {
    const PatternProgram& p = PatternTables(d);
    return {p.Loaded, p.Cursor, p.NextSteps.size(), p.Values.size(), p.Times.size()};
}

// The windows beside the main one, when they were opened and are shown.
inline const CPatternEditorDialog* ShownEditor(const CMainDialog& d) {
    const CPatternEditorDialog* w = d.PatternEditorWindow();
    return w && !w->IsEnded() ? w : nullptr;
}
inline const CCircuitCheckDialog* ShownCheckWindow(const CMainDialog& d) {
    const CCircuitCheckDialog* w = d.CheckWindow();
    return w && !w->IsEnded() ? w : nullptr;
}
inline bool CheckShowsOnlyDiffering(const CCircuitCheckDialog& w) { return w.OnlyDiffering != 0; }

}  // namespace probe
