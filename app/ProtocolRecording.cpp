// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>

#include "app/CMainDialog.h"
#include "platform/FileChoice.h"
#include "platform/Path.h"
#include "res/ResourceIds.h"

namespace {
unsigned ClampMs(int64_t ms) { return unsigned(std::clamp<int64_t>(ms, 0, int64_t(UINT32_MAX))); }
}  // namespace

// The save dialog of a protocol name.
bool CMainDialog::ChooseProtocolFile(std::string& chosen) {
    const auto path =
        ChooseFileWithExtension(GetHost(), this, SaveFileRequest(GetHost(), ProtocolFileFilter, "prt"), "prt");
    if (path) chosen = *path;
    return path.has_value();
}

void CMainDialog::CreateProtocol() {
    UpdateData(true);
    ListSuppressed = 0;
    MessageBox("Die Daten werden in einem Protokoll mit dem Dateiformat '.prt' gespeichert\n\n"
               "Diese Dateien können mit jedem Texteditor geöffnet werden",
               "Hinweis", MsgIcon::Information);
    std::string chosen;
    if (!ChooseProtocolFile(chosen)) return;
    const std::string title = PathFileTitle(chosen);
    const std::string path = PathFolder(chosen) + title + "_" + MakeProtocolFileName();
    if (!Recorder.Create(path)) {
        MessageBox("Fehler beim Erstellen der Protokoll-Datei", "Fehler", MsgIcon::Error);
        return;
    }
    ProtocolStatusText = " " + title;
    SetProtocolPanel(true);
    PatternEndless = PatternEndlessRun;
    ProtocolTiming = ProtocolOwnCycle;
    UpdateData(false);
}

void CMainDialog::SelectProtocolWithoutPattern() {
    UpdateData(true);
    ProtocolTiming = ProtocolOwnCycle;
    ProtocolMode = ProtocolWithoutPattern;
    UpdateData(false);
    Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
}

void CMainDialog::SelectProtocolWithPattern() {
    Enable(IDC_PROTOCOL_SYNCHRONOUS, true);
    if (PatternOffered()) return;
    MessageBox("Das Ausgabemuster muß erst geladen werden", "Hinweis", MsgIcon::Warning);
    UpdateData(true);
    ProtocolTiming = ProtocolOwnCycle;
    ProtocolMode = ProtocolWithoutPattern;
    UpdateData(false);
    Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
}

void CMainDialog::SetProtocolPanel(bool enable) {
    for (int id :
         {IDC_PROTOCOL_RECORDING_LABEL, IDC_PROTOCOL_WITHOUT_PATTERN, IDC_PROTOCOL_WITH_PATTERN, IDC_PROTOCOL_DURATION,
          IDC_PROTOCOL_CRITERION, IDC_PROTOCOL_LONG_LABEL, IDC_PROTOCOL_OWN_CYCLE, IDC_PROTOCOL_CYCLE,
          IDC_PROTOCOL_CYCLE_LABEL, IDC_PROTOCOL_RUN, IDC_PROTOCOL_STOP, IDC_PROTOCOL_STATUS})
        Enable(id, enable);
    Enable(IDC_PROTOCOL_CREATE, !enable);
}

void CMainDialog::RunProtocol() {
    UpdateData(true);
    // Timers tick under the range message of that read, and under the
    // pattern's: a failed measurement there reset the program and closed the
    // file, so nothing may start any more.
    if (!Recorder.FileIsOpen()) return;
    // "mit Ausgangsmuster" was chosen with a pattern loaded; "Aus" or a stop
    // may have unloaded it since: refused as at the choice, nothing starts.
    if (ProtocolMode == ProtocolWithPattern && !PatternOffered()) {
        SelectProtocolWithPattern();
        return;
    }
    for (int id : {IDC_PROTOCOL_WITHOUT_PATTERN, IDC_PROTOCOL_WITH_PATTERN, IDC_PROTOCOL_DURATION,
                   IDC_PROTOCOL_CRITERION, IDC_PROTOCOL_LONG_LABEL, IDC_PROTOCOL_SYNCHRONOUS, IDC_PROTOCOL_OWN_CYCLE,
                   IDC_PROTOCOL_CYCLE, IDC_PROTOCOL_CYCLE_LABEL, IDC_PROTOCOL_RUN})
        Enable(id, false);
    Enable(IDC_PROTOCOL_STOP, true);
    // A limit reached before this run (lines written while the protocol was
    // idle, or an earlier recording ended by its line count) must not end it
    // at its first tick. With a pattern running the flag may be its own.
    if (!TimerRunning(ID_TIMER_PATTERN_STEP)) StopRequested = false;
    // Lines already in the list keep their origin, so their times go on.
    ListValues.RecordingStartUs = CounterNowUs();
    if (ListValues.Count() == 0) ListValues.OriginUs = ListValues.RecordingStartUs;
    if (ProtocolMode == ProtocolWithoutPattern) {
        SetTimer(ID_TIMER_PROTOCOL_CYCLE, ClampMs(DefaultProtocolCycleMs));
        OutputSignalMode = SignalManual;
    } else {
        RunPattern();
        if (!Recorder.FileIsOpen()) return;
        if (ProtocolTiming == ProtocolOwnCycle) SetTimer(ID_TIMER_PROTOCOL_CYCLE, ClampMs(DefaultProtocolCycleMs));
    }
    const bool timeLimited = ComboSelection(IDC_PROTOCOL_CRITERION) == 0;
    if (timeLimited) SetTimer(ID_TIMER_PROTOCOL_DURATION, ClampMs(int64_t(DefaultProtocolDuration) * 1000));
    Recorder.RunBegins(timeLimited);
    UpdateData(false);
}

