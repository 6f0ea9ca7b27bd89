// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingPanel.h"

#include <algorithm>
#include <cstdint>

#include "app/ProtocolFileChoice.h"
#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/Path.h"
#include "protocol/ProtocolFormat.h"
#include "res/ResourceIds.h"
#include "settings/SettingsRecord.h"

namespace {
unsigned ClampMs(int64_t ms) { return unsigned(std::clamp<int64_t>(ms, 0, int64_t(UINT32_MAX))); }
}  // namespace

RecordingPanel::RecordingPanel(Dialog& window) : window_(window), recorder_(window.GetHost()) {}

void RecordingPanel::TakeSettings(const SettingsRecord& settings) {
    cycleMs_ = settings.DefaultProtocolCycleMs;
    duration_ = settings.DefaultProtocolDuration;
}

void RecordingPanel::GiveSettings(SettingsRecord& settings) const {
    settings.DefaultProtocolCycleMs = cycleMs_;
    settings.DefaultProtocolDuration = duration_;
}

void RecordingPanel::Exchange(DataExchange& dx) {
    dx.Int(IDC_PROTOCOL_CYCLE, cycleMs_, 10, 100000);
    dx.Radio(IDC_PROTOCOL_WITHOUT_PATTERN, mode_);
    dx.Radio(IDC_PROTOCOL_SYNCHRONOUS, timing_);
    dx.Int(IDC_PROTOCOL_DURATION, duration_, 0, 1000);
    dx.Text(IDC_PROTOCOL_STATUS, status_);
}

void RecordingPanel::Reset() {
    status_ = " NICHT ERSTELLT";
    recorder_.LastListedA1.clear();
    recorder_.LastListedA3.clear();
    mode_ = kWithoutPattern;
    timing_ = kOwnCycle;
}

void RecordingPanel::SetPanel(bool enable) {
    for (int id :
         {IDC_PROTOCOL_RECORDING_LABEL, IDC_PROTOCOL_WITHOUT_PATTERN, IDC_PROTOCOL_WITH_PATTERN, IDC_PROTOCOL_DURATION,
          IDC_PROTOCOL_CRITERION, IDC_PROTOCOL_LONG_LABEL, IDC_PROTOCOL_OWN_CYCLE, IDC_PROTOCOL_CYCLE,
          IDC_PROTOCOL_CYCLE_LABEL, IDC_PROTOCOL_RUN, IDC_PROTOCOL_STOP, IDC_PROTOCOL_STATUS})
        window_.Enable(id, enable);
    window_.Enable(IDC_PROTOCOL_CREATE, !enable);
}

void RecordingPanel::OfferCreate(bool on) { window_.Enable(IDC_PROTOCOL_CREATE, on); }

void RecordingPanel::OfferSynchronous(bool on) { window_.Enable(IDC_PROTOCOL_SYNCHRONOUS, on); }

bool RecordingPanel::Create() {
    window_.MessageBox("Die Daten werden in einem Protokoll mit dem Dateiformat '.prt' gespeichert\n\n"
                       "Diese Dateien können mit jedem Texteditor geöffnet werden",
                       "Hinweis", MsgIcon::Information);
    const auto chosen = ChooseProtocolFile(window_);
    if (!chosen) return false;
    if (!recorder_.Create(DatedProtocolPath(window_, *chosen))) {
        window_.MessageBox("Fehler beim Erstellen der Protokoll-Datei", "Fehler", MsgIcon::Error);
        return false;
    }
    status_ = " " + PathFileTitle(*chosen);
    SetPanel(true);
    timing_ = kOwnCycle;
    return true;
}

void RecordingPanel::SelectWithoutPattern() {
    window_.UpdateData(true);
    timing_ = kOwnCycle;
    mode_ = kWithoutPattern;
    window_.UpdateData(false);
    OfferSynchronous(false);
}

void RecordingPanel::SelectWithPattern(bool patternOffered) {
    OfferSynchronous(true);
    if (patternOffered) return;
    window_.MessageBox("Das Ausgabemuster muß erst geladen werden", "Hinweis", MsgIcon::Warning);
    SelectWithoutPattern();
}

void RecordingPanel::RunBegins() {
    for (int id : {IDC_PROTOCOL_WITHOUT_PATTERN, IDC_PROTOCOL_WITH_PATTERN, IDC_PROTOCOL_DURATION,
                   IDC_PROTOCOL_CRITERION, IDC_PROTOCOL_LONG_LABEL, IDC_PROTOCOL_SYNCHRONOUS, IDC_PROTOCOL_OWN_CYCLE,
                   IDC_PROTOCOL_CYCLE, IDC_PROTOCOL_CYCLE_LABEL, IDC_PROTOCOL_RUN})
        window_.Enable(id, false);
    window_.Enable(IDC_PROTOCOL_STOP, true);
}

void RecordingPanel::StartCycleTimer() { window_.SetTimer(ID_TIMER_PROTOCOL_CYCLE, ClampMs(cycleMs_)); }

void RecordingPanel::StartLimit() {
    const bool timeLimited = window_.ComboSelection(IDC_PROTOCOL_CRITERION) == 0;
    if (timeLimited) window_.SetTimer(ID_TIMER_PROTOCOL_DURATION, ClampMs(int64_t(duration_) * 1000));
    recorder_.RunBegins(timeLimited);
}

void RecordingPanel::StopTimers() {
    window_.KillTimer(ID_TIMER_PROTOCOL_CYCLE);
    window_.KillTimer(ID_TIMER_PROTOCOL_DURATION);
}

bool RecordingPanel::TimersRunning() const {
    return window_.TimerRunning(ID_TIMER_PROTOCOL_CYCLE) || window_.TimerRunning(ID_TIMER_PROTOCOL_DURATION);
}

bool RecordingPanel::TakeListLine(const IoCycle& cycle) {
    return recorder_.TakeListLine(cycle.A1BitText, cycle.A3BitText);
}

RecordingPanel::Written RecordingPanel::WriteLine(const IoCycle& cycle, bool mayWrite) {
    if (!recorder_.FileIsOpen() || !(mayWrite || Synchronous())) return Written::Nothing;
    switch (recorder_.WriteLine(cycle.A1BitText, cycle.A3BitText, cycle.E1BitText)) {
    case LineWrite::Unchanged: return Written::Nothing;
    case LineWrite::Failed: return Written::Failed;
    case LineWrite::Written: break;
    }
    return recorder_.CountWrittenLine(duration_) ? Written::LimitReached : Written::Line;
}

void RecordingPanel::CloseFile() {
    if (!recorder_.Close())
        window_.MessageBox("Fehler beim Schreiben der Protokoll-Datei: " + recorder_.FilePath, "Fehler",
                           MsgIcon::Error);
}

void RecordingPanel::Stopped() {
    window_.ComboSelect(IDC_PROTOCOL_CRITERION, 0);
    mode_ = kWithoutPattern;
    timing_ = kOwnCycle;
    cycleMs_ = 100;
    duration_ = 10;
    status_ = " NICHT ERSTELLT";
    SetPanel(false);
    OfferSynchronous(false);
}

void RecordingPanel::ClosedUnderRefusal(int refused) {
    status_ = " NICHT ERSTELLT";
    window_.SetText(IDC_PROTOCOL_STATUS, status_);
    SetPanel(false);
    OfferSynchronous(false);
    if (refused == IDC_PROTOCOL_DURATION || refused == IDC_PROTOCOL_CYCLE) window_.Enable(refused, true);
}
