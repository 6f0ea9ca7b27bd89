// SPDX-License-Identifier: GPL-3.0-or-later
// The recording's rules that reach beyond its panel: it takes the pattern
// along or sets "Manuell", its lines go to the list and the file after each
// cycle, and its stop puts the outputs to "Aus".
#include "app/CMainDialog.h"
#include "res/ResourceIds.h"

void CMainDialog::CreateProtocol() {
    UpdateData(true);
    list_.SetSuppressed(false);
    if (!recording_.Create()) return;
    pattern_.SetEndless(true);
    UpdateData(false);
}

void CMainDialog::SelectProtocolWithoutPattern() { recording_.SelectWithoutPattern(); }

void CMainDialog::SelectProtocolWithPattern() { recording_.SelectWithPattern(pattern_.Offered()); }

void CMainDialog::RunProtocol() {
    UpdateData(true);
    // Timers tick under the range message of that read, and under the
    // pattern's: a failed measurement there reset the program and closed the
    // file, so nothing may start any more.
    if (!recording_.FileIsOpen()) return;
    // "mit Ausgangsmuster" was chosen with a pattern loaded; "Aus" or a stop
    // may have unloaded it since: refused as at the choice, nothing starts.
    if (recording_.WithPattern() && !pattern_.Offered()) {
        SelectProtocolWithPattern();
        return;
    }
    recording_.RunBegins();
    // A limit reached before this run (lines written while the protocol was
    // idle, or an earlier recording ended by its line count) must not end it
    // at its first tick. With a pattern running the flag may be its own.
    if (!pattern_.Stepping()) pattern_.SetLimitReached(false);
    // Lines already in the list keep their origin, so their times go on.
    list_.RecordingBegins();
    if (!recording_.WithPattern()) {
        recording_.StartCycleTimer();
        pattern_.SetMode(PatternPanel::SignalManual);
    } else {
        RunPattern();
        if (!recording_.FileIsOpen()) return;
        if (!recording_.Synchronous()) recording_.StartCycleTimer();
    }
    recording_.StartLimit();
    UpdateData(false);
}

void CMainDialog::StopProtocol() {
    UpdateData(true);
    recording_.StopTimers();
    recording_.CloseFile();
    list_.RecordingEnds();
    if (recording_.WithPattern()) {
        SwitchOutputsOff();
        pattern_.SetMode(PatternPanel::SignalOff);
    } else if (pattern_.Offered() || pattern_.LoadButtonOn() || pattern_.TimersRunning()) {
        // The end puts the outputs to "Aus" (below), and under "Aus" no
        // pattern runs, stays loaded or is offered for loading: one beside a
        // recording of its own goes off as "Aus" takes it. The cycle below
        // writes the zeros.
        pattern_.StopTimers();
        pattern_.SetPanel(false);
        pattern_.OfferLoad(false);
    }
    recording_.Stopped();
    pattern_.SetMode(PatternPanel::SignalOff);
    cycle_.RegisterA1 = 0;
    cycle_.RegisterA3 = 0;
    UpdateData(false);
    // The other order than the pattern's stop: the connection's off state
    // comes last here, as the recording's stop has always left it.
    RunCycle(CycleStep::Other, CycleRecord::Skip);
    cycle_.Active().SwitchOff();
}

void CMainDialog::RecordProtocolLine(CycleStep step, CycleRecord record) {
    if (!cycle_.InputsChosen) return;
    // A replay against the circuit is no recording: it leaves the list alone.
    if (CircuitCheckRunning()) return;

    const bool mayWrite = record == CycleRecord::Write;
    const bool stopNow = step == CycleStep::Pattern && mayWrite && CountPatternStep();

    // While the viewer holds the list, it shows the loaded lines only.
    if (!list_.Suppressed() && !viewer_.Loaded() && recording_.TakeListLine(cycle_))
        list_.Add(cycle_.RegisterA1, cycle_.RegisterA3, cycle_.RegisterE1);

    switch (recording_.WriteLine(cycle_, mayWrite)) {
    case RecordingPanel::Written::Failed:
        // The recording ends as at its duration, then the box says why; the
        // file keeps the lines before.
        if (recording_.WithPattern()) StopPattern();
        StopProtocol();
        MessageBox("Fehler beim Schreiben der Protokoll-Datei: " + recording_.Recorder().FilePath, "Fehler",
                   MsgIcon::Error);
        return;
    // the recording's line count ends its run, as the pattern's limit does
    case RecordingPanel::Written::LimitReached: pattern_.SetLimitReached(true); break;
    case RecordingPanel::Written::Nothing:
    case RecordingPanel::Written::Line: break;
    }
    // The pass that ends the recording is recorded first: stopping runs a
    // cycle of its own, which would overwrite this step's texts.
    if (stopNow) StopProtocol();
}
