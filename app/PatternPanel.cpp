// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "app/CPatternEditorDialog.h"
#include "app/PatternLoading.h"
#include "res/ResourceIds.h"

void CMainDialog::OnLoadPattern() {
    // The load's boxes leave the window usable; a second load from under
    // them would nest without end.
    if (PatternLoadOpen) return;
    PatternLoadOpen = true;
    const unsigned resets = ResetsDone;
    UpdateData(true);
    // A load whose panel was switched off meanwhile ("Aus", a reset) counts
    // as cancelled.
    const bool loaded = LoadPattern(GetHost(), this, Pattern, Converter, PatternStatusText);
    PatternLoadOpen = false;
    if (loaded && IsEnabled(IDC_PATTERN_LOAD)) {
        UpdateData(false);
        ResetProtocolList();
        SetPatternPanel(true);
        UpdateData(false);
        return;
    }
    // A reset or the viewer took the program over under the boxes and left
    // it as it must stay: no cycle of zeros behind the viewer's lines.
    if (ResetsDone != resets || ProtocolLoaded) {
        UpdateData(false);
        return;
    }
    StopPattern();
    SwitchOutputsOff();
    OutputSignalMode = SignalOff;
    UpdateData(false);
}

void CMainDialog::OpenPatternEditor() {
    if (!PatternEditorWindow) PatternEditorWindow = std::make_unique<CPatternEditorDialog>(*this);
    const bool hidden = PatternEditorWindow->IsEnded();
    // A window of its own, as the timing diagram: it lives with the main dialog.
    PatternEditorWindow->Create(nullptr);
    if (hidden) PatternEditorWindow->Reopened();
}

// The panel holds the pattern from its load until it returns to "ready to
// load" or "Aus"; the tables may stay loaded beyond (a run goes on behind it).
bool CMainDialog::PatternOffered() const { return Pattern.Loaded && IsEnabled(IDC_PATTERN_RUN); }

bool CMainDialog::PatternLoadOffered() const {
    return IsEnabled(IDC_PATTERN_LOAD) && IsWindowEnabled() && !PatternLoadOpen;
}

// "Muster laden" without its hint and file dialog: the pattern editor hands
// over its table, which goes through the same checks, boxes and panel states.
bool CMainDialog::LoadPatternText(const std::string& text, const std::string& fileName) {
    if (!PatternLoadOffered()) return false;
    PatternLoadOpen = true;
    UpdateData(true);
    PatternStatusText = " " + fileName;
    // As a file's load: a reset under its boxes ends the load, the panel stays "Aus".
    const bool loaded = ::LoadPatternText(GetHost(), Pattern, Converter, text);
    PatternLoadOpen = false;
    if (loaded && IsEnabled(IDC_PATTERN_LOAD)) {
        UpdateData(false);
        ResetProtocolList();
        SetPatternPanel(true);
        UpdateData(false);
        return true;
    }
    StopPattern();
    SwitchOutputsOff();
    OutputSignalMode = SignalOff;
    UpdateData(false);
    return false;
}

void CMainDialog::SetPatternPanel(bool enable) {
    const unsigned resets = ResetsDone;
    UpdateData(true);
    // Timers tick under a range message of that read: a reset there left
    // the panel at "Aus", which must stand ("Muster laden" not offered).
    if (ResetsDone != resets) return;
    if (!enable) {
        PatternStatusText = " NICHT GELADEN";
        PatternEndless = PatternLimited;
        StopRequested = false;
        Cycle.RegisterA3 = uint8_t(Cycle.RegisterA3 & 0xF0);
        Cycle.RegisterA1 = 0;
    }
    for (int id : {IDC_PATTERN_LABEL, IDC_PATTERN_STATUS, IDC_PATTERN_LIMITED, IDC_PATTERN_DURATION,
                   IDC_PATTERN_CRITERION, IDC_PATTERN_ENDLESS, IDC_PATTERN_RUN, IDC_PATTERN_STOP})
        Enable(id, enable);
    Enable(IDC_PATTERN_LOAD, !enable);
    Enable(IDC_PATTERN_CREATE, !enable);
    UpdateData(false);
}

void CMainDialog::SwitchOutputsOff() {
    UpdateData(true);
    KillTimer(ID_TIMER_PATTERN_STEP);
    KillTimer(ID_TIMER_PATTERN_DURATION);
    SetPatternPanel(false);
    Enable(IDC_PATTERN_LOAD, false);
    Enable(IDC_PATTERN_CREATE, false);
    RunCycle(CycleStep::Other, CycleRecord::Skip);
    UpdateData(false);
}

// A running pattern goes on; only the panel returns to "ready to load".
void CMainDialog::SwitchToAutomatic() {
    const unsigned resets = ResetsDone;
    UpdateData(true);
    if (ResetsDone != resets) return;  // reset under the read's message: "Aus" stands
    SetPatternPanel(false);
}
