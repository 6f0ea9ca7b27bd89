// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests read from, or set in, the main window beyond what a user
// sees through the dialog's controls. Everything a test needs of the main
// window's inner state goes through here, so moving a field costs one line in
// this file and none in the tests.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CCircuitCheckDialog.h"
#include "app/CMainDialog.h"
#include "app/CPatternEditorDialog.h"
#include "app/CTimingDiagram.h"
#include "ports/IoCycle.h"
#include "protocol/RecordedLine.h"
#include "settings/SettingsRecord.h"

// The main window lets this one struct see its panels and its cycle.
struct MainDialogProbe {
    static IoCycle& Cycle(CMainDialog& d) { return d.cycle_; }
    static const IoCycle& Cycle(const CMainDialog& d) { return d.cycle_; }
    static ConnectionPanel& Connection(CMainDialog& d) { return d.connection_; }
    static const ConnectionPanel& Connection(const CMainDialog& d) { return d.connection_; }
    static SettingsRecord WorkingSettings(const CMainDialog& d) { return d.WorkingSettings(); }
    static SettingsRecord& StoredSettings(CMainDialog& d) { return d.settings_; }
    static const RegisterPanel& Registers(const CMainDialog& d) { return d.registers_; }
    static PatternPanel& Pattern(CMainDialog& d) { return d.pattern_; }
    static const PatternPanel& Pattern(const CMainDialog& d) { return d.pattern_; }
    static const RecordingPanel& Recording(const CMainDialog& d) { return d.recording_; }
    static ProtocolListPanel& List(CMainDialog& d) { return d.list_; }
    static const ProtocolListPanel& List(const CMainDialog& d) { return d.list_; }
    static ProtocolViewerPanel& Viewer(CMainDialog& d) { return d.viewer_; }
    static const ProtocolViewerPanel& Viewer(const CMainDialog& d) { return d.viewer_; }
    static std::unique_ptr<CCircuitCheckDialog>& CheckWindow(CMainDialog& d) { return d.checkWindow_; }
    static void RecordLine(CMainDialog& d) { d.RecordProtocolLine(CycleStep::Other, CycleRecord::Write); }
    static CheckRunControl CheckRun(CMainDialog& d) {
        return {[&d] { d.StartCircuitCheck(); }, [&d] { d.StopCircuitCheck(); }};
    }
    static int CheckPeriodMs(const CMainDialog& d) { return d.checkPeriodMs_; }
    static bool LoadPatternText(CMainDialog& d, const std::string& text, const std::string& name) {
        return d.LoadPatternText(text, name);
    }
};

