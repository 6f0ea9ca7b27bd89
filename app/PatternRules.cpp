// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern's rules that reach beyond its panel: a load empties the list,
// a run forgets the recording's last listed outputs, every stop ends with a
// cycle of zeros, and the pattern editor hands its table over.
#include "app/CMainDialog.h"
#include "app/CPatternEditorDialog.h"
#include "res/ResourceIds.h"

void CMainDialog::TakeLoadedPattern() {
    UpdateData(false);
    list_.Clear();
    pattern_.SetPanel(true);
    UpdateData(false);
}

void CMainDialog::EndFailedPatternLoad() {
    StopPattern();
    SwitchOutputsOff();
    pattern_.SetMode(PatternPanel::SignalOff);
    UpdateData(false);
}

void CMainDialog::OnLoadPattern() {
    switch (pattern_.LoadFile()) {
    case PatternPanel::Load::Busy: return;
    case PatternPanel::Load::Loaded: TakeLoadedPattern(); return;
    case PatternPanel::Load::ResetUnder: UpdateData(false); return;
    case PatternPanel::Load::Failed: break;
    }
    // The viewer took the program over under the boxes and left it as it
    // must stay: no cycle of zeros behind the viewer's lines.
    if (viewer_.Loaded()) {
        UpdateData(false);
        return;
    }
    EndFailedPatternLoad();
}

bool CMainDialog::LoadPatternText(const std::string& text, const std::string& fileName) {
    switch (pattern_.LoadText(text, fileName)) {
    case PatternPanel::Load::Busy: return false;
    case PatternPanel::Load::Loaded: TakeLoadedPattern(); return true;
    case PatternPanel::Load::ResetUnder:
    case PatternPanel::Load::Failed: break;
    }
    EndFailedPatternLoad();
    return false;
}

void CMainDialog::OpenPatternEditor() {
    if (!editor_)
        editor_ =
            std::make_unique<CPatternEditorDialog>(GetHost(), PatternHandOver{[this] { return pattern_.LoadOffered(); },
                                                                              [this](const std::string& text,
                                                                                     const std::string& name) {
                                                                                  return LoadPatternText(text, name);
                                                                              }});
    const bool hidden = editor_->IsEnded();
    // A window of its own, as the timing diagram: it lives with the main dialog.
    editor_->Create(nullptr);
    if (hidden) editor_->Reopened();
}

void CMainDialog::CreatePatternForm() { pattern_.CreateForm(); }

void CMainDialog::OnPatternLimited() {
    UpdateData(true);
    list_.SetSuppressed(false);
    UpdateData(false);
}

// An endless run would fill the list without end.
void CMainDialog::OnPatternEndless() {
    UpdateData(true);
    list_.SetSuppressed(true);
    UpdateData(false);
}

void CMainDialog::OnPatternCriterion() { pattern_.OnCriterion(); }

void CMainDialog::SwitchOutputsOff() {
    UpdateData(true);
    pattern_.StopTimers();
    pattern_.SetPanel(false);
    pattern_.OfferLoad(false);
    RunCycle(CycleStep::Other, CycleRecord::Skip);
    UpdateData(false);
}

void CMainDialog::SwitchToAutomatic() { pattern_.OnAutomatic(); }

void CMainDialog::RunPattern() {
    UpdateData(true);
    // The timers tick under a box of that read: a recording that ended
    // meanwhile took the panel to "Aus" and the pattern with it.
    if (!pattern_.Offered()) return;
    pattern_.StartRun();
    recording_.PatternStarts();
    UpdateData(false);
}

// Counting for the stop criterion, at the end of a step's cycle. Returns
// true when a recording of its own ends at once; the caller stops it after
// the step's line is listed and written, so the last row is not lost.
bool CMainDialog::CountPatternStep() {
    const auto reached = pattern_.CountStep();
    return reached == PatternCriterion::Passes && !recording_.WithPattern() && recording_.FileIsOpen();
}

// The panel returns to "ready to load" before the last cycle: a failed
// measurement there resets the program, and its "Aus" must stand.
void CMainDialog::StopPattern() {
    pattern_.Stop();
    recording_.OfferSynchronous(false);
    SwitchOffAndRunCycle();
}
