// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main dialog: owns the subsystems (the I/O cycle, the pattern, the
// protocol) and wires the controls to them. Its handlers live in app/, one
// file per panel.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pattern/PatternProgram.h"
#include "pattern/PatternRunCounter.h"
#include "platform/Dialog.h"
#include "platform/PortIo.h"
#include "ports/Connection.h"
#include "ports/IoCycle.h"
#include "ports/PcPorts.h"
#include "ports/ValueConverter.h"
#include "protocol/ProtocolFormat.h"
#include "protocol/ProtocolListLines.h"
#include "protocol/ProtocolRecorder.h"
#include "protocol/ProtocolViewerLines.h"
#include "protocol/RecordedLine.h"
#include "settings/SettingsRecord.h"

class CTimingDiagram;
class CCircuitCheckDialog;
class CPatternEditorDialog;

class CMainDialog : public Dialog, public SettingsRecord {
public:
    explicit CMainDialog(Host& host);
    ~CMainDialog() override;

    // ---- start-up and end (app/) ----
    void ResetState(bool useDefaults);
    void ExitProgram();
    void ShowAboutBox();

    // ---- register panel (app/RegisterPanel.cpp) ----
    void ShowA1Bits();
    void ShowA3Bits();
    void ShowE1Bits();
    void EnableA1Buttons(bool on);
    void EnableA3Buttons(bool on);
    void EnableE1Buttons(bool on);
    void EnableOutputInvertBoxes(bool on);
    void EnableInputInvertBoxes(bool on);

    // ---- port choice (app/PortChoice.cpp) ----
    void SelectLptAddress();
    void SelectGameportAddress();

    // ---- the connection (app/PortChoice.cpp) ----
    // The window "Anschluss"; a new connection starts the program over on it.
    void ChooseConnection();
    // The cycles reach the circuit through this setting's connection from now
    // on (one that cannot be made here: the PC ports, and a box says why).
    void UseConnection(const ConnectionSetting& setting);
    // The two choices offer the addresses, or the board's or chip's sides.
    void ShowConnectionSides();

    // ---- settings (app/LoadSettings.cpp, app/ResetCommands.cpp, app/EditSettings.cpp) ----
    bool LoadSettings();
    void ApplyDefaults();
    bool ApplyIconIndices();
    void ResetProgram();
    void ApplyDefaultSettings();
    void EditSettings();
    // Hands the loop limit and the calibration to the PC ports (the cycle
    // reads the pause from the settings itself).
    void ConfigureIoCycle();

    // ---- pattern panel and runs (app/PatternPanel.cpp, app/PatternRun.cpp) ----
    void SetPatternPanel(bool enable);
    void SwitchOutputsOff();
    void RunPattern();
    void StopPattern();
    // The panel takes a pattern now ("Muster laden" is offered).
    bool PatternLoadOffered() const;
    // The panel holds a loaded pattern ("Ausführen" is offered).
    bool PatternOffered() const;
    // Loads a pattern's text as "Muster laden" loads a file named fileName.
    bool LoadPatternText(const std::string& text, const std::string& fileName);
    // The window "Muster bearbeiten", beside the main window.
    void OpenPatternEditor();

    // ---- protocol recording (app/ProtocolRecording.cpp) ----
    void CreateProtocol();
    void SelectProtocolWithoutPattern();
    void SelectProtocolWithPattern();
    void SetProtocolPanel(bool enable);
    void RunProtocol();
    void StopProtocol();
    void RecordProtocolLine(CycleStep step, CycleRecord record);

    // ---- pattern form (app/PatternFormCommand.cpp) ----
    void CreatePatternForm();
    // ---- protocol file and list (app/ProtocolListPanel.cpp) ----
    std::string MakeProtocolFileName();
    void SaveProtocolList();
    void SaveProtocolListAs();
    void ClearProtocolList();
    void WriteProtocolFile(const std::string& path, const std::vector<int>& indices);

    // ---- protocol viewer (app/ProtocolViewerPanel.cpp) ----
    void OnViewerLoad();
    void LoadProtocol();
    void CloseProtocol();
    void ShowProtocolLine(int index, bool showBits = true);
    void ViewerPrevious();
    void ViewerNext();
    void ViewerFirst();
    void ViewerLast();
    void ViewerSelect();

    // ---- line times, timing diagram, VCD export (app/ProtocolListTimes.cpp) ----
    // Empties list box 1000 together with its values.
    void ResetProtocolList();
    // Adds a recorded line to the list's values, with its time, and shows it
    // in list box 1000.
    void AddProtocolListLine(uint8_t a1, uint8_t a3, uint8_t e1);
    // Line k of the list as values, with its time where known.
    RecordedLine ProtocolListLine(int k) const;
    const ProtocolListValues& ProtocolLines() const { return ListValues; }
    // A line in the writer's form, as the list shows it and "Speichern" writes it.
    std::string ProtocolLineText(const RecordedLine& line) const;
    // Makes line k the current line as the viewer's stepping does.
    void SelectViewerLine(int k);
    void OpenTimingDiagram();
    void UpdateTimingDiagram();
    // The check's differing lines into the diagram, also while it is hidden.
    void MarkCheckInTimingDiagram();
    void ExportVcd();
    void ExportVcdWithVectors();  // the registers as vectors too
    void ExportVcdFile(bool vectors);
    std::optional<int64_t> CounterNowUs();
    // ---- circuit check (app/CircuitCheckRun.cpp) ----
    void CheckAgainstCircuit();
    void StartCircuitCheck();
    void StopCircuitCheck();
    bool CircuitCheckRunning() const;
    // What the viewer's load found: the circuit as the user had chosen it,
    // which a check of the viewer's protocol takes for its run.
    struct HeldCircuit {
        bool Simulated = true;
        bool OutputsChosen = false;
        bool InputsChosen = false;
        uint16_t LptBaseAddress = 0;
    };