namespace probe {

using P = MainDialogProbe;

// ---- the registers and the circuit ----

// The three registers as the last cycle left them, and their bits as shown.
struct RegisterValues {
    uint8_t A1 = 0, A3 = 0, E1 = 0;
    std::string A1Bits, A3Bits, E1Bits;
};
inline RegisterValues Registers(const CMainDialog& d) {
    const IoCycle& c = P::Cycle(d);
    return {c.RegisterA1, c.RegisterA3, c.RegisterE1, c.A1BitText, c.A3BitText, c.E1BitText};
}
// An output side is chosen, so the cycles write outputs.
inline bool OutputsChosen(const CMainDialog& d) { return P::Cycle(d).OutputsChosen; }
// The cycles run on the simulation, not on the circuit.
inline bool Simulated(const CMainDialog& d) { return P::Cycle(d).SimulatePorts; }
// The output registers, as a pattern step sets them before its cycle.
inline void SetOutputs(CMainDialog& d, uint8_t a1, uint8_t a3) {
    P::Cycle(d).RegisterA1 = a1;
    P::Cycle(d).RegisterA3 = a3;
}
// One cycle as a timer's tick runs it, recording nothing.
inline void RunCycleAsTick(CMainDialog& d) { P::Cycle(d).RunIoCycle(CycleStep::Other, CycleRecord::Skip); }
// A cycle's bookkeeping after these bit texts, as a manual cycle's (for the
// list's benchmark, which measures it without the cycle).
inline void RecordCycleTexts(CMainDialog& d, const std::string& a1, const std::string& a3, const std::string& e1) {
    IoCycle& c = P::Cycle(d);
    c.A1BitText = a1;
    c.A3BitText = a3;
    c.E1BitText = e1;
    P::RecordLine(d);
}
// The cycles reach this circuit from now on, as a chosen connection does.
inline void UseCircuit(CMainDialog& d, Circuit& circuit) { P::Cycle(d).SetConnection(circuit); }

// ---- the PC's ports ----

// The addresses the PC ports use now (0: none).
inline uint16_t LptAddressInUse(const CMainDialog& d) { return P::Connection(d).Pc().LptBaseAddress; }
inline uint16_t GameportAddressInUse(const CMainDialog& d) { return P::Connection(d).Pc().GameportAddress; }
// The gameport's loop limit, as the settings file would give it.
inline void SetGameportLoopLimit(CMainDialog& d, uint32_t limit) { P::Connection(d).Pc().GameportLoopLimit = limit; }
// The PC ports let go of their ports, as choosing another connection does.
inline void ReleasePcPorts(CMainDialog& d) { P::Connection(d).Pc().Release(); }

// ---- the settings ----

// The settings in force, as "Einstellungen" shows them: the durations and
// criteria as the panels hold them now.
inline SettingsRecord Settings(const CMainDialog& d) { return P::WorkingSettings(d); }
// The pause between a cycle's writes and its measurement.
inline void SetPauseMs(CMainDialog& d, uint32_t ms) { P::StoredSettings(d).PauseMs = ms; }
// The icons the A1 bits show when off and on.
struct BitIcons {
    int Off = 0, On = 0;
};
inline BitIcons A1Icons(const CMainDialog& d) {
    const auto [off, on] = P::Registers(d).A1Icons();
    return {off, on};
}
// The outputs' signal mode as bound to its radios: 0 off, 1 automatic, 2 manual.
inline int OutputSignalMode(const CMainDialog& d) { return P::Pattern(d).Mode(); }

// ---- the pattern ----

// The panel takes a pattern now ("Muster laden" is offered).
inline bool PatternLoadOffered(const CMainDialog& d) { return P::Pattern(d).LoadOffered(); }
// Loads a pattern's text as "Muster laden" loads a file named fileName.
inline bool LoadPatternText(CMainDialog& d, const std::string& text, const std::string& fileName) {
    return P::LoadPatternText(d, text, fileName);
}
// The window "Muster bearbeiten" once it was opened (null before).
inline CPatternEditorDialog* PatternEditor(CMainDialog& d) { return d.PatternEditorWindow(); }
// The loaded pattern's tables.
inline const PatternProgram& PatternTables(const CMainDialog& d) { return P::Pattern(d).Program(); }

// ---- the protocol, its list and the viewer ----

// The recording's file is open.
inline bool ProtocolFileIsOpen(const CMainDialog& d) { return P::Recording(d).FileIsOpen(); }
// Line k of the protocol list as values, with its time where known.
inline RecordedLine ListLine(const CMainDialog& d, int k) { return P::List(d).Line(k); }
// Adds a line to the protocol list as a recording does.
inline void AddListLine(CMainDialog& d, uint8_t a1, uint8_t a3, uint8_t e1) { P::List(d).Add(a1, a3, e1); }
// The viewer shows a loaded protocol.
inline bool ViewerShowsProtocol(const CMainDialog& d) { return P::Viewer(d).Loaded(); }
inline void SetViewerShowsProtocol(CMainDialog& d, bool shows) {
    if (shows)
        P::Viewer(d).Take();
    else
        P::Viewer(d).Unload();
}
// The viewer's line number: the line after the last one loaded.
inline int ViewerLineNumber(const CMainDialog& d) { return P::Viewer(d).Lines().LineNumber; }
// The timing diagram once it was opened (null before).
inline CTimingDiagram* TimingDiagram(CMainDialog& d) { return d.TimingDiagramWindow(); }

// ---- the circuit check ----

// The check's window once it was opened (null before or after it was dropped).
inline CCircuitCheckDialog* CheckWindow(CMainDialog& d) { return d.CheckWindow(); }
// Makes a check window of these lines the check's window, as opening the
// check does, its buttons wired to the main window's run.
inline CCircuitCheckDialog* SetCheckWindow(CMainDialog& d, std::vector<RecordedLine> lines, const std::string& name,
                                           bool timed, int periodMs) {
    P::CheckWindow(d) =
        std::make_unique<CCircuitCheckDialog>(d.GetHost(), P::CheckRun(d), std::move(lines), name, timed, periodMs);
    return d.CheckWindow();
}
// Drops the check's window.
inline void DropCheckWindow(CMainDialog& d) { P::CheckWindow(d).reset(); }
// The period the next check's window starts with.
inline int NextCheckPeriodMs(const CMainDialog& d) { return P::CheckPeriodMs(d); }

}  // namespace probe