void CMainDialog::StopProtocol() {
    UpdateData(true);
    KillTimer(ID_TIMER_PROTOCOL_CYCLE);
    KillTimer(ID_TIMER_PROTOCOL_DURATION);
    CloseProtocolFile();
    ListValues.RecordingStartUs.reset();
    if (ProtocolMode == ProtocolWithPattern) {
        SwitchOutputsOff();
        OutputSignalMode = SignalOff;
    } else if (PatternOffered() || IsEnabled(IDC_PATTERN_LOAD) || TimerRunning(ID_TIMER_PATTERN_STEP) ||
               TimerRunning(ID_TIMER_PATTERN_DURATION)) {
        // The end puts the outputs to "Aus" (below), and under "Aus" no
        // pattern runs, stays loaded or is offered for loading: one beside a
        // recording of its own goes off as "Aus" takes it. The cycle below
        // writes the zeros.
        KillTimer(ID_TIMER_PATTERN_STEP);
        KillTimer(ID_TIMER_PATTERN_DURATION);
        SetPatternPanel(false);
        Enable(IDC_PATTERN_LOAD, false);
        Enable(IDC_PATTERN_CREATE, false);
    }
    ComboSelect(IDC_PROTOCOL_CRITERION, 0);
    ProtocolMode = ProtocolWithoutPattern;
    ProtocolTiming = ProtocolOwnCycle;
    DefaultProtocolCycleMs = 100;
    DefaultProtocolDuration = 10;
    ProtocolStatusText = " NICHT ERSTELLT";
    SetProtocolPanel(false);
    Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
    OutputSignalMode = SignalOff;
    Cycle.RegisterA1 = 0;
    Cycle.RegisterA3 = 0;
    UpdateData(false);
    // The other order than the pattern's stop: the connection's off state
    // comes last here, as the recording's stop has always left it.
    RunCycle(CycleStep::Other, CycleRecord::Skip);
    Cycle.Active().SwitchOff();
}

void CMainDialog::RecordProtocolLine(CycleStep step, CycleRecord record) {
    if (!Cycle.InputsChosen) return;
    // A replay against the circuit is no recording: it leaves the list alone.
    if (CircuitCheckRunning()) return;

    const bool mayWrite = record == CycleRecord::Write;
    const bool stopNow = step == CycleStep::Pattern && mayWrite && CountPatternStep();
    const std::string& a1 = Cycle.A1BitText;
    const std::string& a3 = Cycle.A3BitText;

    // While the viewer holds the list, it shows the loaded lines only.
    if (ListSuppressed == 0 && !ProtocolLoaded && Recorder.TakeListLine(a1, a3))
        AddProtocolListLine(Cycle.RegisterA1, Cycle.RegisterA3, Cycle.RegisterE1);

    if (Recorder.FileIsOpen() && (mayWrite || ProtocolTiming == ProtocolSynchronous)) {
        const LineWrite written = Recorder.WriteLine(a1, a3, Cycle.E1BitText);
        if (written == LineWrite::Failed) {
            // The recording ends as at its duration, then the box says why;
            // the file keeps the lines before.
            if (ProtocolMode == ProtocolWithPattern) StopPattern();
            StopProtocol();
            MessageBox("Fehler beim Schreiben der Protokoll-Datei: " + Recorder.FilePath, "Fehler", MsgIcon::Error);
            return;
        }
        if (written == LineWrite::Written && Recorder.CountWrittenLine(DefaultProtocolDuration)) StopRequested = true;
    }
    // The pass that ends the recording is recorded first: stopping runs a
    // cycle of its own, which would overwrite this step's texts.
    if (stopNow) StopProtocol();
}
