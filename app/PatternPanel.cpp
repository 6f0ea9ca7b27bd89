// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PatternPanel.h"

#include <algorithm>

#include "app/PatternLoading.h"
#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "res/ResourceIds.h"
#include "settings/SettingsRecord.h"

void PatternPanel::Exchange(DataExchange& dx) {
    dx.Radio(IDC_MODE_OFF, mode_);
    dx.Int(IDC_PATTERN_DURATION, duration_, 1, 100000);
    dx.Radio(IDC_PATTERN_LIMITED, endless_);
    dx.Text(IDC_PATTERN_STATUS, status_);
}

void PatternPanel::TakeSettings(const SettingsRecord& settings) {
    duration_ = settings.DefaultPatternDuration;
    criterion_ = settings.DefaultPatternCriterion;
}

void PatternPanel::GiveSettings(SettingsRecord& settings) const {
    settings.DefaultPatternDuration = duration_;
    settings.DefaultPatternCriterion = criterion_;
}

void PatternPanel::Reset() {
    counter_.Count = 0;
    counter_.LastStepIndex = 0;
    status_ = " NICHT GELADEN";
    endless_ = kLimited;
    mode_ = SignalOff;
}

void PatternPanel::SetPanel(bool enable) {
    const unsigned resets = resets_;
    window_.UpdateData(true);
    // Timers tick under a range message of that read: a reset there left
    // the panel at "Aus", which must stand ("Muster laden" not offered).
    if (resets_ != resets) return;
    if (!enable) {
        status_ = " NICHT GELADEN";
        endless_ = kLimited;
        limitReached_ = false;
        cycle_.RegisterA3 = uint8_t(cycle_.RegisterA3 & 0xF0);
        cycle_.RegisterA1 = 0;
    }
    for (int id : {IDC_PATTERN_LABEL, IDC_PATTERN_STATUS, IDC_PATTERN_LIMITED, IDC_PATTERN_DURATION,
                   IDC_PATTERN_CRITERION, IDC_PATTERN_ENDLESS, IDC_PATTERN_RUN, IDC_PATTERN_STOP})
        window_.Enable(id, enable);
    window_.Enable(IDC_PATTERN_LOAD, !enable);
    window_.Enable(IDC_PATTERN_CREATE, !enable);
    window_.UpdateData(false);
}

void PatternPanel::OfferModes(bool on) {
    for (int id : {IDC_MODE_OFF, IDC_MODE_AUTOMATIC, IDC_MODE_MANUAL}) window_.Enable(id, on);
}

void PatternPanel::OfferLoad(bool on) {
    window_.Enable(IDC_PATTERN_LOAD, on);
    window_.Enable(IDC_PATTERN_CREATE, on);
}

void PatternPanel::StopTimers() {
    window_.KillTimer(ID_TIMER_PATTERN_STEP);
    window_.KillTimer(ID_TIMER_PATTERN_DURATION);
}

bool PatternPanel::TimersRunning() const {
    return window_.TimerRunning(ID_TIMER_PATTERN_STEP) || window_.TimerRunning(ID_TIMER_PATTERN_DURATION);
}

bool PatternPanel::Stepping() const { return window_.TimerRunning(ID_TIMER_PATTERN_STEP); }

bool PatternPanel::LoadButtonOn() const { return window_.IsEnabled(IDC_PATTERN_LOAD); }

// The panel holds the pattern from its load until it returns to "ready to
// load" or "Aus"; the tables may stay loaded beyond (a run goes on behind it).
bool PatternPanel::Offered() const { return program_.Loaded && window_.IsEnabled(IDC_PATTERN_RUN); }

bool PatternPanel::LoadOffered() const {
    return window_.IsEnabled(IDC_PATTERN_LOAD) && window_.IsWindowEnabled() && !loadOpen_;
}

// A load whose panel was switched off meanwhile ("Aus", a reset) counts as
// cancelled.
PatternPanel::Load PatternPanel::TakeLoad(bool loaded) {
    loadOpen_ = false;
    return loaded && window_.IsEnabled(IDC_PATTERN_LOAD) ? Load::Loaded : Load::Failed;
}

PatternPanel::Load PatternPanel::LoadFile() {
    // The load's boxes leave the window usable; a second load from under
    // them would nest without end.
    if (loadOpen_) return Load::Busy;
    loadOpen_ = true;
    const unsigned resets = resets_;
    window_.UpdateData(true);
    const Load load = TakeLoad(LoadPattern(window_.GetHost(), &window_, program_, cycle_.Converter, status_));
    if (load == Load::Failed && resets_ != resets) return Load::ResetUnder;
    return load;
}

PatternPanel::Load PatternPanel::LoadText(const std::string& text, const std::string& fileName) {
    if (!LoadOffered()) return Load::Busy;
    loadOpen_ = true;
    window_.UpdateData(true);
    status_ = " " + fileName;
    // As a file's load: a reset under its boxes ends the load, the panel stays "Aus".
    return TakeLoad(::LoadPatternText(window_.GetHost(), program_, cycle_.Converter, text));
}

void PatternPanel::OnCriterion() { criterion_ = window_.ComboSelection(IDC_PATTERN_CRITERION); }

void PatternPanel::OnAutomatic() {
    const unsigned resets = resets_;
    window_.UpdateData(true);
    if (resets_ != resets) return;  // reset under the read's message: "Aus" stands
    SetPanel(false);
}

void PatternPanel::StartRun() {
    for (int id : {IDC_PATTERN_LIMITED, IDC_PATTERN_DURATION, IDC_PATTERN_CRITERION, IDC_PATTERN_ENDLESS})
        window_.Enable(id, false);
    counter_.Start();
    // An earlier run's or recording's limit must not end this run.
    limitReached_ = false;
    if (PatternCriterion(window_.ComboSelection(IDC_PATTERN_CRITERION)) == PatternCriterion::Milliseconds &&
        duration_ < 10)
        duration_ = 10;
    window_.SetTimer(ID_TIMER_PATTERN_STEP, 1);
    if (endless_ == kLimited && PatternCriterion(criterion_) == PatternCriterion::Milliseconds)
        window_.SetTimer(ID_TIMER_PATTERN_DURATION, unsigned(std::max(duration_, 0)));
}

bool PatternPanel::NextStep() {
    counter_.StepBegins(program_.Cursor);
    return AdvancePatternStep(window_.GetHost(), program_);
}

void PatternPanel::ArmNextStep(RowPacing pacing, uint32_t pauseMs) {
    if (pacing == RowPacing::OnDeadline)
        window_.SetTimerFromDue(ID_TIMER_PATTERN_STEP, program_.CurrentTime + pauseMs);
    else
        window_.SetTimer(ID_TIMER_PATTERN_STEP, program_.CurrentTime);
}

// Without a recording that ends with it, the last row keeps its time and the
// next tick stops the run.
std::optional<PatternCriterion> PatternPanel::CountStep() {
    if (endless_ != kLimited) return std::nullopt;
    const auto criterion = PatternCriterion(criterion_);
    if (!counter_.CountStep(criterion, duration_, program_.Cursor)) return std::nullopt;
    limitReached_ = true;
    return criterion;
}

void PatternPanel::Stop() {
    StopTimers();
    counter_.LastStepIndex = 0;
    SetPanel(false);
}
