// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the two sides of the connection (for the PC ports the two
// addresses) and the simulation switch: each side is opened first.
#include <utility>

#include "app/CConnectionDialog.h"
#include "app/CMainDialog.h"
#include "ports/ConnectionKinds.h"
#include "res/ResourceIds.h"
#include "settings/SettingsFormat.h"

// Without the right to a port, the first port instruction would kill the
// process: ask first, and fall back to simulation with a clear message.
bool CMainDialog::OpenSide(CircuitSide side) {
    if (Cycle.SimulatePorts) return true;
    const CircuitResult opened = Cycle.Connection().Open(side);
    if (opened.Ok()) {
        const std::string notes = side == CircuitSide::Inputs ? Cycle.Connection().Notes() : std::string();
        if (!notes.empty() && notes != notesSaid_) {
            notesSaid_ = notes;
            MessageBox(notes, "Hinweis", MsgIcon::Information);
        }
        return true;
    }
    // Simulation goes on before the box: timers keep ticking while it is open
    // and must not reach the unopened side. Outputs opened and written
    // before are left off, as on exit.
    if (side == CircuitSide::Inputs) Cycle.Connection().SwitchOff();
    Cycle.SimulatePorts = true;
    SetCheck(IDC_SIMULATE, 1);
    MessageBox(opened.Text + "\n\nDie Ports werden jetzt simuliert.", "Fehler", MsgIcon::Error);
    return false;
}

// The outputs are no longer chosen (a reset): nothing reaches them until an
// address is chosen again.
void CMainDialog::ForgetOutputs() {
    Cycle.OutputsChosen = false;
    Cycle.Connection().Close(CircuitSide::Outputs);
}

void CMainDialog::SelectLptAddress() {
    UpdateData(true);
    const int sel = ComboSelection(IDC_LPT_ADDRESS);
    if (!ChosenConnection)
        PcConnection.LptBaseAddress = uint16_t(Converter.ParseDecimal(ComboItem(IDC_LPT_ADDRESS, sel)));
    OpenSide(CircuitSide::Outputs);
    Enable(IDC_LPT_ADDRESS, false);
    for (int id : {IDC_MODE_OFF, IDC_MODE_AUTOMATIC, IDC_MODE_MANUAL}) Enable(id, true);
    Cycle.OutputsChosen = true;
    OutputPanelActive = true;
    EnableA1Buttons(true);
    EnableA3Buttons(true);
    Enable(IDC_INVERT_ALL_OUTPUTS, true);
    EnableOutputInvertBoxes(true);
    UpdateData(false);
}

void CMainDialog::SelectGameportAddress() {
    UpdateData(true);
    const int sel = ComboSelection(IDC_GAMEPORT_ADDRESS);
    if (!ChosenConnection)
        PcConnection.GameportAddress = uint16_t(Converter.ParseDecimal(ComboItem(IDC_GAMEPORT_ADDRESS, sel)));
    OpenSide(CircuitSide::Inputs);
    Enable(IDC_GAMEPORT_ADDRESS, false);
    Enable(IDC_PROTOCOL_CREATE, true);
    Enable(IDC_INVERT_ALL_INPUTS, true);
    Cycle.InputsChosen = true;
    InputPanelActive = true;
    EnableE1Buttons(true);
    EnableInputInvertBoxes(true);
    UpdateData(false);
}

void CMainDialog::OnSimulate() {
    UpdateData(true);
    // The box's own state counts: a refused text in another field stops the
    // read before it, and the cycles would reach a side never opened.
    Cycle.SimulatePorts = GetCheck(IDC_SIMULATE) != 0;
    if (Cycle.SimulatePorts) return;
    // switched off: the chosen sides are used from the next cycle on
    const bool outputsOk = !Cycle.OutputsChosen || OpenSide(CircuitSide::Outputs);
    if (outputsOk && Cycle.InputsChosen) OpenSide(CircuitSide::Inputs);
}

void CMainDialog::UseConnection(const ConnectionSetting& setting) {
    Connection = setting;
    notesSaid_.clear();
    // The PC ports are the main window's own, at the settings' addresses.
    std::unique_ptr<Circuit> made;
    if (KindRow(setting.Kind).Sides) made = MakeConnection(GetHost(), setting);
    Cycle.SetConnection(made ? *made : static_cast<Circuit&>(PcConnection));
    ChosenConnection = std::move(made);
}

void CMainDialog::ShowConnectionSides() {
    if (!KindRow(Connection.Kind).Sides) {
        // back from a board: the settings' addresses, as the load fills them
        if (boardSidesShown_) {
            for (auto [combo, list] :
                 {std::pair{IDC_LPT_ADDRESS, &LptAddresses}, std::pair{IDC_GAMEPORT_ADDRESS, &GameportAddresses}}) {
                ComboReset(combo);
                for (const std::string& item : SplitAddressList(*list)) ComboAdd(combo, item);
            }
        }
        boardSidesShown_ = false;
        return;
    }
    const ConnectionSides sides = SidesOf(Connection);
    ComboReset(IDC_LPT_ADDRESS);
    ComboAdd(IDC_LPT_ADDRESS, sides.OutputsItem);
    ComboReset(IDC_GAMEPORT_ADDRESS);
    ComboAdd(IDC_GAMEPORT_ADDRESS, sides.InputsItem);
    boardSidesShown_ = true;
}

void CMainDialog::ChooseConnection() {
    UpdateData(true);  // a refused field has shown its message; go on with what was read
    // The new connection starts the program over, which the viewer does not let happen.
    if (ProtocolLoaded) {
        MessageBox("Die Protokollanzeige zeigt gerade ein Protokoll.\n\nBitte zuerst \"Protokoll schließen\" wählen.",
                   "Hinweis", MsgIcon::Warning);
        return;
    }
    CConnectionDialog choice(GetHost(), Connection);
    if (choice.DoModal(this) != IDOK) return;
    // The old connection is left off and lets go of its devices (another
    // program, or the new connection, may want them) before the new one is used.
    KillRunningTimers();
    CloseProtocolFile();
    Cycle.Active().SwitchOff();
    ForgetOutputs();
    Cycle.InputsChosen = false;
    Cycle.Connection().Release();
    UseConnection(choice.Setting);
    ResetState(false);
}
