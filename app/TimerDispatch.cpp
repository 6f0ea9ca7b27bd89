// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "app/CMainDialog.h"
#include "platform/Path.h"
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

void CMainDialog::PatternStepTick() {
    if (pattern_.LimitReached()) {
        StopPattern();
        if (recording_.FileIsOpen()) StopProtocol();
        return;
    }
    if (!pattern_.NextStep()) {
        ResetProgram();
        return;
    }
    cycle_.RegisterA1 = uint8_t(pattern_.StepValue() & 0xFF);
    cycle_.RegisterA3 = uint8_t(pattern_.StepValue() >> 8);
    RunCycle(CycleStep::Pattern, CycleRecord::Write);
    // the cycle stops the run when it refuses the value
    if (!pattern_.Stepping()) return;
    pattern_.ArmNextStep(cycle_.Active().Pacing(), cycle_.PauseMs());
}

void CMainDialog::ProtocolCycleTick() {
    if (pattern_.LimitReached()) {
        if (recording_.WithPattern()) StopPattern();
        StopProtocol();
        return;
    }
    RunCycle(CycleStep::Other, CycleRecord::Write);
}

// A recording lasts what the user set: it ends first, then the box says so.
void CMainDialog::ProtocolDurationTick() {
    const int seconds = recording_.Duration();  // the stop puts the field back to 10
    if (recording_.WithPattern()) StopPattern();
    StopProtocol();
    const ProtocolRecorder& recorder = recording_.Recorder();
    const int64_t lines = recorder.FileLines;
    std::string text = "Die Aufzeichnung ist nach " + std::to_string(seconds) +
                       (seconds == 1 ? " Sekunde" : " Sekunden") + " beendet.\n\n" + std::to_string(lines) +
                       (lines == 1 ? " Zeile steht" : " Zeilen stehen") + " in der Datei „" +
                       PathFileName(recorder.FilePath) + "“.";
    MessageBox(text, GetHost().ProgramName(), MsgIcon::Information);
}
