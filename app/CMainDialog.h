// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the I/O cycle, the settings and the panels, each of which
// owns its controls' state and timers. What stays here are the rules that
// span panels: what a cycle's outcome does to them, the starts and stops of
// runs and recordings, the viewer's hold on the program, the circuit check,
// the reset and the end.
//
// Only this window runs a cycle. A panel never does and never calls another
// panel: it returns what happened (a bool, a Load, a Read) and the window
// runs the cycle and tells the others. Its members are defined, by the rule
// they keep, in CMainDialog.cpp, IoCycleWiring.cpp, TimerDispatch.cpp,
// PatternRules.cpp, ProtocolRecording.cpp, ProtocolViewing.cpp,
// CircuitCheckRun.cpp, LoadSettings.cpp, EditSettings.cpp and
// ResetCommands.cpp.
#include <memory>
#include <string>

#include "app/ConnectionPanel.h"
#include "app/PatternPanel.h"
#include "app/ProtocolListPanel.h"
#include "app/ProtocolViewerPanel.h"
#include "app/RecordingPanel.h"
#include "app/RegisterPanel.h"
#include "platform/Dialog.h"
#include "ports/IoCycle.h"
#include "settings/SettingsRecord.h"

class CCircuitCheckDialog;
class CPatternEditorDialog;
class CTimingDiagram;
struct ConnectionSetting;

class CMainDialog : public Dialog {
public:
    explicit CMainDialog(Host& host);
    ~CMainDialog() override;

    // The windows beside it, once they were opened (null before).
    CPatternEditorDialog* PatternEditorWindow() const { return editor_.get(); }
    CCircuitCheckDialog* CheckWindow() const { return checkWindow_.get(); }
    CTimingDiagram* TimingDiagramWindow() const { return list_.TimingDiagram(); }

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSysCommand(unsigned code) override;
    void OnTimer(int id) override;
    bool OnNotify(Notify code, int id) override;

private:
    // ---- start-up, settings, reset and end ----
    void ResetState(bool useDefaults);
    bool LoadSettings();
    void ApplyDefaults();
    bool ApplyIconIndices();
    // Hands the loop limit and the calibration to the PC ports (the cycle
    // reads the pause from the settings itself).
    void ConfigureIoCycle();
    // The panels take their part of settings_.
    void GiveSettingsToPanels();
    // The settings with the panels' working values, as "Einstellungen" shows them.
    SettingsRecord WorkingSettings() const;
    void ResetProgram();
    void ApplyDefaultSettings();
    void EditSettings();
    void ExitProgram();
    void ShowAboutBox();
    void KillRunningTimers();

    // ---- the connection ----
    // The window "Anschluss"; a new connection starts the program over on it.
    void ChooseConnection();
    void SelectLptAddress();
    void SelectGameportAddress();

    // ---- the cycle: it runs, then the window acts on its outcome in the
    // cycle's order: the outputs shown, then the refusal's or the failure's
    // stops, or the inputs shown and the protocol's bookkeeping. Stops run
    // their own cycles only here, after the cycle has returned.
    CycleResult RunCycle(CycleStep step, CycleRecord record);
    CycleResult SwitchOffAndRunCycle();
    void AfterCycle(const CycleOutcome& outcome);
    void OutputValueRefused();
    void InputsFailed(const CircuitResult& result);
    void RecordProtocolLine(CycleStep step, CycleRecord record);

    // ---- registers ----
    void OnBitButton(int id);
    void OnInvertBit(int id);
    void OnInvertAllOutputs();
    void OnInvertAllInputs();
    void OnOutputPanelClick();
    void OnInputPanelClick();
    void OnSimulate();

    // ---- pattern ----
    void SwitchOutputsOff();
    void SwitchToAutomatic();
    void OnLoadPattern();
    // "Muster laden" without its hint and file dialog: the pattern editor
    // hands over its table, which goes through the same checks and boxes.
    bool LoadPatternText(const std::string& text, const std::string& fileName);
    void TakeLoadedPattern();
    void EndFailedPatternLoad();
    void OpenPatternEditor();
    void CreatePatternForm();
    void OnPatternLimited();
    void OnPatternEndless();
    void OnPatternCriterion();
    void RunPattern();
    void StopPattern();
    void PatternStepTick();
    bool CountPatternStep();  // true: the recording without pattern ends now

    // ---- recording ----
    void CreateProtocol();
    void SelectProtocolWithoutPattern();
    void SelectProtocolWithPattern();
    void RunProtocol();
    void StopProtocol();
    void ProtocolCycleTick();
    void ProtocolDurationTick();

    // ---- list and viewer ----
    void SaveProtocolList();
    void SaveProtocolListAs();
    void ClearProtocolList();
    void OpenTimingDiagram();
    void ExportVcd();
    void ExportVcdWithVectors();
    void MarkCheckInTimingDiagram();
    void OnViewerLoad();
    void LoadProtocol();
    void EndFailedLoad();
    void CloseProtocol();
    void ShowProtocolLine(int index, bool showBits = true);
    // Makes line k the current line as the viewer's stepping does (a click
    // in the timing diagram).
    void SelectViewerLine(int k);
    void StepViewerTo(int (*choose)(int c, int n));
    void ViewerPrevious();
    void ViewerNext();
    void ViewerFirst();
    void ViewerLast();
    void ViewerSelect();

    // ---- circuit check ----
    void CheckAgainstCircuit();
    void StartCircuitCheck();
    void StopCircuitCheck();
    bool CircuitCheckRunning() const;
    bool CircuitCheckAllowed();
    void CircuitCheckTick();
    void RunCircuitCheckLine();
    void EndCircuitCheck(bool zeroOutputs);
    bool TakeCircuitFromViewer();
    void GiveCircuitToViewer();

    void ReadControls();  // validate and read; the caller carries on regardless
    void OnDoNothing();

    // The settings as the file gave them (or the defaults); the panels keep
    // their working values of durations and criteria, which stops change.
    SettingsRecord settings_;
    // The connection first: the cycle reaches its PC ports.
    ConnectionPanel connection_;
    IoCycle cycle_;
    RegisterPanel registers_;
    PatternPanel pattern_;
    RecordingPanel recording_;
    ProtocolListPanel list_;
    ProtocolViewerPanel viewer_;

    int mainWindowIcon_ = 0;
    std::unique_ptr<CCircuitCheckDialog> checkWindow_;
    std::unique_ptr<CPatternEditorDialog> editor_;
    int checkPeriodMs_ = 100;        // the last period set, for the next window
    bool checkTookCircuit_ = false;  // the check's run drives the circuit the viewer holds

    // What tests and the action fuzzer read of the state above, in one place
    // (tests/MainProbe.h).
    friend struct MainDialogProbe;
};
