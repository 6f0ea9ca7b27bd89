// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "app/CMainDialog.h"
#include "app/PatternLoading.h"
#include "res/ResourceIds.h"

void CMainDialog::OnPatternLimited() {
    UpdateData(true);
    ListSuppressed = 0;
    UpdateData(false);
}

// An endless run would fill the list without end.
void CMainDialog::OnPatternEndless() {
    UpdateData(true);
    ListSuppressed = 1;
    UpdateData(false);
}

void CMainDialog::OnPatternCriterion() { DefaultPatternCriterion = ComboSelection(IDC_PATTERN_CRITERION); }

void CMainDialog::RunPattern() {
    UpdateData(true);
    // The timers tick under a box of that read: a recording that ended
    // meanwhile took the panel to "Aus" and the pattern with it.
    if (!PatternOffered()) return;
    for (int id : {IDC_PATTERN_LIMITED, IDC_PATTERN_DURATION, IDC_PATTERN_CRITERION, IDC_PATTERN_ENDLESS})
        Enable(id, false);
    PatternCounter.Start();
    // An earlier run's or recording's limit must not end this run.
    StopRequested = false;
    Recorder.LastListedA1.clear();
    if (PatternCriterion(ComboSelection(IDC_PATTERN_CRITERION)) == PatternCriterion::Milliseconds &&
        DefaultPatternDuration < 10)
        DefaultPatternDuration = 10;
    SetTimer(ID_TIMER_PATTERN_STEP, 1);
    if (PatternEndless == PatternLimited && PatternCriterion(DefaultPatternCriterion) == PatternCriterion::Milliseconds)
        SetTimer(ID_TIMER_PATTERN_DURATION, unsigned(std::max(DefaultPatternDuration, 0)));
    UpdateData(false);
}

void CMainDialog::PatternStepTick() {
    if (StopRequested) {
        StopPattern();
        if (Recorder.FileIsOpen()) StopProtocol();
        return;
    }
    PatternCounter.StepBegins(Pattern.Cursor);
    if (!AdvancePatternStep(GetHost(), Pattern)) {
        ResetProgram();
        return;
    }
    Cycle.RegisterA1 = uint8_t(Pattern.CurrentValue & 0xFF);
    Cycle.RegisterA3 = uint8_t(Pattern.CurrentValue >> 8);
    RunCycle(CycleStep::Pattern, CycleRecord::Write);
    // the cycle stops the run when it refuses the value
    if (!TimerRunning(ID_TIMER_PATTERN_STEP)) return;
    if (Cycle.Active().Pacing() == RowPacing::OnDeadline)
        SetTimerFromDue(ID_TIMER_PATTERN_STEP, Pattern.CurrentTime + Cycle.PauseMs());
    else
        SetTimer(ID_TIMER_PATTERN_STEP, Pattern.CurrentTime);
}

// Counting for the stop criterion, at the end of a step's cycle. Returns
// true when a recording of its own ends at once; the caller stops it after
// the step's line is listed and written, so the last row is not lost.
// Without such a recording the last row keeps its time and the next tick
// stops the run.
bool CMainDialog::CountPatternStep() {
    if (PatternEndless != PatternLimited) return false;
    const auto criterion = PatternCriterion(DefaultPatternCriterion);
    if (!PatternCounter.CountStep(criterion, DefaultPatternDuration, Pattern.Cursor)) return false;
    StopRequested = true;
    return criterion == PatternCriterion::Passes && ProtocolMode == ProtocolWithoutPattern && Recorder.FileIsOpen();
}

// The panel returns to "ready to load" before the last cycle: a failed
// measurement there resets the program, and its "Aus" must stand.
void CMainDialog::StopPattern() {
    KillTimer(ID_TIMER_PATTERN_STEP);
    KillTimer(ID_TIMER_PATTERN_DURATION);
    PatternCounter.LastStepIndex = 0;
    SetPatternPanel(false);
    Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
    SwitchOffAndRunCycle();
}
