// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests read from, or set in, the main window beyond what a user
// sees through the dialog's controls. Everything a test needs of the main
// window's inner state goes through here, so moving a field costs one line in
// this file and none in the tests.
#include <cstdint>
#include <memory>
#include <string>

#include "app/CCircuitCheckDialog.h"
#include "app/CMainDialog.h"
#include "app/CPatternEditorDialog.h"
#include "app/CTimingDiagram.h"
#include "ports/IoCycle.h"
#include "protocol/RecordedLine.h"
#include "settings/SettingsRecord.h"

namespace probe {

// ---- the registers and the circuit ----

// The three registers as the last cycle left them, and their bits as shown.
struct RegisterValues {
    uint8_t A1 = 0, A3 = 0, E1 = 0;
    std::string A1Bits, A3Bits, E1Bits;
};
inline RegisterValues Registers(const CMainDialog& d) {
    return {d.Cycle.RegisterA1, d.Cycle.RegisterA3, d.Cycle.RegisterE1,
            d.Cycle.A1BitText,  d.Cycle.A3BitText,  d.Cycle.E1BitText};
}
// An output side is chosen, so the cycles write outputs.
inline bool OutputsChosen(const CMainDialog& d) { return d.Cycle.OutputsChosen; }
// The cycles run on the simulation, not on the circuit.
inline bool Simulated(const CMainDialog& d) { return d.Cycle.SimulatePorts; }
// One cycle as a timer's tick runs it, recording nothing.
inline void RunCycleAsTick(CMainDialog& d) { d.Cycle.RunIoCycle(CycleStep::Other, CycleRecord::Skip); }
// The cycles reach this circuit from now on, as a chosen connection does.
inline void UseCircuit(CMainDialog& d, Circuit& circuit) { d.Cycle.SetConnection(circuit); }

// ---- the PC's ports ----

// The addresses the PC ports use now (0: none).
inline uint16_t LptAddressInUse(const CMainDialog& d) { return d.PcConnection.LptBaseAddress; }
inline uint16_t GameportAddressInUse(const CMainDialog& d) { return d.PcConnection.GameportAddress; }
// The gameport's loop limit, as the settings file would give it.
inline void SetGameportLoopLimit(CMainDialog& d, uint32_t limit) { d.PcConnection.GameportLoopLimit = limit; }
// The PC ports let go of their ports, as choosing another connection does.
inline void ReleasePcPorts(CMainDialog& d) { d.PcConnection.Release(); }

// ---- the settings ----

// The settings in force, as "Einstellungen" shows them and Settings.dat keeps them.
inline const SettingsRecord& Settings(const CMainDialog& d) { return d; }
// The pause between a cycle's writes and its measurement.
inline void SetPauseMs(CMainDialog& d, uint32_t ms) { d.PauseMs = ms; }
// The icons the A1 bits show when off and on.
struct BitIcons {
    int Off = 0, On = 0;
};
inline BitIcons A1Icons(const CMainDialog& d) { return {d.A1IconOff, d.A1IconOn}; }
// The outputs' signal mode as bound to its radios: 0 off, 1 automatic, 2 manual.
inline int OutputSignalMode(const CMainDialog& d) { return d.OutputSignalMode; }

// ---- the pattern ----

// The panel takes a pattern now ("Muster laden" is offered).
inline bool PatternLoadOffered(const CMainDialog& d) { return d.PatternLoadOffered(); }
// Loads a pattern's text as "Muster laden" loads a file named fileName.
inline bool LoadPatternText(CMainDialog& d, const std::string& text, const std::string& fileName) {
    return d.LoadPatternText(text, fileName);
}
// The window "Muster bearbeiten" once it was opened (null before).
inline CPatternEditorDialog* PatternEditor(CMainDialog& d) { return d.PatternEditorWindow.get(); }

// ---- the protocol, its list and the viewer ----

// The recording's file is open.
inline bool ProtocolFileIsOpen(const CMainDialog& d) { return d.Recorder.FileIsOpen(); }
// Line k of the protocol list as values, with its time where known.
inline RecordedLine ListLine(const CMainDialog& d, int k) { return d.ProtocolListLine(k); }
// Adds a line to the protocol list as a recording does.
inline void AddListLine(CMainDialog& d, uint8_t a1, uint8_t a3, uint8_t e1) { d.AddProtocolListLine(a1, a3, e1); }
// The viewer shows a loaded protocol.
inline bool ViewerShowsProtocol(const CMainDialog& d) { return d.ProtocolLoaded; }
inline void SetViewerShowsProtocol(CMainDialog& d, bool shows) { d.ProtocolLoaded = shows; }
// The viewer's line number: the line after the last one loaded.
inline int ViewerLineNumber(const CMainDialog& d) { return d.Viewer.LineNumber; }
// The timing diagram once it was opened (null before).
inline CTimingDiagram* TimingDiagram(CMainDialog& d) { return d.TimingDiagram.get(); }

// ---- the circuit check ----

// The check's window once it was opened (null before or after it was dropped).
inline CCircuitCheckDialog* CheckWindow(CMainDialog& d) { return d.CheckWindow.get(); }
// Makes this the check's window, as opening the check does; null drops it.
inline CCircuitCheckDialog* SetCheckWindow(CMainDialog& d, std::unique_ptr<CCircuitCheckDialog> w) {
    d.CheckWindow = std::move(w);
    return d.CheckWindow.get();
}
// The period the next check's window starts with.
inline int NextCheckPeriodMs(const CMainDialog& d) { return d.CheckPeriodMs; }

}  // namespace probe
