// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConnectionPanel.h"

#include <utility>

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "ports/ConnectionKinds.h"
#include "res/ResourceIds.h"
#include "settings/SettingsFormat.h"
#include "settings/SettingsRecord.h"

ConnectionPanel::ConnectionPanel(Dialog& window, IoCycle& cycle)
    : window_(window), cycle_(cycle), pc_(window.GetHost()) {}

ConnectionPanel::~ConnectionPanel() = default;

void ConnectionPanel::Exchange(DataExchange& dx) { dx.Check(IDC_SIMULATE, cycle_.SimulatePorts); }

// Without the right to a port, the first port instruction would kill the
// process: ask first, and fall back to simulation with a clear message.
bool ConnectionPanel::OpenSide(CircuitSide side) {
    if (cycle_.SimulatePorts) return true;
    const CircuitResult opened = cycle_.Connection().Open(side);
    if (opened.Ok()) {
        const std::string notes = side == CircuitSide::Inputs ? cycle_.Connection().Notes() : std::string();
        if (!notes.empty() && notes != notesSaid_) {
            notesSaid_ = notes;
            window_.MessageBox(notes, "Hinweis", MsgIcon::Information);
        }
        return true;
    }
    // Simulation goes on before the box: timers keep ticking while it is open
    // and must not reach the unopened side. Outputs opened and written
    // before are left off, as on exit.
    if (side == CircuitSide::Inputs) cycle_.Connection().SwitchOff();
    SetSimulated(true);
    window_.MessageBox(opened.Text + "\n\nDie Ports werden jetzt simuliert.", "Fehler", MsgIcon::Error);
    return false;
}

void ConnectionPanel::SetSimulated(bool on) {
    cycle_.SimulatePorts = on;
    window_.SetCheck(IDC_SIMULATE, on ? 1 : 0);
}

void ConnectionPanel::ForgetOutputs() {
    cycle_.OutputsChosen = false;
    cycle_.Connection().Close(CircuitSide::Outputs);
}

void ConnectionPanel::ChooseOutputs() {
    const int sel = window_.ComboSelection(IDC_LPT_ADDRESS);
    if (!chosen_) pc_.LptBaseAddress = uint16_t(cycle_.Converter.ParseDecimal(window_.ComboItem(IDC_LPT_ADDRESS, sel)));
    OpenSide(CircuitSide::Outputs);
    window_.Enable(IDC_LPT_ADDRESS, false);
    cycle_.OutputsChosen = true;
}

void ConnectionPanel::ChooseInputs() {
    const int sel = window_.ComboSelection(IDC_GAMEPORT_ADDRESS);
    if (!chosen_)
        pc_.GameportAddress = uint16_t(cycle_.Converter.ParseDecimal(window_.ComboItem(IDC_GAMEPORT_ADDRESS, sel)));
    OpenSide(CircuitSide::Inputs);
    window_.Enable(IDC_GAMEPORT_ADDRESS, false);
    cycle_.InputsChosen = true;
}

void ConnectionPanel::LetGo() {
    ForgetOutputs();
    cycle_.InputsChosen = false;
    cycle_.Connection().Release();
}

void ConnectionPanel::OnSimulate() {
    window_.UpdateData(true);
    // The box's own state counts: a refused text in another field stops the
    // read before it, and the cycles would reach a side never opened.
    cycle_.SimulatePorts = window_.GetCheck(IDC_SIMULATE) != 0;
    if (cycle_.SimulatePorts) return;
    // switched off: the chosen sides are used from the next cycle on
    const bool outputsOk = !cycle_.OutputsChosen || OpenSide(CircuitSide::Outputs);
    if (outputsOk && cycle_.InputsChosen) OpenSide(CircuitSide::Inputs);
}

void ConnectionPanel::Use(const ConnectionSetting& setting) {
    setting_ = setting;
    notesSaid_.clear();
    // The PC ports are the main window's own, at the settings' addresses.
    std::unique_ptr<Circuit> made;
    if (KindRow(setting.Kind).Sides) made = MakeConnection(window_.GetHost(), setting);
    cycle_.SetConnection(made ? *made : static_cast<Circuit&>(pc_));
    chosen_ = std::move(made);
}

void ConnectionPanel::ShowSides(const SettingsRecord& settings) {
    if (!KindRow(setting_.Kind).Sides) {
        // back from a board: the settings' addresses, as the load fills them
        if (boardSidesShown_) {
            for (auto [combo, list] : {std::pair{IDC_LPT_ADDRESS, &settings.LptAddresses},
                                       std::pair{IDC_GAMEPORT_ADDRESS, &settings.GameportAddresses}}) {
                window_.ComboReset(combo);
                for (const std::string& item : SplitAddressList(*list)) window_.ComboAdd(combo, item);
            }
        }
        boardSidesShown_ = false;
        return;
    }
    const ConnectionSides sides = SidesOf(setting_);
    window_.ComboReset(IDC_LPT_ADDRESS);
    window_.ComboAdd(IDC_LPT_ADDRESS, sides.OutputsItem);
    window_.ComboReset(IDC_GAMEPORT_ADDRESS);
    window_.ComboAdd(IDC_GAMEPORT_ADDRESS, sides.InputsItem);
    boardSidesShown_ = true;
}

void ConnectionPanel::Reset() {
    pc_.LptBaseAddress = 0;
    window_.Enable(IDC_LPT_ADDRESS, true);
    window_.Enable(IDC_GAMEPORT_ADDRESS, true);
}

CircuitResult ConnectionPanel::ReopenOutputs(uint16_t lptAddress) {
    if (!chosen_) pc_.LptBaseAddress = lptAddress;
    const CircuitResult opened = cycle_.Connection().Open(CircuitSide::Outputs);
    if (!opened.Ok()) {
        if (!chosen_) pc_.LptBaseAddress = 0;
        return opened;
    }
    SetSimulated(false);
    return opened;
}

void ConnectionPanel::CloseReopenedOutputs() {
    cycle_.Connection().Close(CircuitSide::Outputs);
    if (!chosen_) pc_.LptBaseAddress = 0;
    SetSimulated(true);
}
