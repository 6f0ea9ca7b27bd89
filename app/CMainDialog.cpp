// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMainDialog.h"

#include "app/CAboutDialog.h"
#include "app/CCircuitCheckDialog.h"
#include "app/CConnectionDialog.h"
#include "app/CPatternEditorDialog.h"
#include "platform/DataExchange.h"
#include "res/DialogTemplates.h"
#include "res/ResourceIds.h"
#include "settings/ConnectionFile.h"

CMainDialog::CMainDialog(Host& host)
    : Dialog(host, MainDialogTemplate()),
      connection_(*this, cycle_),
      cycle_(host, connection_.Pc(), settings_.PauseMs),
      registers_(*this, cycle_),
      pattern_(*this, cycle_),
      recording_(*this),
      list_(*this, [this](int line) { SelectViewerLine(line); }),
      viewer_(*this, cycle_) {}

CMainDialog::~CMainDialog() = default;

// The panels in the window's order: a refused field is the first one's.
void CMainDialog::DoDataExchange(DataExchange& dx) {
    pattern_.Exchange(dx);
    recording_.Exchange(dx);
    connection_.Exchange(dx);
    viewer_.Exchange(dx);
    registers_.Exchange(dx);
    list_.Exchange(dx);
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
    SetWindowIcon(IDI_MAIN);
    MessageBox(
        "<<< !!! ACHTUNG !!! >>>\n\nDie Benutzung des Programms geschieht auf eigene Gefahr\n\nIch übernehme keine "
        "Haftung für Schäden die durch dieses Programm entstehen\nmfg Ambrost",
        "<<< !!! WICHTIGER HINWEIS !!! >>>", MsgIcon::Warning);
    const ConnectionLoad connection = LoadConnectionFile(GetHost());
    connection_.Use(connection.Setting);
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
    pattern_.StopTimers();
    recording_.StopTimers();
}

void CMainDialog::ResetState(bool useDefaults) {
    pattern_.NoteReset();
    if (cycle_.OutputsChosen) RunCycle(CycleStep::Other, CycleRecord::Skip);
    if (useDefaults) {
        ApplyDefaults();
    } else if (!LoadSettings()) {
        ResetState(true);
        return;
    }
    ConfigureIoCycle();
    connection_.ShowSides(settings_);

    registers_.Reset();
    viewer_.Reset();
    SetWindowIcon(mainWindowIcon_);
    pattern_.Reset();
    recording_.Reset();
    connection_.Reset();
    cycle_.A1BitText.clear();
    cycle_.A3BitText.clear();
    cycle_.RegisterA1 = cycle_.RegisterA3 = cycle_.RegisterE1 = 0;
    registers_.ShowAll();
    list_.Reset();
    UpdateData(false);

    pattern_.SetPanel(false);
    recording_.SetPanel(false);

    recording_.OfferCreate(false);
    recording_.OfferSynchronous(false);
    pattern_.OfferModes(false);
    pattern_.OfferLoad(false);
    viewer_.OfferStepping(false);
    UpdateData(false);
}

void CMainDialog::ExitProgram() {
    // A pattern being written is not lost unasked. The question is the
    // editor's, and it holds this window too, so the close cannot come again
    // underneath it.
    if (editor_ && !editor_->IsEnded()) {
        const bool enabled = IsWindowEnabled();
        EnableWindow(false);
        const bool discard = editor_->ConfirmDiscard();
        EnableWindow(enabled);
        if (!discard) return;
    }
    KillRunningTimers();
    cycle_.Active().SwitchOff();
    const bool recorded = recording_.FileIsOpen();
    recording_.CloseFile();
    if (!UpdateData(true)) {  // range message shown; the window stays
        // The file is closed for good: the panel must not offer it any more.
        // Only the status is shown, so the refused field keeps the user's
        // text, and it stays open for the correction.
        if (recorded) recording_.ClosedUnderRefusal(FocusId());
        return;
    }
    // only now: the zeros above must reach the circuit before it is let go
    cycle_.Connection().Release();
    EndDialog(IDOK);
}

void CMainDialog::ChooseConnection() {
    UpdateData(true);  // a refused field has shown its message; go on with what was read
    // The new connection starts the program over, which the viewer does not let happen.
    if (viewer_.Loaded()) {
        MessageBox("Die Protokollanzeige zeigt gerade ein Protokoll.\n\nBitte zuerst \"Protokoll schließen\" wählen.",
                   "Hinweis", MsgIcon::Warning);
        return;
    }
    CConnectionDialog choice(GetHost(), connection_.Setting());
    if (choice.DoModal(this) != IDOK) return;
    // The old connection is left off and lets go of its devices (another
    // program, or the new connection, may want them) before the new one is used.
    KillRunningTimers();
    recording_.CloseFile();
    cycle_.Active().SwitchOff();
    connection_.LetGo();
    connection_.Use(choice.Setting);
    ResetState(false);
}

void CMainDialog::SelectLptAddress() {
    UpdateData(true);
    connection_.ChooseOutputs();
    pattern_.OfferModes(true);
    registers_.OutputsChosen();
    UpdateData(false);
}

void CMainDialog::SelectGameportAddress() {
    UpdateData(true);
    connection_.ChooseInputs();
    recording_.OfferCreate(true);
    registers_.InputsChosen();
    UpdateData(false);
}
