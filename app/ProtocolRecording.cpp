#include <algorithm>
#include <cstdint>

#include "app/CMainDialog.h"
#include "platform/FileChoice.h"
#include "platform/Path.h"
#include "res/Resource.h"

namespace {
unsigned ClampMs(int64_t ms) { return unsigned(std::clamp<int64_t>(ms, 0, int64_t(UINT32_MAX))); }
}  // namespace

// The save dialog of a protocol name.
bool CMainDialog::ChooseProtocolFile(std::string& chosen) {
    FileDialogRequest req;
    req.open = false;
    req.defaultExt = "prt";
    req.filter = ProtocolFileFilter;
    req.initialFolder = GetHost().ExecutableFolder();
    req.hideReadOnly = true;
    const auto path = ChooseFileWithExtension(GetHost(), this, req, "prt");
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
    if (!ProtocolFile.Create(path)) {
        MessageBox("Fehler beim Erstellen der Protokoll-Datei", "Fehler", MsgIcon::Error);
        return;
    }
    // Lines are written from now on, but only a run sets their limit.
    ProtocolLinesLimited = false;
    RecordedProtocolPath = path;
    RecordedLineTimesUs.clear();
    RecordingStartCount = GetHost().QueryCounter();
    ProtocolStatusText = " " + title;
    ProtocolFileOpen = true;
    SetProtocolPanel(true);
    PatternEndless = 1;
    ProtocolFile.WriteLine(ProtocolHeader);
    ProtocolTiming = 1;
    UpdateData(false);
}

void CMainDialog::SelectProtocolWithoutPattern() {
    UpdateData(true);
    ProtocolTiming = 1;
    ProtocolMode = 0;
    UpdateData(false);
    Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
}

void CMainDialog::SelectProtocolWithPattern() {
    Enable(IDC_PROTOCOL_SYNCHRONOUS, true);
    if (PatternLoaded) return;
    MessageBox("Das Ausgabemuster muß erst geladen werden", "Hinweis", MsgIcon::Warning);
    UpdateData(true);
    ProtocolTiming = 1;
    ProtocolMode = 0;
    UpdateData(false);
    Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
}

void CMainDialog::SetProtocolPanel(bool enable) {
    for (int id : {IDC_PROTOCOL_RECORDING_LABEL, IDC_PROTOCOL_WITHOUT_PATTERN, IDC_PROTOCOL_WITH_PATTERN,
                   IDC_PROTOCOL_DURATION, IDC_PROTOCOL_CRITERION, IDC_PROTOCOL_LONG_LABEL, IDC_PROTOCOL_OWN_CYCLE,
                   IDC_PROTOCOL_CYCLE, IDC_PROTOCOL_CYCLE_LABEL, IDC_PROTOCOL_RUN, IDC_PROTOCOL_STOP,
                   IDC_PROTOCOL_STATUS})
        Enable(id, enable);
    Enable(IDC_PROTOCOL_CREATE, !enable);
}

void CMainDialog::RunProtocol() {
    UpdateData(true);
    // "mit Ausgangsmuster" was chosen with a pattern loaded; "Aus" or a stop
    // may have unloaded it since: refused as at the choice, nothing starts.
    if (ProtocolMode == 1 && !PatternLoaded) {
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
    if (!TimerRunning[ID_TIMER_PATTERN_STEP - 1]) StopRequested = false;
    // Lines already in the list keep their origin, so their times go on.
    RecordingStartUs = CounterNowUs();
    if (ListCount(IDC_PROTOCOL_LIST) == 0) ListTimeOriginUs = RecordingStartUs;
    if (ProtocolMode == 0) {
        StartTimer(ID_TIMER_PROTOCOL_CYCLE, ClampMs(DefaultProtocolCycleMs));
        OutputSignalMode = 2;
    } else {
        RunPattern();
        if (ProtocolTiming == 1) StartTimer(ID_TIMER_PROTOCOL_CYCLE, ClampMs(DefaultProtocolCycleMs));
    }
    if (ComboSelection(IDC_PROTOCOL_CRITERION) == 0) {
        StartTimer(ID_TIMER_PROTOCOL_DURATION, ClampMs(int64_t(DefaultProtocolDuration) * 1000));
        ProtocolTimeLimited = true;
        ProtocolLinesLimited = false;
    } else {
        ProtocolTimeLimited = false;
        ProtocolLinesLimited = true;
        ProtocolLineCount = 0;
    }
    UpdateData(false);
}

void CMainDialog::StopProtocol() {
    UpdateData(true);
    StopTimer(ID_TIMER_PROTOCOL_CYCLE);
    StopTimer(ID_TIMER_PROTOCOL_DURATION);
    CloseProtocolFile();
    ProtocolLinesLimited = false;
    RecordingStartUs.reset();
    if (ProtocolMode == 1) {
        SwitchOutputsOff();
        OutputSignalMode = 0;
    }
    ComboSelect(IDC_PROTOCOL_CRITERION, 0);
    ProtocolMode = 0;
    ProtocolTiming = 1;
    DefaultProtocolCycleMs = 100;
    DefaultProtocolDuration = 10;
    ProtocolStatusText = " NICHT ERSTELLT";
    SetProtocolPanel(false);
    Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
    OutputSignalMode = 0;
    Cycle.RegisterA1 = 0;
    Cycle.RegisterA3 = 0;
    UpdateData(false);
    Cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip);
    Cycle.WriteLptRawZeros();
}

void CMainDialog::RecordProtocolLine(CycleStep step, CycleRecord record) {
    if (!Cycle.GameportChosen) return;
    // A replay against the circuit is no recording: it leaves the list alone.
    if (CircuitCheckRunning()) return;

    const bool written = record == CycleRecord::Write;
    const bool stopNow = step == CycleStep::Pattern && written && CountPatternStep();

    // While the viewer holds the list, it shows the loaded lines only.
    if (ListSuppressed == 0 && !ProtocolLoaded && (Cycle.A1BitText != LastListedA1 || Cycle.A3BitText != LastListedA3)) {
        AddProtocolListLine(ProtocolLine(Cycle.A1BitText, Cycle.A3BitText, Cycle.E1BitText));
        LastListedA1 = Cycle.A1BitText;
        LastListedA3 = Cycle.A3BitText;
    }

    if (ProtocolFileOpen && (written || ProtocolTiming == 0) &&
        (Cycle.A1BitText != LastWrittenA1 || Cycle.A3BitText != LastWrittenA3)) {
        ProtocolFile.WriteLine(ProtocolLine(Cycle.A1BitText, Cycle.A3BitText, Cycle.E1BitText));
        NoteRecordedLineTime();
        LastWrittenA1 = Cycle.A1BitText;
        LastWrittenA3 = Cycle.A3BitText;
        if (ProtocolLinesLimited && ++ProtocolLineCount >= DefaultProtocolDuration) StopRequested = true;
    }
    // The pass that ends the recording is recorded first: stopping runs a
    // cycle of its own, which would overwrite this step's texts.
    if (stopNow) StopProtocol();
}
