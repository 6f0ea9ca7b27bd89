// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"
#include "app/CAboutDialog.h"
#include "app/CCircuitCheckDialog.h"
#include "app/CPatternEditorDialog.h"
#include "app/CTimingDiagram.h"
#include "platform/DataExchange.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"
#include "settings/ConnectionFile.h"

CMainDialog::CMainDialog(Host& host)
    : Dialog(host, MainDialogTemplate()), PcConnection(host), Cycle(host, PcConnection, PauseMs), Recorder(host) {
    AppIcon = IDI_MAIN;
}

CMainDialog::~CMainDialog() = default;

void CMainDialog::DoDataExchange(DataExchange& dx) {
    dx.Radio(IDC_MODE_OFF, OutputSignalMode);
    dx.Int(IDC_PATTERN_DURATION, DefaultPatternDuration, 1, 100000);
    dx.Radio(IDC_PATTERN_LIMITED, PatternEndless);
    dx.Text(IDC_PATTERN_STATUS, PatternStatusText);
    dx.Int(IDC_PROTOCOL_CYCLE, DefaultProtocolCycleMs, 10, 100000);
    dx.Radio(IDC_PROTOCOL_WITHOUT_PATTERN, ProtocolMode);
    dx.Radio(IDC_PROTOCOL_SYNCHRONOUS, ProtocolTiming);
    dx.Int(IDC_PROTOCOL_DURATION, DefaultProtocolDuration, 0, 1000);
    dx.Text(IDC_PROTOCOL_STATUS, ProtocolStatusText);
    dx.Check(IDC_SIMULATE, Cycle.SimulatePorts);
    dx.UInt(IDC_SHOWN_REG1, ShownReg1);
    dx.UInt(IDC_SHOWN_REG3, ShownReg3);
    dx.UInt(IDC_SHOWN_GAMEPORT, ShownGameport);
    dx.UInt(IDC_SHOWN_REG13, ShownReg13);
    dx.Check(IDC_INVERT_ALL_OUTPUTS, Cycle.InvertAllOutputs);
    dx.Check(IDC_INVERT_ALL_INPUTS, Cycle.InvertAllInputs);
    for (int i = 0; i < 12; ++i) dx.Check(kOutputInvertBoxes[i], Cycle.InvertOutputBit[i]);
    for (int i = 0; i < 8; ++i) dx.Check(IDC_INVERT_INPUT_BIT0 + i, Cycle.InvertInputBit[i]);
    dx.Check(IDC_LIST_SUPPRESSED, ListSuppressed);
}