    // ================= state =================
    // icons
    int AppIcon = 0;
    int A1IconOff = 0, A1IconOn = 0, A3IconOff = 0, A3IconOn = 0, E1IconOff = 0, E1IconOn = 0;
    int MainWindowIcon = 0;

    ValueConverter Converter;
    // The PC's ports, the connection to the circuit unless another is chosen.
    PcPorts PcConnection;
    // The connection chosen in "Anschluss"; for a board or a chip its circuit
    // (while null the cycle reaches PcConnection).
    ConnectionSetting Connection;
    std::unique_ptr<Circuit> ChosenConnection;
    // The registers, inversions and chosen sides, and the cycle between them.
    IoCycle Cycle;
    PatternProgram Pattern;
    PatternRunCounter PatternCounter;

    // texts
    std::string PatternStatusText;
    std::string ProtocolStatusText = " NICHT ERSTELLT";

    // bound values, and what their radio indices mean
    enum : int { SignalOff = 0, SignalAutomatic = 1, SignalManual = 2 };  // OutputSignalMode
    enum : int { PatternLimited = 0, PatternEndlessRun = 1 };             // PatternEndless
    enum : int { ProtocolWithoutPattern = 0, ProtocolWithPattern = 1 };   // ProtocolMode
    enum : int { ProtocolSynchronous = 0, ProtocolOwnCycle = 1 };         // ProtocolTiming
    int OutputSignalMode = SignalOff;
    int PatternEndless = PatternLimited;
    int ProtocolMode = ProtocolWithoutPattern;
    int ProtocolTiming = ProtocolSynchronous;
    uint32_t ShownReg1 = 0, ShownReg3 = 0, ShownGameport = 0, ShownReg13 = 0;
    int ListSuppressed = 0;

    // run flags and counters
    bool StopRequested = false;
    bool PatternLoadOpen = false;  // a load's hint, file dialog or messages are open
    // Counts the program's resets: a handler whose read of the fields showed
    // a box sees whether a timer reset the program under it.
    unsigned ResetsDone = 0;
    bool OutputPanelActive = false;
    bool InputPanelActive = false;
    bool ProtocolLoaded = false;
    std::string ViewerPath;  // the protocol the viewer shows
    HeldCircuit ViewerHeldCircuit;

    // the recording, the list's lines as values, the viewer's lines
    ProtocolRecorder Recorder;
    ProtocolListValues ListValues;
    ProtocolViewerLines Viewer;

    std::unique_ptr<CTimingDiagram> TimingDiagram;
    // circuit check
    std::unique_ptr<CCircuitCheckDialog> CheckWindow;
    std::unique_ptr<CPatternEditorDialog> PatternEditorWindow;
    int CheckPeriodMs = 100;  // the last period set, for the next window

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSysCommand(unsigned code) override;
    void OnTimer(int id) override;
    bool OnNotify(Notify code, int id) override;

    void KillRunningTimers();
    // The stepping handlers' common part: line c leaves the selection, line k
    // joins it and becomes the current line.
    void StepViewerTo(int (*choose)(int c, int n));
    void EndFailedLoad();
    bool ChooseProtocolFile(std::string& chosen);
    void CloseProtocolFile();

private:
    bool OpenSide(CircuitSide side);
    void ForgetOutputs();
    void ReadControls();  // validate and read; the caller carries on regardless

    // A cycle, then what the window does with its outcome, in the cycle's
    // order: the outputs shown, then the refusal's or the failure's stops, or
    // the inputs shown and the protocol's bookkeeping. Stops run their own
    // cycles only here, after the cycle has returned.
    CycleResult RunCycle(CycleStep step, CycleRecord record);
    CycleResult SwitchOffAndRunCycle();
    void AfterCycle(const CycleOutcome& outcome);
    void OutputsWritten();
    void OutputValueRefused();
    void InputsFailed(const CircuitResult& result);
    void InputsRead();

    // handlers
    void OnBitButton(int id);
    void OnInvertBit(int id);
    void OnInvertAllOutputs();
    void OnInvertAllInputs();
    void OnOutputPanelClick();
    void OnInputPanelClick();
    void OnSimulate();
    void SwitchToAutomatic();
    void OnDoNothing();
    void OnLoadPattern();
    void OnPatternLimited();
    void OnPatternEndless();
    void OnPatternCriterion();
    void PatternStepTick();
    void ProtocolCycleTick();
    void ProtocolDurationTick();
    bool CountPatternStep();  // true: the recording without pattern ends now
    void CircuitCheckTick();
    bool CircuitCheckAllowed();
    void RunCircuitCheckLine();
    void EndCircuitCheck(bool zeroOutputs);
    bool TakeCircuitFromViewer();
    void GiveCircuitToViewer();

    bool checkTookCircuit_ = false;  // the check's run drives the circuit the viewer holds

    bool boardSidesShown_ = false;  // the two choices hold a board's or chip's sides
    std::string notesSaid_;         // the connection's notes, once they were said
};
