// Choosing the two port addresses and the simulation switch: each claims
// the right to its ports first.
#include "app/CMainDialog.h"
#include "platform/PortIo.h"
#include "res/ResourceIds.h"

// Without the right to a port, the first port instruction would kill the
// process: ask first, and fall back to simulation with a clear message.
bool CMainDialog::ClaimPorts(PortUse use, uint16_t first, uint16_t count) {
    if (Cycle.SimulatePorts || first == 0) return true;
    std::string reason;
    if (GetHost().Ports().Claim(use, first, count, reason)) return true;
    // Simulation goes on before the box: timers keep ticking while it is open
    // and must not reach the unclaimed port. An LPT claimed and written
    // before is left at zero, as on exit.
    if (use == PortUse::Gameport) Cycle.WriteLptRawZeros();
    Cycle.SimulatePorts = true;
    SetCheck(IDC_SIMULATE, 1);
    MessageBox("Kein Zugriff auf die Ports ab Adresse " + std::to_string(first) + ".\n\n" + reason +
                   "\n\nDie Ports werden jetzt simuliert.",
               "Fehler", MsgIcon::Error);
    return false;
}

void CMainDialog::SelectLptAddress() {
    UpdateData(true);
    const int sel = ComboSelection(IDC_LPT_ADDRESS);
    Cycle.LptBaseAddress = uint16_t(Converter.ParseDecimal(ComboItem(IDC_LPT_ADDRESS, sel)));
    ClaimPorts(PortUse::Lpt, Cycle.LptBaseAddress, 3);
    Enable(IDC_LPT_ADDRESS, false);
    for (int id : {IDC_MODE_OFF, IDC_MODE_AUTOMATIC, IDC_MODE_MANUAL}) Enable(id, true);
    Cycle.LptChosen = true;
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
    Cycle.GameportAddress = uint16_t(Converter.ParseDecimal(ComboItem(IDC_GAMEPORT_ADDRESS, sel)));
    ClaimPorts(PortUse::Gameport, Cycle.GameportAddress, 1);
    Enable(IDC_GAMEPORT_ADDRESS, false);
    Enable(IDC_PROTOCOL_CREATE, true);
    Enable(IDC_INVERT_ALL_INPUTS, true);
    Cycle.GameportChosen = true;
    InputPanelActive = true;
    EnableE1Buttons(true);
    EnableInputInvertBoxes(true);
    UpdateData(false);
}

void CMainDialog::OnSimulate() {
    UpdateData(true);
    // The box's own state counts: a refused text in another field stops the
    // read before it, and the cycles would reach ports never claimed.
    Cycle.SimulatePorts = GetCheck(IDC_SIMULATE) != 0;
    if (Cycle.SimulatePorts) return;
    // switched off: the chosen ports are used from the next cycle on
    const bool lptOk = !Cycle.LptChosen || ClaimPorts(PortUse::Lpt, Cycle.LptBaseAddress, 3);
    if (lptOk && Cycle.GameportChosen) ClaimPorts(PortUse::Gameport, Cycle.GameportAddress, 1);
}