bool CMainDialog::OnNotify(Notify code, int id) {
    using D = CMainDialog;
    static constexpr MapEntry<D> map[] = {
        OnRange<D>(Notify::Clicked, IDC_A3_BIT0, IDC_A1_BIT0 + 7, &D::OnBitButton),
        On<D>(Notify::Clicked, IDC_INVERT_ALL_OUTPUTS, &D::OnInvertAllOutputs),
        On<D>(Notify::Clicked, IDC_INVERT_ALL_INPUTS, &D::OnInvertAllInputs),
        OnRange<D>(Notify::Clicked, kOutputInvertBoxes[0], IDC_INVERT_INPUT_BIT0 + 7, &D::OnInvertBit),
        On<D>(Notify::Clicked, IDC_A_PANEL, &D::OnOutputPanelClick),
        On<D>(Notify::Clicked, IDC_E_PANEL, &D::OnInputPanelClick),
        On<D>(Notify::Clicked, IDC_SIMULATE, &D::OnSimulate),
        On<D>(Notify::Clicked, IDC_LIST_SUPPRESSED, &D::ReadControls),
        On<D>(Notify::Clicked, IDC_MODE_MANUAL, &D::ReadControls),
        On<D>(Notify::Clicked, IDC_MODE_OFF, &D::SwitchOutputsOff),
        On<D>(Notify::Clicked, IDC_MODE_AUTOMATIC, &D::SwitchToAutomatic),
        On<D>(Notify::Clicked, IDC_PROTOCOL_SYNCHRONOUS, &D::OnDoNothing),
        On<D>(Notify::Clicked, IDC_PROTOCOL_OWN_CYCLE, &D::OnDoNothing),
        On<D>(Notify::SelChange, IDC_PROTOCOL_CRITERION, &D::OnDoNothing),
        On<D>(Notify::SelChange, IDC_LPT_ADDRESS, &D::SelectLptAddress),
        On<D>(Notify::SelChange, IDC_GAMEPORT_ADDRESS, &D::SelectGameportAddress),
        On<D>(Notify::Command, ID_PROGRAM_EXIT, &D::ExitProgram),
        On<D>(Notify::Command, ID_SETTINGS_RESET, &D::ResetProgram),
        On<D>(Notify::Command, ID_SETTINGS_EDIT, &D::EditSettings),
        On<D>(Notify::Command, ID_SETTINGS_DEFAULTS, &D::ApplyDefaultSettings),
        On<D>(Notify::Command, ID_SETTINGS_CONNECTION, &D::ChooseConnection),
        On<D>(Notify::Command, ID_HELP_ABOUT, &D::ShowAboutBox),
        On<D>(Notify::Command, ID_PATTERN_EDIT, &D::OpenPatternEditor),
        On<D>(Notify::Command, ID_PROTOCOL_TIMING, &D::OpenTimingDiagram),
        On<D>(Notify::Command, ID_PROTOCOL_VCD, &D::ExportVcd),
        On<D>(Notify::Command, ID_PROTOCOL_VCD_VECTORS, &D::ExportVcdWithVectors),
        On<D>(Notify::Command, ID_PROTOCOL_CHECK, &D::CheckAgainstCircuit),
        On<D>(Notify::Clicked, IDC_PATTERN_LOAD, &D::OnLoadPattern),
        On<D>(Notify::Clicked, IDC_PATTERN_RUN, &D::RunPattern),
        On<D>(Notify::Clicked, IDC_PATTERN_STOP, &D::StopPattern),
        On<D>(Notify::Clicked, IDC_PATTERN_CREATE, &D::CreatePatternForm),
        On<D>(Notify::Clicked, IDC_PATTERN_LIMITED, &D::OnPatternLimited),
        On<D>(Notify::Clicked, IDC_PATTERN_ENDLESS, &D::OnPatternEndless),
        On<D>(Notify::SelChange, IDC_PATTERN_CRITERION, &D::OnPatternCriterion),
        On<D>(Notify::Clicked, IDC_PROTOCOL_STOP, &D::StopProtocol),
        On<D>(Notify::Clicked, IDC_PROTOCOL_CREATE, &D::CreateProtocol),
        On<D>(Notify::Clicked, IDC_PROTOCOL_WITHOUT_PATTERN, &D::SelectProtocolWithoutPattern),
        On<D>(Notify::Clicked, IDC_PROTOCOL_WITH_PATTERN, &D::SelectProtocolWithPattern),
        On<D>(Notify::Clicked, IDC_PROTOCOL_RUN, &D::RunProtocol),
        On<D>(Notify::Clicked, IDC_LIST_SAVE, &D::SaveProtocolList),
        On<D>(Notify::Clicked, IDC_LIST_SAVE_AS, &D::SaveProtocolListAs),
        On<D>(Notify::Clicked, IDC_LIST_CLEAR, &D::ClearProtocolList),
        On<D>(Notify::Clicked, IDC_VIEWER_LOAD, &D::OnViewerLoad),
        On<D>(Notify::Clicked, IDC_VIEWER_PREVIOUS, &D::ViewerPrevious),
        On<D>(Notify::Clicked, IDC_VIEWER_NEXT, &D::ViewerNext),
        On<D>(Notify::Clicked, IDC_VIEWER_FIRST, &D::ViewerFirst),
        On<D>(Notify::Clicked, IDC_VIEWER_LAST, &D::ViewerLast),
        On<D>(Notify::SelChange, IDC_PROTOCOL_LIST, &D::ViewerSelect),
    };
    return Dispatch<D>(this, std::span<const MapEntry<D>>(map), code, id);
}

bool CMainDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    const std::string aboutItem = LoadResourceString(IDS_ABOUTBOX);
    if (!aboutItem.empty()) {
        AppendSystemMenu("", 0);
        AppendSystemMenu(aboutItem, IDM_ABOUTBOX);
    }
    SetWindowIcon(AppIcon);
    MessageBox(
        "<<< !!! ACHTUNG !!! >>>\n\nDie Benutzung des Programms geschieht auf eigene Gefahr\n\nIch übernehme keine "
        "Haftung für Schäden die durch dieses Programm entstehen\nmfg Ambrost",
        "<<< !!! WICHTIGER HINWEIS !!! >>>", MsgIcon::Warning);
    const ConnectionLoad connection = LoadConnectionFile(GetHost());
    UseConnection(connection.Setting);
    ResetState(false);
    if (!connection.Note.empty()) MessageBox(connection.Note, "Anschluss", MsgIcon::Warning);
    return true;
}

void CMainDialog::ReadControls() { UpdateData(true); }

void CMainDialog::OnDoNothing() {}

void CMainDialog::OnOK() {}  // Enter must not end the program

void CMainDialog::OnCancel() { ExitProgram(); }

void CMainDialog::OnSysCommand(unsigned code) {
    if ((code & 0xFFF0) == IDM_ABOUTBOX)
        ShowAboutBox();
    else
        Dialog::OnSysCommand(code);
}

void CMainDialog::ShowAboutBox() {
    CAboutDialog about(GetHost());
    about.DoModal(this);
}

// The pattern's and the recording's timers. The check's timer is the check's
// own: it ends with the check (EndCircuitCheck), a reset under it included.
void CMainDialog::KillRunningTimers() {
    for (int id :
         {ID_TIMER_PATTERN_STEP, ID_TIMER_PATTERN_DURATION, ID_TIMER_PROTOCOL_CYCLE, ID_TIMER_PROTOCOL_DURATION})
        KillTimer(id);
}

