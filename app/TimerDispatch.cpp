// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "res/ResourceIds.h"

// A tick whose previous tick of the same timer still waits in a box never
// gets here (the framework drops it), so a refused value at 1 ms steps shows
// one box, not a growing stack of them.
void CMainDialog::OnTimer(int id) {
    switch (id) {
    case ID_TIMER_PATTERN_STEP: PatternStepTick(); break;
    case ID_TIMER_PATTERN_DURATION: StopPattern(); break;
    case ID_TIMER_PROTOCOL_CYCLE: ProtocolCycleTick(); break;
    case ID_TIMER_PROTOCOL_DURATION: ProtocolDurationTick(); break;
    case ID_TIMER_CHECK: CircuitCheckTick(); break;
    default: break;
    }
}

void CMainDialog::ProtocolCycleTick() {
    if (StopRequested) {
        if (ProtocolMode == ProtocolWithPattern) StopPattern();
        StopProtocol();
        return;
    }
    Cycle.RunIoCycle(CycleStep::Other, CycleRecord::Write);
}

void CMainDialog::ProtocolDurationTick() {
    // recording goes on while the box is open
    MessageBox("", GetHost().ProgramName(), MsgIcon::None);
    if (ProtocolMode == ProtocolWithPattern) StopPattern();
    StopProtocol();
}