void CMainDialog::CloseProtocolFile() {
    // a write the system could only fail at the end (a network file system)
    if (!Recorder.Close())
        MessageBox("Fehler beim Schreiben der Protokoll-Datei: " + Recorder.FilePath, "Fehler", MsgIcon::Error);
}

void CMainDialog::ResetState(bool useDefaults) {
    ++ResetsDone;
    if (Cycle.OutputsChosen) RunCycle(CycleStep::Other, CycleRecord::Skip);
    if (useDefaults) {
        ApplyDefaults();
    } else if (!LoadSettings()) {
        ResetState(true);
        return;
    }
    ConfigureIoCycle();
    ShowConnectionSides();

    Enable(IDC_INVERT_ALL_INPUTS, false);
    Enable(IDC_INVERT_ALL_OUTPUTS, false);
    Cycle.InvertAllOutputs = 0;
    Cycle.InvertAllInputs = 0;
    EnableOutputInvertBoxes(false);
    EnableInputInvertBoxes(false);

    ShownReg1 = ShownReg3 = ShownReg13 = ShownGameport = 0;
    Viewer.Clear();
    ProtocolLoaded = false;

    SetWindowIcon(MainWindowIcon);
    PatternCounter.Count = 0;

    EnableA1Buttons(false);
    EnableE1Buttons(false);
    EnableA3Buttons(false);

    PatternStatusText = " NICHT GELADEN";
    OutputPanelActive = false;
    InputPanelActive = false;
    ListSuppressed = 0;
    ProtocolStatusText = " NICHT ERSTELLT";
    Cycle.A1BitText.clear();
    Cycle.A3BitText.clear();
    Recorder.LastListedA1.clear();
    Recorder.LastListedA3.clear();
    ProtocolMode = ProtocolWithoutPattern;
    ProtocolTiming = ProtocolOwnCycle;
    PatternEndless = PatternLimited;
    OutputSignalMode = SignalOff;
    PcConnection.LptBaseAddress = 0;
    PatternCounter.LastStepIndex = 0;
    Cycle.RegisterA1 = Cycle.RegisterA3 = Cycle.RegisterE1 = 0;

    ShowA1Bits();
    ShowA3Bits();
    ShowE1Bits();
    ListValues.RecordingStartUs.reset();
    ResetProtocolList();
    Enable(IDC_LPT_ADDRESS, true);
    Enable(IDC_GAMEPORT_ADDRESS, true);
    UpdateData(false);

    SetPatternPanel(false);
    SetProtocolPanel(false);

    for (int id : {IDC_PROTOCOL_CREATE, IDC_PROTOCOL_SYNCHRONOUS, IDC_MODE_OFF, IDC_MODE_AUTOMATIC, IDC_MODE_MANUAL,
                   IDC_PATTERN_LOAD, IDC_PATTERN_CREATE, IDC_VIEWER_PREVIOUS, IDC_VIEWER_NEXT, IDC_VIEWER_FIRST,
                   IDC_VIEWER_LAST, IDC_LABEL_REG1, IDC_SHOWN_REG1, IDC_LABEL_REG3, IDC_SHOWN_REG3, IDC_LABEL_REG13,
                   IDC_SHOWN_REG13, IDC_LABEL_GAMEPORT, IDC_SHOWN_GAMEPORT})
        Enable(id, false);
    UpdateData(false);
}

void CMainDialog::ExitProgram() {
    // A pattern being written is not lost unasked. The question is the
    // editor's, and it holds this window too, so the close cannot come again
    // underneath it.
    if (PatternEditorWindow && !PatternEditorWindow->IsEnded()) {
        const bool enabled = IsWindowEnabled();
        EnableWindow(false);
        const bool discard = PatternEditorWindow->ConfirmDiscard();
        EnableWindow(enabled);
        if (!discard) return;
    }
    KillRunningTimers();
    Cycle.Active().SwitchOff();
    const bool recorded = Recorder.FileIsOpen();
    CloseProtocolFile();
    if (!UpdateData(true)) {  // range message shown; the window stays
        // The file is closed for good: the panel must not offer it any more.
        // Only the status is shown, so the refused field keeps the user's
        // text, and it stays open for the correction.
        if (recorded) {
            const int refused = FocusId();
            ProtocolStatusText = " NICHT ERSTELLT";
            SetText(IDC_PROTOCOL_STATUS, ProtocolStatusText);
            SetProtocolPanel(false);
            Enable(IDC_PROTOCOL_SYNCHRONOUS, false);
            if (refused == IDC_PROTOCOL_DURATION || refused == IDC_PROTOCOL_CYCLE) Enable(refused, true);
        }
        return;
    }
    // only now: the zeros above must reach the circuit before it is let go
    Cycle.Connection().Release();
    EndDialog(IDOK);
}
